// What the spooler's states say about printing: the destination's before a
// job, the job's once the spooler has it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/channel_device.h"

namespace quobex {

inline constexpr int kPrinterStopped = 5;  // printer-state
inline constexpr int kJobStopped = 6;      // job-state values
inline constexpr int kJobCanceled = 7;
inline constexpr int kJobAborted = 8;
inline constexpr int kJobCompleted = 9;

struct DestinationState {
  bool acceptingJobs = true;
  int printerState = 0;
  std::vector<std::string> reasons;  // printer-state-reasons
};

struct JobState {
  int state = 0;
  std::vector<std::string> reasons;  // the job's and the printer's
  int printerState = 0;
};

// Whether the state reasons hold the keyword as an error: bare or with
// "-error", not as a mere warning or report.
bool hasReason(const std::vector<std::string>& reasons, std::string_view keyword);
bool outOfPaper(const std::vector<std::string>& reasons);

// What the destination's state says about printing on it now.
DeviceStatus destinationCondition(const DestinationState& destination);
// What the job's state says: done (ok), a fault, or nothing yet (nullopt).
std::optional<DeviceStatus> verdict(const JobState& job);

}  // namespace quobex
