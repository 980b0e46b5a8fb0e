// Drives one printer channel and one file channel with the same statements,
// read from the input: text items of any bytes with each ending, numbers
// through pictures, ends of statements, and a printer closed and opened
// again. Checks the file against a plain model of its bytes and the printer
// against its rules: every carriage return followed by a line feed, never
// more than 80 printable bytes on a line, its column as its bytes say, and,
// without zones or line-end bytes in the texts, the same bytes as the file
// apart from line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/output_channel.h"
#include "support/channel_fakes.h"

namespace {

using quobex::ItemEnding;
using quobex::NumberEnding;
using quobex::OutputChannels;

constexpr int kPrinter = 1;
constexpr int kFile = 2;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool empty() const { return at >= size; }
  std::uint8_t next() { return empty() ? 0 : data[at++]; }
  std::string text(std::size_t length) {
    std::string bytes;
    while (bytes.size() < length && !empty()) bytes += static_cast<char>(next());
    return bytes;
  }
};

// The file's bytes as the channel rules give them for an unlimited width.
struct FileModel {
  std::string bytes;
  unsigned column = 0;
  void put(std::uint8_t byte) {
    bytes += static_cast<char>(byte);
    if (byte == 13) column = 0;
    if (byte >= 32) column = (column + 1) % 256;
  }
  void item(const std::string& text, ItemEnding ending) {
    for (const char c : text) put(static_cast<std::uint8_t>(c));
    if (ending == ItemEnding::EndLine) {
      put(13);
      put(10);
    } else if (ending == ItemEnding::NextZone) {
      for (unsigned spaces = 14 - column % 14; spaces > 0; --spaces) put(' ');
    }
  }
};

void check(bool condition) {
  if (!condition) std::abort();
}

// The printer's rules, checked on what it received.
void checkPrinter(const std::string& bytes, unsigned stateColumn) {
  unsigned column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == 13) check(i + 1 < bytes.size() && bytes[i + 1] == '\n');
    if (byte >= 32) ++column;
    if (byte == 13) column = 0;
    if (byte == 8 && column > 0) --column;
    check(column <= 80);
  }
  check(column == stateColumn);
}

std::string withoutLineEnds(const std::string& bytes) {
  std::string kept;
  for (const char c : bytes) {
    if (c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

void both(OutputChannels& channels, const std::function<void()>& statement) {
  for (const int channel : {kPrinter, kFile}) {
    channels.selectChannel(channel);
    statement();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quobex::testing::FakePrinterPort printers;
  quobex::testing::FakeFileSystem files;
  OutputChannels channels(printers, files);
  channels.openChannel("lpt1:", kPrinter);
  channels.openChannel("quobex.txt", kFile);
  FileModel model;
  bool comparable = true;  // no zones, no line-end bytes in the texts
  Input input{data, size};
  while (!input.empty()) {
    const std::uint8_t op = input.next();
    const std::size_t length = input.next() % 200;
    switch (op % 4) {
      case 0: {
        const auto ending = static_cast<ItemEnding>((op >> 2) % 3);
        const std::string text = input.text(length);
        both(channels, [&] { channels.writeItem(text, ending); });
        model.item(text, ending);
        if (ending == ItemEnding::NextZone || text.find_first_of("\r\n") != std::string::npos) {
          comparable = false;
        }
        break;
      }
      case 1: {
        const bool endLine = (op >> 2) % 2 == 0;
        const std::string text = input.text(length % 12);
        both(channels, [&] {
          channels.writePicture({text, false},
                                endLine ? NumberEnding::EndLine : NumberEnding::Stay);
        });
        model.item(text, endLine ? ItemEnding::EndLine : ItemEnding::Stay);
        if (text.find_first_of("\r\n") != std::string::npos) comparable = false;
        break;
      }
      case 2:
        channels.endStatement();
        break;
      case 3:
        channels.closeChannel(kPrinter);
        channels.openChannel("LPT1:", kPrinter);
        break;
    }
  }
  channels.endStatement();
  channels.closeChannel(kPrinter);
  channels.closeChannel(kFile);
  const std::string& printed = printers.printers[1].bytes;
  const std::string& file = files.files["/home/user/QUOBEX.TXT"].content;
  check(file == model.bytes);
  checkPrinter(printed, channels.printerState(1).column);
  check(printers.printers[1].writeCalls == static_cast<int>(printed.size()));
  if (comparable) check(withoutLineEnds(printed) == withoutLineEnds(file));
  return 0;
}
