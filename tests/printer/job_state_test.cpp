// What the spooler's states say: a state reason counts as an error only bare
// or with "-error", and a job's end or its printer's state gives the failure.
#include "platform/printer/job_state.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

using C = DeviceCondition;
using Reasons = std::vector<std::string>;

// Job states and printer states are numbered separately: 3 is pending for a job but idle for a
// printer. Both are plain ints, so swapping them in a table below still compiles.
constexpr int kJobPending = 3;
constexpr int kJobProcessing = 5;
constexpr int kPrinterIdle = 3;

// The match covers the whole keyword, so "media-emptying" does not count although it begins with
// "media-empty". A matching reason may stand anywhere in the list, as "media-needed" does after
// "none", and an empty list is no error.
TEST(JobState, OutOfPaperOnlyAsAnError) {
  const std::pair<Reasons, bool> cases[] = {
      {{"media-empty"}, true},
      {{"media-empty-error"}, true},
      {{"none", "media-needed"}, true},
      {{"media-empty-warning"}, false},
      {{"media-empty-report"}, false},
      {{"media-emptying"}, false},
      {{"none"}, false},
      {{}, false},
  };
  for (const auto& [reasons, expected] : cases) {
    // back() on an empty vector is undefined, so the case without reasons is labelled with an
    // empty text.
    EXPECT_EQ(outOfPaper(reasons), expected) << (reasons.empty() ? "" : reasons.back());
  }
}

// A paper reason is more specific than the stopped state and wins over it: stopped with
// "media-empty-error" gives OutOfPaper, stopped with "paused" gives PrinterStopped.
TEST(JobState, DestinationsStateBeforeAJob) {
  struct Case {
    DestinationState state;
    DeviceCondition expected;
  };
  const Case cases[] = {
      {{true, kPrinterIdle, {"none"}}, C::Ok},
      {{true, kPrinterIdle, {"media-empty-warning"}}, C::Ok},
      {{false, kPrinterIdle, {"media-empty"}}, C::NoPrinter},  // refusing jobs comes first
      {{true, kPrinterStopped, {"media-empty-error"}}, C::OutOfPaper},
      {{true, kPrinterStopped, {"paused"}}, C::PrinterStopped},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(destinationCondition(c.state).condition, c.expected)
        << c.state.acceptingJobs << " " << c.state.printerState;
  }
}

// A paper error decides even while the job is still processing, and it outranks the plain
// cancellation. A pending job gets a verdict only through its printer: stopped gives
// PrinterStopped, idle gives nothing yet.
TEST(JobState, JobsVerdict) {
  struct Case {
    JobState job;
    std::optional<DeviceCondition> expected;  // nothing: not known yet
  };
  const Case cases[] = {
      {{kJobCompleted, {"job-completed-successfully"}, kPrinterIdle}, C::Ok},
      {{kJobAborted, {"aborted-by-system"}, kPrinterIdle}, C::WriteFault},
      {{kJobCanceled, {"job-canceled-at-device", "media-empty-error"}, kPrinterIdle},
       C::OutOfPaper},
      {{kJobProcessing, {"media-needed"}, kPrinterIdle}, C::OutOfPaper},
      {{kJobStopped, {"none"}, kPrinterIdle}, C::PrinterStopped},
      {{kJobPending, {"none"}, kPrinterStopped}, C::PrinterStopped},
      {{kJobPending, {"none"}, kPrinterIdle}, std::nullopt},
      {{kJobProcessing, {"media-empty-warning"}, kPrinterIdle}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DeviceStatus> found = verdict(c.job);
    // This must be an ASSERT: it leaves the test on a mismatch, so c.expected surely holds a value
    // when it is dereferenced below.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.job.state;
    if (found) {
      EXPECT_EQ(found->condition, *c.expected) << c.job.state;
    }
  }
}

}  // namespace
}  // namespace quobex
