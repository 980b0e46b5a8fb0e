// A channel on a printer: every byte handed over as it comes, the column and
// the line kept in the printer's own state, which outlives the channel, and
// the line broken at the printer's width.
#pragma once

#include <cstdint>
#include <memory>

#include "console/channel_device.h"

namespace quobex {

// Kept per printer for the whole run; opening and closing a channel never
// resets it.
struct PrinterState {
  std::uint8_t width = 80;
  std::uint8_t column = 0;  // 0-based
  bool lastByteWasCarriageReturn = false;
};

class PrinterChannel {
 public:
  // The channel takes its printer's width at open.
  PrinterChannel(std::unique_ptr<PrinterHandle> printer, PrinterState& state);

  std::uint8_t width() const { return width_; }
  std::uint8_t column() const { return state_->column; }

  // Sends the byte: a carriage return is followed by a line feed, and the
  // line feed of a line end (`lineEnd`) that a carriage return has already
  // given is left out; a full line ends by itself. Stops at the first byte
  // the printer refuses.
  DeviceStatus put(std::uint8_t byte, bool lineEnd);
  // Ends the output; nothing more is sent.
  DeviceStatus close();

 private:
  DeviceStatus send(std::uint8_t byte);

  std::unique_ptr<PrinterHandle> printer_;
  PrinterState* state_;
  std::uint8_t width_;
};

}  // namespace quobex
