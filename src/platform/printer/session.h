// One conversation with the print spooler, for one report: a connection of
// its own, IPP requests sent and answered on it, and every wait bounded by
// one deadline and cut short by a signal that ends the program. libcups'
// own request calls are not used: they retry, reconnect and wait on their
// own terms (a second for every answer, thirty seconds for a new
// connection), which no deadline can hold.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/cups_library.h"
#include "platform/system/stop.h"

namespace quobex {

using SpoolerClock = std::chrono::steady_clock;

struct IppDeleter {
  const CupsLibrary* cups;
  void operator()(ipp_t* message) const { cups->ippDelete(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDeleter>;

// How a request ended when it brought no IPP answer.
enum class RequestFailure {
  None,
  NoAnswer,  // no connection, no answer in time, or a signal stopped the wait
  Refused,   // the spooler refused the request itself (HTTP 401, 403)
  Missing,   // no such resource (HTTP 404)
};

class SpoolerSession {
 public:
  SpoolerSession(const CupsLibrary& cups, StopSource& stop, SpoolerClock::time_point deadline);
  ~SpoolerSession();
  SpoolerSession(const SpoolerSession&) = delete;
  SpoolerSession& operator=(const SpoolerSession&) = delete;

  const CupsLibrary& cups() const { return cups_; }
  // Connects to the spooler (again, closing an earlier connection).
  bool connect();
  // Sends the request with the document after it and reads the answer;
  // null when none came (see `failure()`).
  IppMessage send(IppMessage request, std::string_view document = {});
  RequestFailure failure() const { return failure_; }

  IppMessage newRequest(ipp_op_t operation) const;
  // Waits for a while, or less when the deadline or a signal comes first.
  void pause(std::chrono::milliseconds duration) const;
  // Brings the deadline forward (never back).
  void limitTo(SpoolerClock::time_point deadline);
  // Time is left and no signal asks the program to end.
  bool mayWait() const;
  // The signal that ends the program, recorded while talking, or 0.
  int endingSignal() const;

 private:
  static int keepWaiting(http_t* http, void* session);
  int millisecondsLeft() const;
  IppMessage exchange(ipp_t* request, std::string_view document, http_status_t& status);

  const CupsLibrary& cups_;
  StopSource& stop_;
  SpoolerClock::time_point deadline_;
  std::vector<http_addrlist_t> addresses_;  // outlives http_
  http_t* http_ = nullptr;
  RequestFailure failure_ = RequestFailure::None;
};

}  // namespace quobex
