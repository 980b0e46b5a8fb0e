// The compiled terminfo entries read as the terminfo library reads them:
// every entry installed on this machine, capability by capability, against
// libtinfo; broken files read as no entry or as absent capabilities; the
// places an entry is looked for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/capabilities.h"
#include "platform/terminal/terminfo_entry.h"
#include "platform/terminal/terminfo_names.h"
#include "support/environment_kept.h"
#include "support/file_bytes.h"

// After the program's headers: term.h's capability macros rename words.
#include <term.h>

namespace quobex {
namespace {

namespace fs = std::filesystem;

using testing::EnvironmentKept;
using testing::fileBytes;

std::vector<std::string> words(std::string_view list) {
  std::vector<std::string> names;
  std::istringstream in{std::string(list)};
  for (std::string name; in >> name;) names.push_back(name);
  return names;
}

// Every entry file in the system's databases, one of each name.
std::vector<fs::path> installedEntries() {
  std::vector<fs::path> entries;
  for (const char* root : {"/lib/terminfo", "/usr/share/terminfo"}) {
    if (!fs::is_directory(root)) continue;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (item.is_regular_file()) entries.push_back(item.path());
    }
  }
  return entries;
}

// What libtinfo answers for the entry in `directory` named `name`, beside
// what the program reads from the file, for every standard capability and
// every extended one the file names. Empty when they agree.
std::string differences(const fs::path& file) {
  const std::optional<TerminfoEntry> entry = TerminfoEntry::parse(fileBytes(file));
  if (!entry) return file.string() + ": not read";
  const std::string name = file.filename().string();
  ::setenv("TERMINFO", file.parent_path().parent_path().c_str(), 1);
  int status = 0;
  if (setupterm(name.c_str(), -1, &status) != 0) {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
    // libtinfo refuses generic and hard-copy entries; the entry still reads.
    return entry->flag("gn") || entry->flag("hc") ? "" : file.string() + ": libtinfo refused it";
  }
  std::string found;
  const auto differ = [&](const std::string& capability, const std::string& theirs,
                          const std::string& ours) {
    if (theirs != ours)
      found += file.string() + " " + capability + ": " + theirs + " / " + ours + "\n";
  };
  const auto shown = [](const char* value) {
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::string("absent");
    return "\"" + std::string(value) + "\"";
  };
  const auto ourString = [&](const std::string& capability) {
    const auto value = entry->string(capability);
    return value ? "\"" + std::string(*value) + "\"" : std::string("absent");
  };
  std::vector<std::string> flags = words(standardFlagNames());
  std::vector<std::string> numbers = words(standardNumberNames());
  std::vector<std::string> strings = words(standardStringNames());
  for (const std::string_view extended : entry->extendedNames()) {
    // An extended name is looked up in each list; only its own kind answers.
    flags.emplace_back(extended);
    numbers.emplace_back(extended);
    strings.emplace_back(extended);
  }
  for (const std::string& capability : flags) {
    const int theirs = tigetflag(const_cast<char*>(capability.c_str()));
    differ(capability, std::to_string(theirs > 0), std::to_string(entry->flag(capability)));
  }
  for (const std::string& capability : numbers) {
    const int theirs = tigetnum(const_cast<char*>(capability.c_str()));
    // Where the entry gives no size, libtinfo answers 80 x 24 of its own.
    const bool size = capability == "cols" || capability == "lines";
    if (size && entry->number(capability) == -1) continue;
    differ(capability, std::to_string(theirs < 0 ? -1 : theirs),
           std::to_string(entry->number(capability)));
  }
  for (const std::string& capability : strings) {
    differ(capability, shown(tigetstr(const_cast<char*>(capability.c_str()))),
           ourString(capability));
  }
  del_curterm(cur_term);
  cur_term = nullptr;
  return found;
}

TEST(TerminfoEntryTest, EveryInstalledEntryReadsAsTheTerminfoLibraryReadsIt) {
  const std::vector<fs::path> entries = installedEntries();
  ASSERT_FALSE(entries.empty()) << "no terminfo database on this machine";
  // The entry's own size, not the environment's.
  const EnvironmentKept kept({"TERMINFO", "LINES", "COLUMNS"});
  ::unsetenv("LINES");
  ::unsetenv("COLUMNS");
  std::string found;
  for (const fs::path& file : entries) found += differences(file);
  EXPECT_EQ(found, "") << entries.size() << " entries compared";
}

// A small entry in the format with 16-bit numbers: names "t|test", flags
// am (index 1) and xenl (4), colors (13) = 8, cup (10) and smkx (89),
// then one extended flag RGB and one extended string Se.
std::string smallEntry() {
  std::string bytes;
  const auto field = [&bytes](int value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  };
  const std::string names = "t|test";
  const std::string table = std::string("\x1b[%p1%dH") + '\0' + "\x1b[?1h" + '\0';
  field(0432);
  field(static_cast<int>(names.size() + 1));
  field(5);
  field(14);
  field(90);
  field(static_cast<int>(table.size()));
  bytes += names + '\0';
  bytes += std::string("\0\1\0\0\1", 5);
  if (bytes.size() % 2 != 0) bytes += '\0';
  for (int i = 0; i < 14; ++i) field(i == 13 ? 8 : -1);
  for (int i = 0; i < 90; ++i) field(i == 10 ? 0 : i == 89 ? 9 : -1);
  bytes += table;
  if (bytes.size() % 2 != 0) bytes += '\0';
  const std::string extendedTable = std::string("\x1b[2 q") + '\0' + "RGB" + '\0' + "Se" + '\0';
  field(1);
  field(0);
  field(1);
  field(3);
  field(static_cast<int>(extendedTable.size()));
  bytes += '\1';
  bytes += '\0';  // to an even byte
  field(0);       // Se's value
  field(0);       // RGB's name
  field(4);       // Se's name
  bytes += extendedTable;
  return bytes;
}

TEST(TerminfoEntryTest, ASmallEntryReadsWhole) {
  const auto entry = TerminfoEntry::parse(smallEntry());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->names(), "t|test");
  EXPECT_TRUE(entry->flag("am"));
  EXPECT_TRUE(entry->flag("xenl"));
  EXPECT_FALSE(entry->flag("bce"));
  EXPECT_EQ(entry->number("colors"), 8);
  EXPECT_EQ(entry->number("pairs"), -1);
  EXPECT_EQ(entry->string("cup"), "\x1b[%p1%dH");
  EXPECT_EQ(entry->string("smkx"), "\x1b[?1h");
  EXPECT_EQ(entry->string("rmkx"), std::nullopt);
  EXPECT_TRUE(entry->flag("RGB"));
  EXPECT_EQ(entry->string("Se"), "\x1b[2 q");
  EXPECT_EQ(entry->string("RGB"), std::nullopt);
  EXPECT_FALSE(entry->flag("Se"));
}

