// The program's jobs on a queue of the private print spooler, as the tests
// see them through libcups.
#pragma once

#include <cups/cups.h>
#include <poll.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/cups_printer.h"

namespace quobex::testing {

// The jobs titled as the program's on the queue, by number, and their states.
inline std::map<int, ipp_jstate_t> reportJobs(const char* queue) {
  std::map<int, ipp_jstate_t> found;
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) {
    if (std::string_view(jobs[i].title) == kPrintJobTitle) found[jobs[i].id] = jobs[i].state;
  }
  cupsFreeJobs(count, jobs);
  return found;
}

// The number of the program's newest job on the queue, 0 when there is none.
inline int lastReportJob(const char* queue) {
  const std::map<int, ipp_jstate_t> jobs = reportJobs(queue);
  return jobs.empty() ? 0 : jobs.rbegin()->first;
}

// The program's jobs after `last` that still wait for their document: a job
// with its document is printed at once on the queues of the tests (whose
// backend only saves it), one without it waits for as long as the spooler
// lets it.
inline std::vector<int> jobsLeftWaiting(const char* queue, int last) {
  std::vector<int> waiting;
  for (int attempt = 0; attempt < 20; ++attempt) {
    waiting.clear();
    for (const auto& [id, state] : reportJobs(queue)) {
      if (id > last && state < IPP_JSTATE_STOPPED) waiting.push_back(id);
    }
    if (waiting.empty()) break;
    ::poll(nullptr, 0, 100);
  }
  return waiting;
}

inline std::string jobNumbers(const std::vector<int>& jobs) {
  std::string text;
  for (const int job : jobs) text += " " + std::to_string(job);
  return text;
}

}  // namespace quobex::testing
