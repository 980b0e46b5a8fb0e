#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace quobex {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr double kRequestTimeoutSeconds = 5.0;

// A spooler that has not answered in time is given up, never waited for.
int giveUp(http_t*, void*) { return 0; }

http_t* connectToSpooler() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (http != nullptr) httpSetTimeout(http, kRequestTimeoutSeconds, giveUp, nullptr);
  return http;
}

std::string_view destOption(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Whether the comma-separated state reasons hold the keyword as an error:
// bare or with "-error", not as a mere warning or report.
bool hasReason(std::string_view reasons, std::string_view keyword) {
  std::size_t start = 0;
  while (start < reasons.size()) {
    std::size_t end = reasons.find(',', start);
    if (end == std::string_view::npos) end = reasons.size();
    const std::string_view reason = reasons.substr(start, end - start);
    if (reason.substr(0, keyword.size()) == keyword) {
      const std::string_view suffix = reason.substr(keyword.size());
      if (suffix.empty() || suffix == "-error") return true;
    }
    start = end + 1;
  }
  return false;
}

// What the destination's state says about printing on it now.
DeviceCondition destinationCondition(const cups_dest_t* dest) {
  if (destOption(dest, "printer-is-accepting-jobs") == "false") return DeviceCondition::NoPrinter;
  const std::string_view reasons = destOption(dest, "printer-state-reasons");
  if (hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed")) {
    return DeviceCondition::OutOfPaper;
  }
  if (destOption(dest, "printer-state") == "5") return DeviceCondition::PrinterStopped;
  return DeviceCondition::Ok;
}

// A request the spooler did not take: no answer or no queue is no printer,
// anything else a job it refused.
DeviceStatus spoolerFailure() {
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
      return DeviceCondition::NoPrinter;
    default:
      return DeviceCondition::WriteFault;
  }
}

class CupsPrinterJob final : public PrinterHandle {
 public:
  CupsPrinterJob(http_t* http, cups_dest_t* dest) : http_(http), dest_(dest) {}
  ~CupsPrinterJob() override { close(); }

  DeviceStatus writeByte(std::uint8_t byte) override {
    const std::string_view text = cp437ToUtf8(byte);
    if (cupsWriteRequestData(http_, text.data(), text.size()) != HTTP_STATUS_CONTINUE) {
      return spoolerFailure();
    }
    return {};
  }

  DeviceStatus close() override {
    if (http_ == nullptr) return {};
    const ipp_status_t status = cupsFinishDocument(http_, dest_->name);
    httpClose(http_);
    cupsFreeDests(1, dest_);
    http_ = nullptr;
    dest_ = nullptr;
    if (status > IPP_STATUS_OK_CONFLICTING) return spoolerFailure();
    return {};
  }

 private:
  http_t* http_;
  cups_dest_t* dest_;
};

// Creates the job and starts its one document.
DeviceStatus startJob(http_t* http, const cups_dest_t* dest) {
  const int job = cupsCreateJob(http, dest->name, kPrintJobTitle, 0, nullptr);
  if (job == 0) return spoolerFailure();
  if (cupsStartDocument(http, dest->name, job, kPrintJobTitle, CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    return spoolerFailure();
  }
  return {};
}

}  // namespace

// All three printers are the default destination; each keeps its own
// column in the channel's printer state.
PrinterOpening CupsPrinterPort::open(int) {
  http_t* http = connectToSpooler();
  if (http == nullptr) return {nullptr, DeviceCondition::NoPrinter};
  cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
  DeviceStatus status = DeviceCondition::NoPrinter;
  if (dest != nullptr) status = destinationCondition(dest);
  if (status.ok()) status = startJob(http, dest);
  if (!status.ok()) {
    if (dest != nullptr) cupsFreeDests(1, dest);
    httpClose(http);
    return {nullptr, status};
  }
  return {std::make_unique<CupsPrinterJob>(http, dest), {}};
}

}  // namespace quobex