// An entry of no standard capabilities and these extended strings, in the
// order given.
std::string entryWithExtendedStrings(
    const std::vector<std::pair<std::string, std::string>>& strings) {
  std::string bytes;
  const auto field = [&bytes](int value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  };
  for (const int value : {0432, 2, 0, 0, 0, 0}) field(value);
  bytes += std::string("t\0", 2);
  std::string values, names;
  std::vector<int> valueOffsets, nameOffsets;
  for (const auto& [name, value] : strings) {
    valueOffsets.push_back(static_cast<int>(values.size()));
    values += value + '\0';
    nameOffsets.push_back(static_cast<int>(names.size()));
    names += name + '\0';
  }
  const auto count = static_cast<int>(strings.size());
  for (const int value : {0, 0, count, 2 * count, static_cast<int>(values.size() + names.size())})
    field(value);
  for (const int offset : valueOffsets) field(offset);
  for (const int offset : nameOffsets) field(offset);
  return bytes + values + names;
}

// The terminfo compiler writes extended names in order, and they are found
// by halving; an entry written otherwise is read as well, and a name given
// twice reads as where it is first given.
TEST(TerminfoEntryTest, ExtendedNamesAreFoundInAnyOrder) {
  const std::vector<std::pair<std::string, std::string>> inOrder{
      {"Se", "\x1b[2 q"}, {"Ss", "\x1b[%p1%d q"}, {"kDN", "\x1b[1;2B"}, {"kUP", "\x1b[1;2A"}};
  const std::vector<std::pair<std::string, std::string>> reversed(inOrder.rbegin(), inOrder.rend());
  for (const auto& strings : {inOrder, reversed}) {
    const auto entry = TerminfoEntry::parse(entryWithExtendedStrings(strings));
    ASSERT_TRUE(entry);
    for (const auto& [name, value] : inOrder) EXPECT_EQ(entry->string(name), value) << name;
    EXPECT_EQ(entry->string("kLFT"), std::nullopt);
    EXPECT_EQ(entry->string("A"), std::nullopt);
    EXPECT_EQ(entry->string("zz"), std::nullopt);
    EXPECT_FALSE(entry->flag("Se"));
  }
  const auto twice = TerminfoEntry::parse(
      entryWithExtendedStrings({{"Se", "first"}, {"kUP", "up"}, {"Se", "second"}}));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->string("Se"), "first");
  EXPECT_EQ(twice->string("kUP"), "up");
}

