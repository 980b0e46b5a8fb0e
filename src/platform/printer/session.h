// One conversation with the print spooler, for one report: a connection of
// its own, IPP requests sent and answered on it, every wait bounded by one
// deadline, and a stop that ends the program ending any of them at once.
// The HTTP is the program's own, libcups only encodes and decodes the IPP:
// its own request calls retry, reconnect and wait on their own terms (a
// second for every answer, thirty seconds for a new connection), which no
// deadline can hold.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/connection.h"
#include "platform/printer/cups_library.h"
#include "platform/system/stop.h"

namespace quobex {

struct IppDeleter {
  const CupsLibrary* cups;
  void operator()(ipp_t* message) const { cups->ippDelete(message); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDeleter>;

// How a request ended when it brought no IPP answer.
enum class RequestFailure {
  None,
  NoAnswer,  // no connection, or no whole answer in time
  Refused,   // the spooler refused the request itself (HTTP 401, 403)
  Missing,   // no such resource (HTTP 404)
};

class SpoolerSession {
 public:
  SpoolerSession(const CupsLibrary& cups, StopSource& stop, Deadline deadline);

  const CupsLibrary& cups() const { return cups_; }
  // Connects to the spooler that libcups' settings name.
  bool connect();
  // Sends the request with the document after it and reads the answer;
  // null when none came (see `failure()`). Connects again when the spooler
  // closed the connection after its last answer.
  IppMessage send(IppMessage request, std::string_view document = {});
  RequestFailure failure() const { return failure_; }

  IppMessage newRequest(ipp_op_t operation) const;
  // Waits for a while, or less when the deadline comes first.
  void pause(std::chrono::milliseconds duration);
  // Brings the deadline forward (never back).
  void limitTo(Deadline deadline);
  bool timeLeft() const { return WaitClock::now() < deadline_; }

 private:
  bool reconnect();
  std::optional<HttpAnswer> post(const std::string& body);
  // Whether the spooler, asking who sends, takes the peer's credentials.
  bool mayTellWhoAsks(const HttpAnswer& answer) const;

  const CupsLibrary& cups_;
  StopSource& stop_;
  Deadline deadline_;
  SpoolerConnection connection_;
  std::string localSocket_;                // the spooler's local socket, or empty
  std::vector<SpoolerAddress> addresses_;  // else its network addresses
  std::string host_;                       // as the requests name it
  std::string authorization_;              // once the spooler asked who sends
  RequestFailure failure_ = RequestFailure::None;
};

}  // namespace quobex
