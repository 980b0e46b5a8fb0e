#include "platform/terminal/undo.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/system/system_calls.h"
#include "platform/system/write_all.h"
#include "platform/terminal/tty.h"

namespace quobex {

namespace {

// The crash copy: the undo bytes in the order they are to be written, and
// the oldest saved modes. `crashReady` is cleared while the copy changes; a
// signal fence keeps the copy's writes on their side of the flag, so the
// handler reads a whole copy or none.
constexpr std::size_t kCrashBytesMax = 256;
char crashBytes[kCrashBytesMax];
std::size_t crashLength = 0;
termios crashModes;
bool crashHasModes = false;
volatile sig_atomic_t crashFd = -1;
volatile sig_atomic_t crashReady = 0;

}  // namespace

TerminalUndo::~TerminalUndo() { runAll(); }

std::size_t TerminalUndo::pushBytes(std::string undo) {
  entries_.push_back(Entry{std::move(undo), std::nullopt});
  publishForCrash();
  return entries_.size() - 1;
}

void TerminalUndo::replaceBytes(std::size_t entry, std::string undo) {
  if (entry >= entries_.size() || entries_[entry].modes) return;
  entries_[entry].bytes = std::move(undo);
  publishForCrash();
}

void TerminalUndo::pushModes(const termios& saved) {
  entries_.push_back(Entry{{}, saved});
  publishForCrash();
}

void TerminalUndo::runAll() {
  crashReady = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::string bytes;
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    bytes += entry->bytes;
    if (entry->modes) {
      writeAll(fd_, bytes);
      bytes.clear();
      // A stop for a background process interrupts the call once continued.
      while (sys::tcsetattr(fd_, TCSADRAIN, &*entry->modes) != 0 && errno == EINTR) {
      }
    }
  }
  writeAll(fd_, bytes);
  entries_.clear();
}

void TerminalUndo::publishForCrash() const {
  crashReady = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  crashLength = 0;
  crashHasModes = false;
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    const std::size_t n = std::min(entry->bytes.size(), kCrashBytesMax - crashLength);
    std::memcpy(crashBytes + crashLength, entry->bytes.data(), n);
    crashLength += n;
    if (entry->modes) {
      crashModes = *entry->modes;
      crashHasModes = true;
    }
  }
  crashFd = fd_;
  std::atomic_signal_fence(std::memory_order_release);
  crashReady = entries_.empty() ? 0 : 1;
}

void restoreTerminalAfterCrash() {
  if (!crashReady) return;
  crashReady = 0;
  std::atomic_signal_fence(std::memory_order_acquire);
  // Raw calls only: the table of system calls is no place for a handler.
  const int fd = crashFd;
  std::size_t done = 0;
  while (done < crashLength) {
    const ssize_t n = ::write(fd, crashBytes + done, crashLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (crashHasModes) ::tcsetattr(fd, TCSANOW, &crashModes);
}

}  // namespace quobex
