// Writing in full through the system-call table: interruptions, partial
// writes, a full non-blocking descriptor, a full disk and an I/O error; and
// the waits of a write that watches the stop and a deadline.
#include "platform/system/write_all.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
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

// A write that would block is interrupted by the signal's handler: a stop
// ends it there, anything else lets it go on.
TEST(WriteAllTest, AnInterruptedWriteEndsOnlyForAStop) {
  struct Case {
    const char* name;
    int posted;
    std::vector<int> answers;
    int result;
    std::string received;
  };
  const Case cases[] = {
      {"interrupted, no stop", 0, {-EINTR, kAll}, 0, "QUOBEX report"},
      {"interrupted by a stop", SIGTERM, {-EINTR, kAll}, kWriteStopped, ""},
      {"cut short by a stop", SIGHUP, {4, kAll}, kWriteStopped, "QUOB"},
      {"a stop, but no need to wait", SIGTERM, {kAll}, 0, "QUOBEX report"},
      {"a resize is no stop", SIGWINCH, {-EINTR, 4, kAll}, 0, "QUOBEX report"},
  };
  for (const Case& c : cases) {
    sys::SystemCallsOverride calls;
    calls.calls().write = scriptedWrite;
    answers = c.answers;
    received.clear();
    StopSource stop;
    if (c.posted != 0) stop.post(c.posted);
    EXPECT_EQ(writeAll(7, std::string_view("QUOBEX report"), stop, kNoDeadline), c.result)
        << c.name;
    EXPECT_EQ(received, c.received) << c.name;
  }
}

// A pipe nobody reads: the wait for room ends with the stop or the deadline.
TEST(WriteAllTest, AFullPipeWaitsUntilTheStopOrTheDeadline) {
  using namespace std::chrono_literals;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  const std::string block(1 << 20, 'x');  // more than the pipe holds
  StopSource stop;
  auto started = WaitClock::now();
  EXPECT_EQ(writeAll(ends[1], block, stop, started + 50ms), kWriteTimedOut);
  EXPECT_GE(WaitClock::now() - started, 50ms);

  started = WaitClock::now();
  std::jthread poster([&stop] {
    std::this_thread::sleep_for(20ms);
    stop.post(SIGTERM);
  });
  EXPECT_EQ(writeAll(ends[1], block, stop, started + 10s), kWriteStopped);
  EXPECT_LT(WaitClock::now() - started, 5s);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace quobex
