/*
 * Parses a compiled terminfo entry once and then answers lookups by capability name. parse walks
 * the bytes front to back with one Reader, so the sections must be read in the order they are
 * stored, each checked to fit before it is used. Strings and extended names are kept as offsets
 * into the entry's own copy of the file, not as pointers. A lookup tries the standard index first
 * and turns to the extended capabilities only for a name that is not standard.
 */
#include "platform/terminal/terminfo_entry.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/terminfo_names.h"

namespace quobex {

namespace {

// The two formats: numbers of 16 bits, and of 32 bits (for values above
// 32767, such as 16777216 colours).
constexpr int kMagicShortNumbers = 0432;
constexpr int kMagicLongNumbers = 01036;
constexpr int kAbsent = -1;

// Reads the file's little-endian fields in order, and knows when one would
// run past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // Written as a subtraction because at_ never passes the end, so it cannot wrap, whereas at_ +
  // size could.
  bool fits(std::size_t size) const { return size <= bytes_.size() - at_; }
  std::size_t at() const { return at_; }
  bool atEnd() const { return at_ == bytes_.size(); }

  // A signed 16-bit field; the caller checked that it fits.
  int shortField() {
    // The casts to unsigned char keep a byte of 0x80 or above from being sign-extended over the
    // other half.
    const auto low = static_cast<unsigned char>(bytes_[at_]);
    const auto high = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    // The narrowing brings the sign back: bytes FF FF become -1 and FE FF become -2, the marks of
    // an absent and a cancelled capability.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }

  int longField() {
    std::uint32_t value = 0;
    // Goes from the highest byte down, since the last byte stored is the most significant.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += 4;
    return static_cast<std::int32_t>(value);
  }

  // `count` fields of `width` bytes (1, 2 or 4), or false when they do not fit.
  bool fields(int count, int width, std::vector<int>& values) {
    // A negative count is refused before the cast would make it a huge size. This one test covers
    // the whole section, so the reads below need none of their own.
    if (count < 0 || !fits(static_cast<std::size_t>(count) * static_cast<std::size_t>(width)))
      return false;
    values.resize(static_cast<std::size_t>(count));
    for (int& value : values) {
      if (width == 1) {
        // Read as signed, so a flag byte of FE becomes -2 and fails the "above 0" test in flag().
        value = static_cast<signed char>(bytes_[at_++]);
      } else {
        value = width == 2 ? shortField() : longField();
      }
    }
    return true;
  }

  bool skip(std::size_t size) {
    if (!fits(size)) return false;
    at_ += size;
    return true;
  }

  // Sections start on an even byte.
  void alignToEven() {
    // Evenness is counted from the start of the file. At the very end there is no padding byte to
    // skip, and the position stays.
    if (at_ % 2 != 0 && fits(1)) ++at_;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A string's offset in the file: -1 when absent or cancelled (negative in
// the entry) or when it does not end, with its NUL, inside its table.
int stringOffset(std::string_view bytes, int offset, std::size_t table, std::size_t tableEnd) {
  if (offset < 0 || table + static_cast<std::size_t>(offset) >= tableEnd) return kAbsent;
  const std::size_t start = table + static_cast<std::size_t>(offset);
  // The NUL must lie inside the table; this is what lets strlen and stringAt run on the returned
  // offset later without a bound.
  const void* end = std::memchr(bytes.data() + start, '\0', tableEnd - start);
  return end == nullptr ? kAbsent : static_cast<int>(start);
}

std::vector<std::int8_t> asFlags(const std::vector<int>& values) {
  return std::vector<std::int8_t>(values.begin(), values.end());
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::parse(std::string file) {
  TerminfoEntry entry;
  // The file is moved in before any view of it is taken. Only offsets go into the entry, so they
  // stay right when the entry is moved or copied and its buffer changes address.
  entry.bytes_ = std::move(file);
  const std::string_view bytes = entry.bytes_;
  Reader reader(bytes);
  // The header is six 16-bit fields, 12 bytes, so the six shortField calls below need no checks.
  if (!reader.fits(12)) return std::nullopt;
  const int magic = reader.shortField();
  if (magic != kMagicShortNumbers && magic != kMagicLongNumbers) return std::nullopt;
  const int numberWidth = magic == kMagicLongNumbers ? 4 : 2;
  const int namesSize = reader.shortField();
  const int flagCount = reader.shortField();
  const int numberCount = reader.shortField();
  const int stringCount = reader.shortField();
  const int tableSize = reader.shortField();
  // These two sizes are cast to unsigned for skip, so negatives must be caught here; fields()
  // refuses negative counts itself.
  if (namesSize <= 0 || tableSize < 0) return std::nullopt;

  const std::size_t namesAt = reader.at();
  std::vector<int> values;
  if (!reader.skip(static_cast<std::size_t>(namesSize))) return std::nullopt;
  const std::string_view namesField = bytes.substr(namesAt, static_cast<std::size_t>(namesSize));
  entry.names_.assign(namesField.substr(0, namesField.find('\0')));
  if (!reader.fields(flagCount, 1, values)) return std::nullopt;
  entry.flags_ = asFlags(values);
  reader.alignToEven();
  if (!reader.fields(numberCount, numberWidth, entry.numbers_)) return std::nullopt;
  std::vector<int> offsets;
  if (!reader.fields(stringCount, 2, offsets)) return std::nullopt;
  const std::size_t table = reader.at();
  if (!reader.skip(static_cast<std::size_t>(tableSize))) return std::nullopt;
  for (const int offset : offsets) {
    // The reader has already skipped the table, so its position is the table's end.
    entry.strings_.push_back(stringOffset(bytes, offset, table, reader.at()));
  }

  // The extended capabilities, where the entry has them.
  reader.alignToEven();
  // An entry that ends here, or has fewer than the 10 bytes of a second header left, is complete
  // without extended capabilities and is not an error.
  if (reader.atEnd() || !reader.fits(10)) return entry;
  const int extendedFlags = reader.shortField();
  const int extendedNumbers = reader.shortField();
  const int extendedStrings = reader.shortField();
  reader.shortField();  // the table's count of strings: values and names
  const int extendedTableSize = reader.shortField();
  if (extendedFlags < 0 || extendedNumbers < 0 || extendedStrings < 0 || extendedTableSize < 0)
    return std::nullopt;
  if (!reader.fields(extendedFlags, 1, values)) return std::nullopt;
  entry.extendedFlags_ = asFlags(values);
  reader.alignToEven();
  if (!reader.fields(extendedNumbers, numberWidth, entry.extendedNumbers_)) return std::nullopt;
  if (!reader.fields(extendedStrings, 2, offsets)) return std::nullopt;
  std::vector<int> nameOffsets;
  // Names are stored for flags, then numbers, then strings. Three counts of at most 32767 cannot
  // overflow the sum.
  const int nameCount = extendedFlags + extendedNumbers + extendedStrings;
  if (!reader.fields(nameCount, 2, nameOffsets)) return std::nullopt;
  const std::size_t extendedTable = reader.at();
  if (!reader.skip(static_cast<std::size_t>(extendedTableSize))) return std::nullopt;
  const std::size_t extendedEnd = reader.at();
  // The values come first in the table, the names after the last value.
  std::size_t namesBase = extendedTable;
  // Name offsets count from the end of the last value present, so that place is found while the
  // values are read. With the table at 100 and values "abcd" at offset 0 and "xy" at 5, namesBase
  // ends as 105 + 2 + 1 = 108. With no values it stays at the table's start.
  for (const int offset : offsets) {
    const int at = stringOffset(bytes, offset, extendedTable, extendedEnd);
    entry.extendedStrings_.push_back(at);
    if (at != kAbsent)
      namesBase = static_cast<std::size_t>(at) + std::strlen(bytes.data() + at) + 1;
  }
  for (int i = 0; i < nameCount; ++i) {
    const int at =
        stringOffset(bytes, nameOffsets[static_cast<std::size_t>(i)], namesBase, extendedEnd);
    // A capability whose name cannot be read is left out, but the others keep their index, because
    // it is worked out from i and not from the size of extended_.
    if (at == kAbsent) continue;
    // With 2 flags and 1 number, i = 2 is number 0 and i = 3 is string 0.
    const int kind = i < extendedFlags ? 0 : i < extendedFlags + extendedNumbers ? 1 : 2;
    const int index = kind == 0   ? i
                      : kind == 1 ? i - extendedFlags
                                  : i - extendedFlags - extendedNumbers;
    const auto length = static_cast<int>(std::strlen(bytes.data() + at));
    entry.extended_.push_back({at, length, kind, index});
  }
  entry.extendedSorted_ = entry.extendedInOrder();
  return entry;
}

std::string_view TerminfoEntry::nameOf(const Extended& extended) const {
  return {bytes_.data() + extended.nameAt, static_cast<std::size_t>(extended.nameLength)};
}

// Strictly in order: a name given twice is looked for one by one, and found
// where the entry first gives it.
bool TerminfoEntry::extendedInOrder() const {
  for (std::size_t i = 1; i < extended_.size(); ++i) {
    const Extended& before = extended_[i - 1];
    const Extended& after = extended_[i];
    // Equal names within a kind count as out of order, which sends findExtended to its linear
    // search.
    if (before.kind > after.kind || (before.kind == after.kind && nameOf(before) >= nameOf(after)))
      return false;
  }
  return true;
}

const TerminfoEntry::Extended* TerminfoEntry::findExtended(std::string_view name, int kind) const {
  if (extendedSorted_) {
    const auto at = std::lower_bound(extended_.begin(), extended_.end(), name,
                                     [&](const Extended& extended, std::string_view n) {
                                       // Must order by kind and then name exactly as
                                       // extendedInOrder checks, or the halving could miss names
                                       // that are there.
                                       return extended.kind != kind ? extended.kind < kind
                                                                    : nameOf(extended) < n;
                                     });
    // lower_bound gives the first element not less than the one sought, which may be a different
    // name or the end.
    return at != extended_.end() && at->kind == kind && nameOf(*at) == name ? &*at : nullptr;
  }
  for (const Extended& extended : extended_) {
    if (extended.kind == kind && nameOf(extended) == name) return &extended;
  }
  return nullptr;
}

std::optional<std::string_view> TerminfoEntry::stringAt(int offset) const {
  if (offset == kAbsent) return std::nullopt;
  // Ends at the NUL that stringOffset found. The view points into bytes_, so it is good only while
  // this entry lives unchanged.
  return std::string_view(bytes_.data() + offset);
}

bool TerminfoEntry::flag(std::string_view name) const {
  const int index = standardFlagIndex(name);
  // An entry may store fewer flags than the standard list has; those beyond its end read as not
  // set.
  if (index >= 0) return static_cast<std::size_t>(index) < flags_.size() && flags_[index] > 0;
  const Extended* extended = findExtended(name, 0);
  return extended != nullptr && extendedFlags_[extended->index] > 0;
}

int TerminfoEntry::number(std::string_view name) const {
  const int index = standardNumberIndex(name);
  int value = kAbsent;
  if (index >= 0) {
    if (static_cast<std::size_t>(index) < numbers_.size()) value = numbers_[index];
  } else if (const Extended* extended = findExtended(name, 1)) {
    value = extendedNumbers_[extended->index];
  }
  // A cancelled number, stored as -2, is reported as -1 like an absent one.
  return value < 0 ? kAbsent : value;
}

std::optional<std::string_view> TerminfoEntry::string(std::string_view name) const {
  const int index = standardStringIndex(name);
  if (index >= 0) {
    // A standard name past the end of the stored strings is absent; the extended ones are not
    // searched for it.
    if (static_cast<std::size_t>(index) >= strings_.size()) return std::nullopt;
    return stringAt(strings_[index]);
  }
  const Extended* extended = findExtended(name, 2);
  return extended == nullptr ? std::nullopt : stringAt(extendedStrings_[extended->index]);
}

std::vector<std::string_view> TerminfoEntry::extendedNames() const {
  std::vector<std::string_view> names;
  for (const Extended& extended : extended_) names.push_back(nameOf(extended));
  return names;
}

}  // namespace quobex
