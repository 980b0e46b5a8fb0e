#include "platform/terminal_undo.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/tty.h"
#include "platform/write_all.h"

namespace quobex {

namespace {

// The crash copy: the undo bytes in the order they are to be written, and
// the oldest saved modes. `crashReady` is cleared while the copy changes.
constexpr std::size_t kCrashBytesMax = 256;
char crashBytes[kCrashBytesMax];
std::size_t crashLength = 0;
termios crashModes;
bool crashHasModes = false;
int crashFd = -1;
volatile sig_atomic_t crashReady = 0;

}  // namespace

TerminalUndo::~TerminalUndo() { runAll(); }

void TerminalUndo::pushBytes(std::string undo) {
  entries_.push_back(Entry{std::move(undo), std::nullopt});
  publishForCrash();
}

void TerminalUndo::pushModes(const termios& saved) {
  entries_.push_back(Entry{{}, saved});
  publishForCrash();
}

void TerminalUndo::runAll() {
  crashReady = 0;
  std::string bytes;
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    bytes += entry->bytes;
    if (entry->modes) {
      writeAll(fd_, bytes);
      bytes.clear();
      // A stop for a background process interrupts the call once continued.
      while (::tcsetattr(fd_, TCSADRAIN, &*entry->modes) != 0 && errno == EINTR) {
      }
    }
  }
  writeAll(fd_, bytes);
  entries_.clear();
}

void TerminalUndo::publishForCrash() const {
  crashReady = 0;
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
  crashReady = entries_.empty() ? 0 : 1;
}

void restoreTerminalAfterCrash() {
  if (!crashReady) return;
  crashReady = 0;
  std::size_t done = 0;
  while (done < crashLength) {
    const ssize_t n = ::write(crashFd, crashBytes + done, crashLength - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (crashHasModes) ::tcsetattr(crashFd, TCSANOW, &crashModes);
}

}  // namespace quobex
