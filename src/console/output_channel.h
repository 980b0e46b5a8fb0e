// The numbered output channels: text items and numbers through pictures
// turned into the bytes a printer or a report file receives, with the output
// column, print zones, the fit check, printer line breaks and line ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "console/channel_device.h"
#include "console/failure.h"
#include "console/picture.h"

namespace quobex {

enum class ChannelMode { Output };
enum class ChannelTarget { Lpt1, Lpt2, Lpt3, DiskFile };
enum class ItemEnding { EndLine, Stay, NextZone };

inline constexpr std::uint8_t kUnlimitedWidth = 255;
inline constexpr std::size_t kFileBufferSize = 512;

// Kept per printer for the whole run; opening and closing a channel never
// resets it.
struct PrinterState {
  std::uint8_t width = 80;
  std::uint8_t column = 0;  // 0-based
  bool lastByteWasCarriageReturn = false;
};

// One open channel. A printer channel uses its printer's column; the column,
// buffer, flag and path belong to a file channel.
struct OutputChannel {
  std::uint8_t number = 0;
  ChannelMode mode = ChannelMode::Output;
  ChannelTarget target = ChannelTarget::DiskFile;
  std::unique_ptr<PrinterHandle> printer;
  std::unique_ptr<ReportFileHandle> file;  // null once a failed write-out gave it up
  std::uint8_t width = kUnlimitedWidth;
  std::uint8_t column = 0;
  std::array<std::uint8_t, kFileBufferSize> buffer{};
  std::size_t bufferFill = 0;
  bool emptyAtFirstWrite = true;
  std::string path;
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
  // leaving their previous content. Reports no failure.
  void closeAllChannels() noexcept;

  bool isOpen(int channel) const;
  // printerNumber 1 to 3.
  const PrinterState& printerState(int printerNumber) const;

 private:
  OutputChannel& channelAt(int channel, CallSite site);
  void openPrinter(OutputChannel& record, int printerNumber, std::string_view name, CallSite site);
  void openFile(OutputChannel& record, std::string_view name, CallSite site);
  OutputChannel& current(CallSite site);
  std::uint8_t columnOf(const OutputChannel& record) const;
  PrinterState& printerOf(const OutputChannel& record);
  bool fitCheck(OutputChannel& record, unsigned length, CallSite site);
  void endLine(OutputChannel& record, CallSite site);
  void writeByte(OutputChannel& record, std::uint8_t byte, CallSite site, bool lineEnd = false);
  void printerByte(OutputChannel& record, std::uint8_t byte, bool lineEnd, CallSite site);
  void sendToPrinter(OutputChannel& record, std::uint8_t byte, CallSite site);
  void fileByte(OutputChannel& record, std::uint8_t byte, CallSite site);
  DeviceStatus writeOutBuffer(OutputChannel& record);
  void release(int channel);
  void applyEnding(OutputChannel& record, ItemEnding ending, CallSite site);

  PrinterPort& printers_;
  FileSystem& files_;
  std::array<PrinterState, 3> printerStates_{};
  std::map<int, OutputChannel> channels_;
  int currentChannel_ = 0;  // 0: none
};

}  // namespace quobex
