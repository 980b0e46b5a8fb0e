// The numbered output channels: text items and numbers through pictures
// turned into the bytes a printer or a report file receives, with the output
// column, print zones, the fit check, printer line breaks and line ends.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <variant>

#include "console/channel_device.h"
#include "console/failure.h"
#include "console/file_channel.h"
#include "console/picture.h"
#include "console/printer_channel.h"

namespace quobex {

enum class ChannelMode { Output };
enum class ChannelTarget { Lpt1, Lpt2, Lpt3, DiskFile };
enum class ItemEnding { EndLine, Stay, NextZone };

// One open channel: on a printer or on a file, each with its own rules for
// bytes, columns and closing.
struct OutputChannel {
  std::uint8_t number = 0;
  ChannelMode mode = ChannelMode::Output;
  ChannelTarget target = ChannelTarget::DiskFile;
  std::variant<PrinterChannel, FileChannel> device;
};

// The channel table and the three printers' states, owned by the program.
class OutputChannels {
 public:
  OutputChannels(PrinterPort& printers, FileSystem& files);
  OutputChannels(const OutputChannels&) = delete;
  OutputChannels& operator=(const OutputChannels&) = delete;
  ~OutputChannels();

  // Opens "LPT1:" to "LPT3:" (any case) or a disk file for output on a
  // channel numbered 1 to 255.
  void openChannel(std::string_view name, int channel, CallSite site = {});
  // Makes an open channel current for the statement that follows.
  void selectChannel(int channel, CallSite site = {});
  void writeItem(std::string_view text, ItemEnding ending, CallSite site = {});
  // The picture's text byte by byte without the fit check, then the ending;
  // a faulty picture's literals are written, then failure 5.
  void writePicture(const PictureOutput& output, NumberEnding ending, CallSite site = {});
  // The statement ends without a line end: no channel is current.
  void endStatement();
  // Writes out what is buffered and closes; a channel not open is skipped.
  void closeChannel(int channel, CallSite site = {});
  // At the end of the program: every channel still open was cut short, so
  // printers are closed with what they received and files are given up,
  // leaving their previous content. Whatever a printer's close says is
  // dropped, its failures and exceptions alike: the program is already
  // ending with the failure or the stop that cut the report short.
  void closeAllChannels() noexcept;

  bool isOpen(int channel) const;
  // printerNumber 1 to 3.
  const PrinterState& printerState(int printerNumber) const;

 private:
  OutputChannel& channelAt(int channel, CallSite site);
  PrinterChannel openPrinter(int printerNumber, std::string_view name, CallSite site);
  FileChannel openFile(std::string_view name, CallSite site);
  OutputChannel& current(CallSite site);
  bool fitCheck(OutputChannel& record, unsigned length, CallSite site);
  void endLine(OutputChannel& record, CallSite site);
  void writeByte(OutputChannel& record, std::uint8_t byte, CallSite site, bool lineEnd = false);
  void release(int channel);
  void applyEnding(OutputChannel& record, ItemEnding ending, CallSite site);

  PrinterPort& printers_;
  FileSystem& files_;
  std::array<PrinterState, 3> printerStates_{};
  std::map<int, OutputChannel> channels_;
  int currentChannel_ = 0;  // 0: none
};

}  // namespace quobex
