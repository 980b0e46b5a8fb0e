// Writing in full through the system-call table: interruptions, partial
// writes, a full non-blocking descriptor, a full disk and an I/O error.
#include "platform/system/write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/system/system_calls.h"

namespace quobex {
namespace {

// One answer of the scripted write: the bytes it takes (at most those
// offered) or, when negative, the errno it fails with.
constexpr int kAll = 1 << 20;

std::vector<int> answers;
std::string received;
int polls = 0;

ssize_t scriptedWrite(int, const void* buffer, size_t count) {
  const int answer = answers.empty() ? kAll : answers.front();
  if (!answers.empty()) answers.erase(answers.begin());
  if (answer < 0) {
    errno = -answer;
    return -1;
  }
  const std::size_t taken = std::min(count, static_cast<std::size_t>(answer));
  received.append(static_cast<const char*>(buffer), taken);
  return static_cast<ssize_t>(taken);
}

// The offsets the scripted pwrite was asked to write at.
std::vector<off_t> offsets;

ssize_t scriptedPwrite(int fd, const void* buffer, size_t count, off_t offset) {
  offsets.push_back(offset);
  return scriptedWrite(fd, buffer, count);
}

int countedPoll(pollfd* fds, nfds_t, int) {
  ++polls;
  fds[0].revents = POLLOUT;
  return 1;
}

TEST(WriteAllTest, GoesOnUntilEveryByteIsWrittenOrTheCallFails) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    int result;
    std::string received;
    int polls;
  };
  const Case cases[] = {
      {"all at once", {kAll}, 0, "QUOBEX report", 0},
      {"interrupted, then all", {-EINTR, kAll}, 0, "QUOBEX report", 0},
      {"three bytes at a time", {3, 3, 3, 3, 3}, 0, "QUOBEX report", 0},
      {"full non-blocking descriptor waits", {-EAGAIN, 4, -EAGAIN, kAll}, 0, "QUOBEX report", 2},
      {"nothing taken is a full device", {5, 0}, ENOSPC, "QUOBE", 0},
      {"full disk part way", {6, -ENOSPC}, ENOSPC, "QUOBEX", 0},
      {"input/output error", {-EIO}, EIO, "", 0},
  };
  for (const Case& c : cases) {
    sys::SystemCallsOverride calls;
    calls.calls().write = scriptedWrite;
    calls.calls().poll = countedPoll;
    answers = c.answers;
    received.clear();
    polls = 0;
    EXPECT_EQ(writeAll(7, std::string_view("QUOBEX report")), c.result) << c.name;
    EXPECT_EQ(received, c.received) << c.name;
    EXPECT_EQ(polls, c.polls) << c.name;
  }
}

// From an offset every piece goes on where the last one ended.
TEST(WriteAllTest, FromAnOffsetEachPieceGoesWhereItEnded) {
  sys::SystemCallsOverride calls;
  calls.calls().write = scriptedWrite;
  calls.calls().pwrite = scriptedPwrite;
  answers = {6, -EINTR, kAll};
  received.clear();
  offsets.clear();
  const std::string_view text = "QUOBEX report";
  EXPECT_EQ(
      writeAll(7, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 100),
      0);
  EXPECT_EQ(received, text);
  EXPECT_EQ(offsets, (std::vector<off_t>{100, 106, 106}));
}

}  // namespace
}  // namespace quobex
