/*
 * Passes bytes straight to the printer while keeping the column and the carriage-return flag in
 * the shared PrinterState, so a later channel on the same state resumes mid-line.
 */
#include "console/printer_channel.h"

namespace quobex {

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;

}  // namespace

PrinterChannel::PrinterChannel(std::unique_ptr<PrinterHandle> printer, PrinterState& state)
    : printer_(std::move(printer)), state_(&state), width_(state.width) {}

DeviceStatus PrinterChannel::put(std::uint8_t byte, bool lineEnd) {
  PrinterState& state = *state_;
  if (byte >= kFirstPrintable) {
    ++state.column;
  } else if (byte == kCarriageReturn) {
    state.column = 0;
  } else if (byte == kBackspace && state.column > 0) {
    --state.column;
  }
  const bool suppressed = byte == kLineFeed && lineEnd && state.lastByteWasCarriageReturn;
  if (!suppressed) {
    if (const DeviceStatus status = send(byte); !status.ok()) return status;
  }
  // Cleared even when the line feed was left out, so one carriage return absorbs at most one line
  // feed.
  state.lastByteWasCarriageReturn = false;
  if (byte == kCarriageReturn) {
    state.lastByteWasCarriageReturn = true;
    if (const DeviceStatus status = send(kLineFeed); !status.ok()) return status;
  }
  // At width 80 the 80th printable character triggers the break; the nested call goes no deeper,
  // because a carriage return is below kFirstPrintable.
  if (byte >= kFirstPrintable && state.width != kUnlimitedWidth && state.column >= state.width) {
    return put(kCarriageReturn, false);
  }
  return {};
}

DeviceStatus PrinterChannel::close() { return printer_->close(); }

DeviceStatus PrinterChannel::send(std::uint8_t byte) { return printer_->writeByte(byte); }

}  // namespace quobex
