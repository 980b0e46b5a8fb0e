#include "console/output_channel.h"

#include <new>

#include "console/channel_name.h"
#include "console/device_failure.h"

namespace quobex {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;
constexpr unsigned kZoneWidth = 14;

bool isPrinter(const OutputChannel& record) { return record.target != ChannelTarget::DiskFile; }

bool validChannelNumber(int channel) { return channel >= 1 && channel <= 255; }

ChannelTarget printerTarget(int printerNumber) {
  return static_cast<ChannelTarget>(printerNumber - 1);
}

}  // namespace

OutputChannels::OutputChannels(PrinterPort& printers, FileSystem& files)
    : printers_(printers), files_(files) {}

OutputChannels::~OutputChannels() { closeAllChannels(); }

bool OutputChannels::isOpen(int channel) const { return channels_.count(channel) != 0; }

const PrinterState& OutputChannels::printerState(int printerNumber) const {
  return printerStates_.at(static_cast<std::size_t>(printerNumber - 1));
}

PrinterState& OutputChannels::printerOf(const OutputChannel& record) {
  return printerStates_[static_cast<std::size_t>(record.target)];
}

std::uint8_t OutputChannels::columnOf(const OutputChannel& record) const {
  return isPrinter(record) ? printerStates_[static_cast<std::size_t>(record.target)].column
                           : record.column;
}

void OutputChannels::openChannel(std::string_view name, int channel, CallSite site) {
  if (!validChannelNumber(channel)) raiseFailure(failure::kBadFileNameOrNumber, site);
  if (isOpen(channel)) raiseFailure(failure::kFileAlreadyOpen, site);
  OutputChannel record;
  record.number = static_cast<std::uint8_t>(channel);
  const DeviceName device = deviceOfName(name);
  if (device == DeviceName::None) {
    openFile(record, name, site);
  } else if (const int printerNumber = printerNumberOf(device); printerNumber != 0) {
    openPrinter(record, printerNumber, name, site);
  } else {
    // The other devices are never opened by this program.
    raiseFailure(failure::kDeviceUnavailable, site);
  }
  try {
    channels_.emplace(channel, std::move(record));
  } catch (const std::bad_alloc&) {
    raiseFailure(failure::kOutOfMemory, site);
  }
}

void OutputChannels::openPrinter(OutputChannel& record, int printerNumber, std::string_view name,
                                 CallSite site) {
  record.target = printerTarget(printerNumber);
  record.width = printerStates_[static_cast<std::size_t>(printerNumber - 1)].width;
  if (!deviceOptionsEmpty(name)) raiseFailure(failure::kBadFileName, site);
  PrinterOpening opening = printers_.open(printerNumber);
  if (!opening.status.ok() || !opening.handle) {
    raiseFailure(failureForDevice(opening.status, DevicePhase::OpenPrinter), site);
  }
  record.printer = std::move(opening.handle);
}

void OutputChannels::openFile(OutputChannel& record, std::string_view name, CallSite site) {
  // Only a name relative to the current directory needs it.
  std::string directory;
  const bool relative = name.empty() || (name.front() != '/' && name.front() != '\\');
  if (relative && !files_.currentDirectory(directory).ok()) {
    raiseFailure(failure::kDeviceUnavailable, site);
  }
  std::optional<std::string> path = fullFilePath(name, directory);
  if (!path) raiseFailure(failure::kBadFileName, site);
  for (const auto& [number, other] : channels_) {
    if (!isPrinter(other) && other.path == *path) raiseFailure(failure::kFileAlreadyOpen, site);
  }
  FileOpening opening = files_.open(*path);
  if (!opening.status.ok() || !opening.handle) {
    raiseFailure(failureForDevice(opening.status, DevicePhase::OpenFile), site);
  }
  record.target = ChannelTarget::DiskFile;
  record.file = std::move(opening.handle);
  record.width = kUnlimitedWidth;
  record.path = std::move(*path);
}

OutputChannel& OutputChannels::channelAt(int channel, CallSite site) {
  const auto found = channels_.find(channel);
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
  fitCheck(record, static_cast<unsigned>(text.size()), site);
  for (const char c : text) writeByte(record, static_cast<std::uint8_t>(c), site);
  applyEnding(record, ending, site);
}

void OutputChannels::writePicture(const PictureOutput& output, NumberEnding ending, CallSite site) {
  OutputChannel& record = current(site);
  for (const char c : output.text) writeByte(record, static_cast<std::uint8_t>(c), site);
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
      const unsigned spaces = kZoneWidth - columnOf(record) % kZoneWidth;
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
  if (record.width == kUnlimitedWidth) return true;
  const unsigned column = columnOf(record);
  const unsigned width = record.width;
  if (length < 256 && column <= width && width - column >= length) return true;
  if (column > 0) endLine(record, site);
  return false;
}

