#include "platform/printer/session.h"

#include <algorithm>

#include "platform/printer/address.h"

namespace quobex {

namespace {

// How often a wait looks at the deadline and for a signal.
constexpr double kWaitSliceSeconds = 0.05;
constexpr const char* kResource = "/";

}  // namespace

SpoolerSession::SpoolerSession(const CupsLibrary& cups, StopSource& stop,
                               SpoolerClock::time_point deadline)
    : cups_(cups), stop_(stop), deadline_(deadline) {}

SpoolerSession::~SpoolerSession() {
  if (http_ != nullptr) cups_.httpClose(http_);
}

int SpoolerSession::keepWaiting(http_t*, void* session) {
  return static_cast<const SpoolerSession*>(session)->mayWait() ? 1 : 0;
}

int SpoolerSession::endingSignal() const { return stop_.take(); }

bool SpoolerSession::mayWait() const {
  return endingSignal() == 0 && SpoolerClock::now() < deadline_;
}

int SpoolerSession::millisecondsLeft() const {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - SpoolerClock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void SpoolerSession::limitTo(SpoolerClock::time_point deadline) {
  deadline_ = std::min(deadline_, deadline);
}

bool SpoolerSession::connect() {
  if (http_ != nullptr) cups_.httpClose(http_);
  http_ = nullptr;
  // No time left is no connection (a timeout of 0 would not even try).
  if (millisecondsLeft() == 0 || endingSignal() != 0) return false;
  const char* server = cups_.cupsServer();
  const SpoolerLookup lookup = lookUpSpooler(
      server, cups_.ippPort(), [this] { return mayWait(); }, addresses_);
  const int left = millisecondsLeft();
  if (lookup == SpoolerLookup::NoAnswer || left == 0) return false;
  http_addrlist_t* addresses = lookup == SpoolerLookup::Found ? addresses_.data() : nullptr;
  http_ = cups_.httpConnect2(server, cups_.ippPort(), addresses, AF_UNSPEC, cups_.cupsEncryption(),
                             1, left, stop_.cancelFlag());
  if (http_ == nullptr) return false;
  cups_.httpSetTimeout(http_, kWaitSliceSeconds, keepWaiting, this);
  return true;
}

IppMessage SpoolerSession::newRequest(ipp_op_t operation) const {
  IppMessage request(cups_.ippNewRequest(operation), IppDeleter{&cups_});
  cups_.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                     nullptr, cups_.cupsUser());
  return request;
}

// One HTTP POST of the request and the document, and its IPP answer.
IppMessage SpoolerSession::exchange(ipp_t* request, std::string_view document,
                                    http_status_t& status) {
  status = HTTP_STATUS_ERROR;
  if (http_ == nullptr || !mayWait()) return IppMessage(nullptr, IppDeleter{&cups_});
  cups_.httpClearFields(http_);
  cups_.httpSetField(http_, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  // Who asks, once the spooler wanted to know (see `send`).
  if (const char* authorization = cups_.httpGetAuthString(http_)) {
    cups_.httpSetField(http_, HTTP_FIELD_AUTHORIZATION, authorization);
  }
  cups_.httpSetLength(http_, cups_.ippLength(request) + document.size());
  if (cups_.httpPost(http_, kResource) != 0) return IppMessage(nullptr, IppDeleter{&cups_});
  cups_.ippSetState(request, IPP_STATE_IDLE);
  for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
    state = cups_.ippWrite(http_, request);
    if (state == IPP_STATE_ERROR) return IppMessage(nullptr, IppDeleter{&cups_});
  }
  if (!document.empty() && cups_.httpWrite2(http_, document.data(), document.size()) < 0) {
    return IppMessage(nullptr, IppDeleter{&cups_});
  }
  do {
    if (cups_.httpGetState(http_) == HTTP_STATE_WAITING) break;
    status = cups_.httpUpdate(http_);
  } while (status == HTTP_STATUS_CONTINUE && mayWait());
  if (status != HTTP_STATUS_OK) {
    if (status != HTTP_STATUS_ERROR) cups_.httpFlush(http_);
    return IppMessage(nullptr, IppDeleter{&cups_});
  }
  IppMessage response(cups_.ippNew(), IppDeleter{&cups_});
  for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
    state = cups_.ippRead(http_, response.get());
    if (state == IPP_STATE_ERROR) {
      status = HTTP_STATUS_ERROR;
      return IppMessage(nullptr, IppDeleter{&cups_});
    }
  }
  return response;
}

IppMessage SpoolerSession::send(IppMessage request, std::string_view document) {
  failure_ = RequestFailure::None;
  http_status_t status = HTTP_STATUS_ERROR;
  IppMessage response = exchange(request.get(), document, status);
  // A spooler that wants to know who asks is told, once, as libcups would
  // (the peer's credentials on a local socket); no password is ever asked.
  if (status == HTTP_STATUS_UNAUTHORIZED &&
      cups_.cupsDoAuthentication(http_, "POST", kResource) == 0 && millisecondsLeft() > 0 &&
      cups_.httpReconnect2(http_, millisecondsLeft(), stop_.cancelFlag()) == 0) {
    response = exchange(request.get(), document, status);
  }
  if (response) return response;
  switch (status) {
    case HTTP_STATUS_UNAUTHORIZED:
    case HTTP_STATUS_FORBIDDEN:
      failure_ = RequestFailure::Refused;
      break;
    case HTTP_STATUS_NOT_FOUND:
      failure_ = RequestFailure::Missing;
      break;
    default:
      failure_ = RequestFailure::NoAnswer;
      break;
  }
  return response;
}

void SpoolerSession::pause(std::chrono::milliseconds duration) const {
  const int milliseconds = std::min(static_cast<int>(duration.count()), millisecondsLeft());
  if (milliseconds > 0) pauseFor(std::chrono::milliseconds(milliseconds), stop_);
}

}  // namespace quobex
