/*
 * Carries IPP requests over HTTP on one connection. connect comes first, because it sets the
 * socket or addresses and the host name that reconnect and post rely on. send then encodes the
 * message, adds the document, posts both and decodes the answer, leaving the reason for a null
 * result in failure_. The deadline and the authorization are shared by all later requests of the
 * session.
 */
#include "platform/printer/session.h"

#include <algorithm>
#include <cstring>

#include "console/failure.h"
#include "platform/printer/http_message.h"

namespace quobex {

namespace {

constexpr int kHttpsPort = 443;

// Called by ippWriteIO with the string that encoded collects into; returning the full count tells
// it that everything was written.
ssize_t appendTo(void* bytes, ipp_uchar_t* buffer, size_t count) {
  static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(buffer), count);
  return static_cast<ssize_t>(count);
}

// Called by ippReadIO with the view that decoded owns. The view shrinks with each read, and once
// it is used up the count is 0, which ends the reading of a cut-off message with an error.
ssize_t takeFrom(void* bytes, ipp_uchar_t* buffer, size_t count) {
  auto& rest = *static_cast<std::string_view*>(bytes);
  const std::size_t taken = std::min(count, rest.size());
  std::memcpy(buffer, rest.data(), taken);
  rest.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

// The request in IPP's encoding; empty when libcups could not encode it.
std::string encoded(const CupsLibrary& cups, ipp_t* request) {
  std::string bytes;
  // ippWriteIO goes on from the state kept in the message, so idle makes it begin at the header.
  cups.ippSetState(request, IPP_STATE_IDLE);
  for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
    state = cups.ippWriteIO(&bytes, appendTo, 1, nullptr, request);
    if (state == IPP_STATE_ERROR) return {};
  }
  return bytes;
}

// The answer's IPP message; null when the body holds no whole one.
IppMessage decoded(const CupsLibrary& cups, std::string_view body) {
  IppMessage message(cups.ippNew(), IppDeleter{&cups});
  for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
    state = cups.ippReadIO(&body, takeFrom, 1, nullptr, message.get());
    if (state == IPP_STATE_ERROR) return IppMessage(nullptr, IppDeleter{&cups});
  }
  return message;
}

RequestFailure failureOf(int httpStatus) {
  switch (httpStatus) {
    case 401:
    case 403:
      return RequestFailure::Refused;
    case 404:
      return RequestFailure::Missing;
    default:
      return RequestFailure::NoAnswer;
  }
}

// Looks for the scheme anywhere in the joined challenges. Only the challenges are lowered, so
// `scheme` must be given in lower case.
bool holdsScheme(std::string_view challenges, std::string_view scheme) {
  std::string lowered(challenges);
  for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lowered.find(scheme) != std::string::npos;
}

}  // namespace

// Opens nothing yet. The library and the stop source are kept by reference and must outlive the
// session.
SpoolerSession::SpoolerSession(const CupsLibrary& cups, StopSource& stop, Deadline deadline)
    : cups_(cups), stop_(stop), deadline_(deadline), connection_(stop) {}

bool SpoolerSession::connect() {
  const char* server = cups_.cupsServer();
  if (server == nullptr || *server == '\0') return false;
  if (server[0] == '/') {
    localSocket_ = server;
    host_ = "localhost";
    return reconnect();
  }
  // The program speaks no TLS: where the settings ask for encryption, the
  // report is not sent over the network without it.
  const int port = cups_.ippPort();
  const http_encryption_t encryption = cups_.cupsEncryption();
  if (port == kHttpsPort || encryption == HTTP_ENCRYPTION_ALWAYS ||
      encryption == HTTP_ENCRYPTION_REQUIRED) {
    return false;
  }
  std::string host(server);
  // The lookup takes an IPv6 address bare, while the Host field needs the brackets again: "[::1]"
  // is looked up as "::1" and, with port 631, named "[::1]:631".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  addresses_ = lookUpSpooler(host.c_str(), port, stop_, deadline_);
  host_ =
      (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" + std::to_string(port);
  return !addresses_.empty() && reconnect();
}

// Uses the socket or the addresses that connect found, without a new lookup.
bool SpoolerSession::reconnect() {
  if (!timeLeft()) return false;
  if (!localSocket_.empty()) return connection_.openLocal(localSocket_);
  return connection_.openTo(addresses_, deadline_);
}

std::optional<HttpAnswer> SpoolerSession::post(const std::string& body) {
  if (!connection_.isOpen() && !reconnect()) return std::nullopt;
  // An exchange that brings no answer is not tried again here.
  return connection_.exchange(httpPost(host_, authorization_, body), deadline_);
}

// The test for an empty authorization_ limits this to one try: a second 401 goes on to failureOf
// and counts as Refused.
bool SpoolerSession::mayTellWhoAsks(const HttpAnswer& answer) const {
  return !localSocket_.empty() && authorization_.empty() &&
         holdsScheme(answer.authenticate, "peercred");
}

IppMessage SpoolerSession::newRequest(ipp_op_t operation) const {
  IppMessage request(cups_.ippNewRequest(operation), IppDeleter{&cups_});
  cups_.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                     nullptr, cups_.cupsUser());
  return request;
}

IppMessage SpoolerSession::send(IppMessage request, std::string_view document) {
  // Set first, so that the early returns for a failed encoding or a missing answer already have
  // their reason.
  failure_ = RequestFailure::NoAnswer;
  std::string body = encoded(cups_, request.get());
  if (body.empty()) return IppMessage(nullptr, IppDeleter{&cups_});
  // The document follows the IPP message directly, and the Content-Length covers both.
  body.append(document);
  std::optional<HttpAnswer> answer = post(body);
  // A spooler that wants to know who asks is told, once, by the credentials
  // its local socket sees; no password is ever given.
  if (answer && answer->status == 401 && mayTellWhoAsks(*answer)) {
    // Kept for the session, so later requests carry it from the start.
    authorization_ = std::string("PeerCred ") + cups_.cupsUser();
    answer = post(body);
  }
  if (!answer) return IppMessage(nullptr, IppDeleter{&cups_});
  if (answer->status != 200) {
    failure_ = failureOf(answer->status);
    return IppMessage(nullptr, IppDeleter{&cups_});
  }
  // An IPP error still comes back as a message, with the failure None; callers check it with
  // answeredOk. A body that cannot be decoded leaves NoAnswer.
  IppMessage response = decoded(cups_, answer->body);
  if (response) failure_ = RequestFailure::None;
  return response;
}

void SpoolerSession::pause(std::chrono::milliseconds duration) {
  // With 200 ms left, a pause of 500 ms ends after 200.
  const WaitResult wait = waitFor(-1, 0, stop_, std::min(deadline_, WaitClock::now() + duration));
  if (wait.stopped()) stopOnSignal(wait.signal);
}

void SpoolerSession::limitTo(Deadline deadline) { deadline_ = std::min(deadline_, deadline); }

}  // namespace quobex
