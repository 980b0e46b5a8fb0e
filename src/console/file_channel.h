// A channel on a report file: the bytes gathered in a buffer of 512 and
// handed to the file a block at a time, the rest at the close; its own
// column, and no width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "console/channel_device.h"

namespace quobex {

inline constexpr std::size_t kFileBufferSize = 512;

class FileChannel {
 public:
  // `path`: the file's full name, by which a second opening is refused.
  FileChannel(std::unique_ptr<ReportFileHandle> file, std::string path);

  const std::string& path() const { return path_; }
  std::uint8_t width() const { return kUnlimitedWidth; }
  std::uint8_t column() const { return column_; }

  // Buffers the byte, writing the full buffer out first. A failed write-out
  // gives the file up at once, its previous content kept; nothing more is
  // written to it.
  DeviceStatus put(std::uint8_t byte);
  // Writes out the rest and makes the bytes the file's content; a file given
  // up has nothing to write.
  DeviceStatus close();
  // Gives the file up, its previous content kept.
  void abandon() noexcept;

 private:
  DeviceStatus writeOut();

  std::unique_ptr<ReportFileHandle> file_;  // null once given up
  std::string path_;
  std::uint8_t column_ = 0;
  std::array<std::uint8_t, kFileBufferSize> buffer_{};
  std::size_t fill_ = 0;
  bool emptyAtFirstWrite_ = true;
};

}  // namespace quobex
