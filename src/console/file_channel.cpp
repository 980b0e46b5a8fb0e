/*
 * Gathers bytes into blocks for a report file and tracks the column as they pass. Both put and
 * close go through writeOut, and a failure there abandons the file; after that, file_ is null and
 * later write-outs and closes do nothing and report success.
 */
#include "console/file_channel.h"

#include <span>

namespace quobex {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kFirstPrintable = 32;

}  // namespace

FileChannel::FileChannel(std::unique_ptr<ReportFileHandle> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

DeviceStatus FileChannel::put(std::uint8_t byte) {
  // Tested before storing, so the 513th byte, not the 512th, sends the first block.
  if (fill_ == kFileBufferSize) {
    if (const DeviceStatus status = writeOut(); !status.ok()) {
      abandon();
      return status;
    }
  }
  buffer_[fill_++] = byte;
  if (byte == kCarriageReturn) {
    column_ = 0;
  } else if (byte >= kFirstPrintable) {
    ++column_;
  }
  return {};
}

DeviceStatus FileChannel::close() {
  if (!file_) return {};
  if (const DeviceStatus status = writeOut(); !status.ok()) {
    abandon();
    return status;
  }
  const DeviceStatus status = file_->commit();
  file_.reset();
  return status;
}

void FileChannel::abandon() noexcept {
  if (file_) file_->abandon();
  file_.reset();
}

// Hands the buffer to the file, cutting the file's old content at the first
// write-out. The buffer is empty afterwards, whatever the outcome.
DeviceStatus FileChannel::writeOut() {
  const std::size_t fill = fill_;
  fill_ = 0;
  if (!file_) return {};
  // Comes before the test for an empty buffer, so closing a channel that received no bytes still
  // cuts the old content.
  if (emptyAtFirstWrite_) {
    emptyAtFirstWrite_ = false;
    if (const DeviceStatus status = file_->cut(); !status.ok()) return status;
  }
  if (fill == 0) return {};
  return file_->writeBlock(std::span<const std::uint8_t>(buffer_.data(), fill));
}

}  // namespace quobex
