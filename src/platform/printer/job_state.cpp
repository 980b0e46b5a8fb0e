/*
 * Turns state numbers and reason keywords into one device condition. Both destinationCondition and
 * verdict test from the most telling sign to the least, so the order of their tests decides which
 * condition is reported.
 */
#include "platform/printer/job_state.h"

#include <string_view>

namespace quobex {

bool hasReason(const std::vector<std::string>& reasons, std::string_view keyword) {
  for (const std::string& reason : reasons) {
    const std::string_view text(reason);
    // substr stops at the end of a shorter text, so the second substr is reached only when the
    // text is long enough.
    if (text.substr(0, keyword.size()) != keyword) continue;
    const std::string_view suffix = text.substr(keyword.size());
    if (suffix.empty() || suffix == "-error") return true;
  }
  return false;
}

bool outOfPaper(const std::vector<std::string>& reasons) {
  return hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed");
}

DeviceStatus destinationCondition(const DestinationState& destination) {
  if (!destination.acceptingJobs) return DeviceCondition::NoPrinter;
  // Before the stopped test, so a printer that stopped for lack of paper is reported as out of
  // paper.
  if (outOfPaper(destination.reasons)) return DeviceCondition::OutOfPaper;
  if (destination.printerState == kPrinterStopped) return DeviceCondition::PrinterStopped;
  return {};
}

std::optional<DeviceStatus> verdict(const JobState& job) {
  // Completion wins over any reasons still listed, even a lack of paper.
  if (job.state == kJobCompleted) return DeviceStatus{};
  if (job.state == kJobCanceled || job.state == kJobAborted) {
    return (outOfPaper(job.reasons) ? DeviceCondition::OutOfPaper : DeviceCondition::WriteFault);
  }
  if (outOfPaper(job.reasons)) return DeviceCondition::OutOfPaper;
  if (job.state == kJobStopped || job.printerState == kPrinterStopped) {
    return DeviceCondition::PrinterStopped;
  }
  // The job is still under way without a fault; an empty DeviceStatus would mean that it is done.
  return std::nullopt;
}

}  // namespace quobex