// Every cut of the file and a table of broken fields: never a read past the
// bytes (the sanitizer build checks), and what cannot be read is absent.
TEST(TerminfoEntryTest, BrokenFilesReadAsNoEntryOrAbsentCapabilities) {
  const std::string whole = smallEntry();
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const auto entry = TerminfoEntry::parse(whole.substr(0, size));
    if (!entry) continue;
    // Only the extended part may be cut: the standard part is then whole.
    EXPECT_EQ(entry->string("cup"), "\x1b[%p1%dH") << size;
    EXPECT_FALSE(entry->flag("RGB")) << size;
  }
  struct Case {
    const char* what;
    std::size_t at;
    std::string bytes;
    bool reads;
  };
  const std::size_t stringsAt = 12 + 7 + 5 + 28;
  const Case cases[] = {
      {"another magic number", 0, std::string("\x1a\x02", 2), false},
      {"a names size past the end", 2, std::string("\xff\x7f", 2), false},
      {"a negative count of flags", 4, std::string("\xff\xff", 2), false},
      {"a string table past the end", 10, std::string("\x00\x7f", 2), false},
      {"cup's offset past its table", stringsAt + 20, std::string("\x00\x01", 2), true},
      {"a cancelled cup", stringsAt + 20, std::string("\xfe\xff", 2), true},
  };
  for (const Case& c : cases) {
    std::string bytes = whole;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    const auto entry = TerminfoEntry::parse(bytes);
    EXPECT_EQ(entry.has_value(), c.reads) << c.what;
    if (entry) {
      EXPECT_EQ(entry->string("cup"), std::nullopt) << c.what;
    }
  }
  // A string without its NUL inside the table is absent.
  std::string unterminated = whole;
  const std::size_t table = stringsAt + 180;
  unterminated[table + 14] = 'x';
  const auto entry = TerminfoEntry::parse(unterminated);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->string("smkx"), std::nullopt);
  EXPECT_EQ(entry->string("cup"), "\x1b[%p1%dH");
}

TEST(TerminfoPathsTest, TheEnvironmentsPlacesFirstThenTheSystems) {
  const std::vector<std::string> paths = terminfoPaths("xterm", {"/mine", "/home/u", "/a::/b"});
  const std::vector<std::string> expected = {
      "/mine/x/xterm",
      "/mine/78/xterm",
      "/home/u/.terminfo/x/xterm",
      "/home/u/.terminfo/78/xterm",
      "/a/x/xterm",
      "/a/78/xterm",
      "/usr/share/terminfo/x/xterm",
      "/usr/share/terminfo/78/xterm",
      "/b/x/xterm",
      "/b/78/xterm",
      "/etc/terminfo/x/xterm",
      "/etc/terminfo/78/xterm",
      "/lib/terminfo/x/xterm",
      "/lib/terminfo/78/xterm",
      "/usr/share/terminfo/x/xterm",
      "/usr/share/terminfo/78/xterm",
  };
  EXPECT_EQ(paths, expected);
  EXPECT_EQ(terminfoPaths("xterm", {}).size(), 6u);
  for (const char* name : {"", "../../etc/passwd", "x/../../y", ".hidden"}) {
    EXPECT_TRUE(terminfoPaths(name, {"/mine", "", ""}).empty()) << name;
  }
}

// The entry named by TERM from a TERMINFO directory of the user's, and what
// the program takes from it.
TEST(TerminfoPathsTest, AnEntryInTheUsersDirectoryIsRead) {
  const fs::path dir =
      fs::temp_directory_path() / ("quobex-terminfo-" + std::to_string(::getpid()));
  fs::create_directories(dir / "74");
  std::ofstream(dir / "74" / "test", std::ios::binary) << smallEntry();
  std::optional<TerminalCapabilities> capabilities, missing;
  {
    const EnvironmentKept kept({"TERMINFO"});
    ::setenv("TERMINFO", dir.c_str(), 1);
    capabilities = readTerminalCapabilities("test");
    missing = readTerminalCapabilities("no-such-terminal-here");
  }
  fs::remove_all(dir);
  ASSERT_TRUE(capabilities);
  EXPECT_TRUE(capabilities->cursorAddressing);
  EXPECT_TRUE(capabilities->wrapsAfterLastColumn);
  EXPECT_TRUE(capabilities->trueColour);
  EXPECT_EQ(capabilities->colours, 8);
  EXPECT_EQ(capabilities->cursorStyleReset, "\x1b[2 q");
  EXPECT_EQ(capabilities->keypadTransmitOn, "\x1b[?1h");
  EXPECT_FALSE(missing);
}

}  // namespace
}  // namespace quobex
