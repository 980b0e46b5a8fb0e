/*
 * Carries text to printers and files through a table of numbered channels, one of which may be
 * current. A channel is opened, then selected; writeItem and writePicture look up the current
 * record and pass their bytes to writeByte, the one place where bytes reach a device and where a
 * device's fault becomes a failure number. The column and width come from the device itself and
 * decide where lines break and zones start. A line end, endStatement or the release of a channel
 * leaves none current, so the next statement must select again.
 */
#include "console/output_channel.h"

#include <new>
#include <optional>
#include <string>

#include "console/channel_name.h"
#include "console/device_failure.h"

namespace quobex {

namespace {

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr unsigned kZoneWidth = 14;

bool validChannelNumber(int channel) { return channel >= 1 && channel <= 255; }

// Relies on the order of the enumerators: printer 1 gives 0, which is Lpt1, and printer 3 gives 2,
// which is Lpt3.
ChannelTarget printerTarget(int printerNumber) {
  return static_cast<ChannelTarget>(printerNumber - 1);
}

std::uint8_t widthOf(const OutputChannel& record) {
  return std::visit([](const auto& device) { return device.width(); }, record.device);
}

std::uint8_t columnOf(const OutputChannel& record) {
  return std::visit([](const auto& device) { return device.column(); }, record.device);
}

}  // namespace

OutputChannels::OutputChannels(PrinterPort& printers, FileSystem& files)
    : printers_(printers), files_(files) {}

// Files still open here are given up, not written out, so output that is to be kept needs
// closeChannel first.
OutputChannels::~OutputChannels() { closeAllChannels(); }

bool OutputChannels::isOpen(int channel) const { return channels_.count(channel) != 0; }

// A number outside 1 to 3 makes at() throw; 0 wraps to a huge index and is caught the same way.
const PrinterState& OutputChannels::printerState(int printerNumber) const {
  return printerStates_.at(static_cast<std::size_t>(printerNumber - 1));
}

void OutputChannels::openChannel(std::string_view name, int channel, CallSite site) {
  if (!validChannelNumber(channel)) raiseFailure(failure::kBadFileNameOrNumber, site);
  if (isOpen(channel)) raiseFailure(failure::kFileAlreadyOpen, site);
  const DeviceName device = deviceOfName(name);
  const int printerNumber = printerNumberOf(device);
  // The other devices are never opened by this program.
  if (device != DeviceName::None && printerNumber == 0) {
    raiseFailure(failure::kDeviceUnavailable, site);
  }
  // The device is opened while the record is being built, so running out of memory there or in the
  // map insertion ends in the same failure.
  try {
    if (printerNumber != 0) {
      channels_.emplace(channel, OutputChannel{static_cast<std::uint8_t>(channel),
                                               ChannelMode::Output, printerTarget(printerNumber),
                                               openPrinter(printerNumber, name, site)});
    } else {
      channels_.emplace(channel,
                        OutputChannel{static_cast<std::uint8_t>(channel), ChannelMode::Output,
                                      ChannelTarget::DiskFile, openFile(name, site)});
    }
  } catch (const std::bad_alloc&) {
    raiseFailure(failure::kOutOfMemory, site);
  }
}

PrinterChannel OutputChannels::openPrinter(int printerNumber, std::string_view name,
                                           CallSite site) {
  if (!deviceOptionsEmpty(name)) raiseFailure(failure::kBadFileName, site);
  PrinterOpening opening = printers_.open(printerNumber);
  if (!opening.status.ok() || !opening.handle) {
    raiseFailure(failureForDevice(opening.status, DevicePhase::OpenPrinter), site);
  }
  return PrinterChannel(std::move(opening.handle),
                        printerStates_[static_cast<std::size_t>(printerNumber - 1)]);
}

FileChannel OutputChannels::openFile(std::string_view name, CallSite site) {
  // Only a name relative to the current directory needs it; one whose path
  // is longer than the system takes leaves no name to give the file.
  std::string directory;
  // An empty name counts as relative. For a name that starts with a slash or backslash the
  // directory stays empty and the current directory is not asked for.
  const bool relative = name.empty() || (name.front() != '/' && name.front() != '\\');
  if (relative) {
    const DeviceStatus status = files_.currentDirectory(directory);
    if (status.condition == DeviceCondition::NameTooLong) {
      raiseFailure(failure::kBadFileName, site);
    }
    if (!status.ok()) raiseFailure(failure::kDeviceUnavailable, site);
  }
  std::optional<std::string> path = fullFilePath(name, directory);
  if (!path) raiseFailure(failure::kBadFileName, site);
  // Full paths are compared, so two different spellings that resolve to the same path count as one
  // file. The check comes before the open, so a file already in use by a channel is not opened a
  // second time.
  for (const auto& [number, other] : channels_) {
    const auto* file = std::get_if<FileChannel>(&other.device);
    if (file != nullptr && file->path() == *path) raiseFailure(failure::kFileAlreadyOpen, site);
  }
  FileOpening opening = files_.open(*path);
  if (!opening.status.ok() || !opening.handle) {
    raiseFailure(failureForDevice(opening.status, DevicePhase::OpenFile), site);
  }
  return FileChannel(std::move(opening.handle), std::move(*path));
}

OutputChannel& OutputChannels::channelAt(int channel, CallSite site) {
  const auto found = channels_.find(channel);
  // With no channel selected, currentChannel_ is 0, which fails the range check, so writing
  // without a selection raises this failure.
  if (!validChannelNumber(channel) || found == channels_.end()) {
    raiseFailure(failure::kBadFileNameOrNumber, site);
  }
  return found->second;
}

void OutputChannels::selectChannel(int channel, CallSite site) {
  channelAt(channel, site);
  currentChannel_ = channel;
}

OutputChannel& OutputChannels::current(CallSite site) { return channelAt(currentChannel_, site); }

void OutputChannels::endStatement() { currentChannel_ = 0; }

void OutputChannels::writeItem(std::string_view text, ItemEnding ending, CallSite site) {
  OutputChannel& record = current(site);
  // The result is not needed: an item that does not fit has had the begun line ended for it, and
  // one wider than the whole line is written regardless.
  fitCheck(record, static_cast<unsigned>(text.size()), site);
  for (const char c : text) writeByte(record, static_cast<std::uint8_t>(c), site);
  applyEnding(record, ending, site);
}

void OutputChannels::writePicture(const PictureOutput& output, NumberEnding ending, CallSite site) {
  OutputChannel& record = current(site);
  for (const char c : output.text) writeByte(record, static_cast<std::uint8_t>(c), site);
  // Raised only after the text has gone out, and before the ending, so a faulty picture gets no
  // line end.
  if (output.faulty) raiseFailure(failure::kIllegalFunctionCall, site);
  applyEnding(record, ending == NumberEnding::EndLine ? ItemEnding::EndLine : ItemEnding::Stay,
              site);
}

void OutputChannels::applyEnding(OutputChannel& record, ItemEnding ending, CallSite site) {
  switch (ending) {
    case ItemEnding::EndLine:
      endLine(record, site);
      endStatement();
      break;
    case ItemEnding::Stay:
      break;
    case ItemEnding::NextZone: {
      // Column 5 needs 14 - 5 = 9 blanks to reach column 14; a column already on a zone start,
      // such as 14, gets a full 14.
      const unsigned spaces = kZoneWidth - columnOf(record) % kZoneWidth;
      // The whole next zone must fit, not just the blanks. With width 80, column 55 asks for 1 +
      // 14 = 15 of the 25 left and fits; column 60 asks for 10 + 14 = 24 of the 20 left, so the
      // line is ended and no blanks are written.
      if (fitCheck(record, spaces + kZoneWidth, site)) {
        for (unsigned i = 0; i < spaces; ++i) writeByte(record, ' ', site);
      }
      break;
    }
  }
}

// Whether an item of `length` bytes fits on the line; one that does not, on
// a line already begun, ends that line first.
bool OutputChannels::fitCheck(OutputChannel& record, unsigned length, CallSite site) {
  const unsigned width = widthOf(record);
  if (width == kUnlimitedWidth) return true;
  const unsigned column = columnOf(record);
  // The column is compared with the width first because the unsigned subtraction would wrap if it
  // were larger. At width 80 and column 70, 10 bytes still fit and 11 do not.
  if (length < 256 && column <= width && width - column >= length) return true;
  // At column 0 a line end would only add an empty line and gain no room.
  if (column > 0) endLine(record, site);
  return false;
}

void OutputChannels::endLine(OutputChannel& record, CallSite site) {
  // The lineEnd flag reaches only the printer's put, which can then tell these two bytes from the
  // same values inside an item.
  writeByte(record, kCarriageReturn, site, true);
  writeByte(record, kLineFeed, site, true);
}

// A printer's fault ends the program and leaves the channel open; a file's
// failed write-out has given the file up, and a full disk also releases the
// channel.
void OutputChannels::writeByte(OutputChannel& record, std::uint8_t byte, CallSite site,
                               bool lineEnd) {
  if (auto* printer = std::get_if<PrinterChannel>(&record.device)) {
    const DeviceStatus status = printer->put(byte, lineEnd);
    if (!status.ok()) raiseFailure(failureForDevice(status, DevicePhase::PrinterOutput), site);
    return;
  }
  const DeviceStatus status = std::get<FileChannel>(record.device).put(byte);
  if (status.ok()) return;
  const int number = failureForDevice(status, DevicePhase::FileOutput);
  // The release destroys the record that the reference points to, so from here on only the saved
  // number and the site may be used.
  if (number == failure::kDiskFull) release(record.number);
  raiseFailure(number, site);
}

// Releases an open channel's record; no channel is current afterwards.
void OutputChannels::release(int channel) {
  channels_.erase(channel);
  currentChannel_ = 0;
}

void OutputChannels::closeChannel(int channel, CallSite site) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  // The record is moved out and its number released before the device is closed, so a failing
  // close still leaves the channel number free. The release clears the current channel even if it
  // was a different one.
  OutputChannel record = std::move(found->second);
  release(channel);
  if (auto* printer = std::get_if<PrinterChannel>(&record.device)) {
    const DeviceStatus status = printer->close();
    if (!status.ok()) raiseFailure(failureForDevice(status, DevicePhase::PrinterOutput), site);
    return;
  }
  const DeviceStatus status = std::get<FileChannel>(record.device).close();
  if (!status.ok()) raiseFailure(failureForDevice(status, DevicePhase::FileOutput), site);
}

void OutputChannels::closeAllChannels() noexcept {
  for (auto& [number, record] : channels_) {
    if (auto* printer = std::get_if<PrinterChannel>(&record.device)) {
      // An exception that left this noexcept function would terminate the program at once, with
      // the remaining channels unhandled.
      try {
        printer->close();
      } catch (...) {
        // Dropped: see the declaration.
      }
    } else {
      std::get<FileChannel>(record.device).abandon();
    }
  }
  // The emptied table makes a second call, such as the destructor's after an explicit one, do
  // nothing.
  channels_.clear();
  currentChannel_ = 0;
}

}  // namespace quobex