void OutputChannels::endLine(OutputChannel& record, CallSite site) {
  writeByte(record, kCarriageReturn, site, true);
  writeByte(record, kLineFeed, site, true);
}

void OutputChannels::writeByte(OutputChannel& record, std::uint8_t byte, CallSite site,
                               bool lineEnd) {
  if (isPrinter(record)) {
    printerByte(record, byte, lineEnd, site);
  } else {
    fileByte(record, byte, site);
  }
}

void OutputChannels::printerByte(OutputChannel& record, std::uint8_t byte, bool lineEnd,
                                 CallSite site) {
  PrinterState& state = printerOf(record);
  if (byte >= kFirstPrintable) {
    ++state.column;
  } else if (byte == kCarriageReturn) {
    state.column = 0;
  } else if (byte == kBackspace && state.column > 0) {
    --state.column;
  }
  const bool suppressed = byte == kLineFeed && lineEnd && state.lastByteWasCarriageReturn;
  if (!suppressed) sendToPrinter(record, byte, site);
  state.lastByteWasCarriageReturn = false;
  if (byte == kCarriageReturn) {
    state.lastByteWasCarriageReturn = true;
    sendToPrinter(record, kLineFeed, site);
  }
  if (byte >= kFirstPrintable && state.width != kUnlimitedWidth && state.column >= state.width) {
    printerByte(record, kCarriageReturn, false, site);
  }
}

void OutputChannels::sendToPrinter(OutputChannel& record, std::uint8_t byte, CallSite site) {
  const DeviceStatus status = record.printer->writeByte(byte);
  if (!status.ok()) raiseFailure(failureForDevice(status, DevicePhase::PrinterOutput), site);
}

void OutputChannels::fileByte(OutputChannel& record, std::uint8_t byte, CallSite site) {
  if (record.bufferFill == kFileBufferSize) {
    const DeviceStatus status = writeOutBuffer(record);
    if (!status.ok()) {
      // The file is given up at once, its previous content intact. A full
      // disk also releases the channel; after any other failure it stays
      // open with nothing left to write.
      const int number = failureForDevice(status, DevicePhase::FileOutput);
      record.file->abandon();
      record.file.reset();
      if (number == failure::kDiskFull) release(record.number);
      raiseFailure(number, site);
    }
  }
  record.buffer[record.bufferFill++] = byte;
  if (byte == kCarriageReturn) {
    record.column = 0;
  } else if (byte >= kFirstPrintable) {
    ++record.column;
  }
}

// Hands the buffer to the file, cutting the file's old content at the first
// write-out. The buffer is empty afterwards, whatever the outcome.
DeviceStatus OutputChannels::writeOutBuffer(OutputChannel& record) {
  const std::size_t fill = record.bufferFill;
  record.bufferFill = 0;
  if (!record.file) return {};
  if (record.emptyAtFirstWrite) {
    record.emptyAtFirstWrite = false;
    if (const DeviceStatus status = record.file->cut(); !status.ok()) return status;
  }
  if (fill == 0) return {};
  return record.file->writeBlock(std::span<const std::uint8_t>(record.buffer.data(), fill));
}

// Releases an open channel's record; no channel is current afterwards.
void OutputChannels::release(int channel) {
  channels_.erase(channel);
  currentChannel_ = 0;
}

void OutputChannels::closeChannel(int channel, CallSite site) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  OutputChannel record = std::move(found->second);
  release(channel);
  if (isPrinter(record)) {
    const DeviceStatus status = record.printer->close();
    if (!status.ok()) raiseFailure(failureForDevice(status, DevicePhase::PrinterOutput), site);
    return;
  }
  if (!record.file) return;
  DeviceStatus status = writeOutBuffer(record);
  if (!status.ok()) {
    record.file->abandon();
  } else {
    status = record.file->commit();
  }
  if (!status.ok()) raiseFailure(failureForDevice(status, DevicePhase::FileOutput), site);
}

void OutputChannels::closeAllChannels() noexcept {
  for (auto& [number, record] : channels_) {
    // A printer's close may wait, and a stop ends a wait with the program's
    // end, which is already under way.
    try {
      if (record.printer) record.printer->close();
    } catch (...) {
    }
    if (record.file) record.file->abandon();
  }
  channels_.clear();
  currentChannel_ = 0;
}

}  // namespace quobex
