#include "platform/printer/cups_printer.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printer/destination.h"
#include "platform/printer/ipp_requests.h"
#include "platform/printer/job_state.h"
#include "platform/printer/session.h"
#include "platform/system/cp437.h"

namespace quobex {

namespace {

constexpr std::chrono::milliseconds kJobStateInterval{100};

// A request that brought no answer: a refused request is a refused job,
// anything else no printer.
DeviceStatus unanswered(const SpoolerSession& session) {
  return (session.failure() == RequestFailure::Refused ? DeviceCondition::WriteFault
                                                       : DeviceCondition::NoPrinter);
}

// What the destination's state says about printing on it now.
DeviceStatus askDestination(SpoolerSession& session, const std::string& destination) {
  IppMessage request = destinationRequest(session, IPP_OP_GET_PRINTER_ATTRIBUTES, destination);
  askFor(session, request.get(),
         {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"});
  const IppMessage response = session.send(std::move(request));
  if (!response) return unanswered(session);
  if (!answeredOk(session, response.get())) return DeviceCondition::NoPrinter;
  DestinationState state;
  ipp_attribute_t* accepting =
      session.cups().ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  state.acceptingJobs = accepting == nullptr || session.cups().ippGetBoolean(accepting, 0);
  state.reasons = keywordsOf(session, response.get(), "printer-state-reasons");
  state.printerState = integerOf(session, response.get(), "printer-state", IPP_TAG_ENUM);
  return destinationCondition(state);
}

// Sends the job with its whole document: its number once the spooler
// confirmed it, else 0 with the reason in `status`. Without the answer it
// is a fault: the job may or may not have been made, with all its document.
int printJob(SpoolerSession& session, const std::string& destination, std::string_view document,
             DeviceStatus& status) {
  IppMessage request = destinationRequest(session, IPP_OP_PRINT_JOB, destination);
  session.cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                              kPrintJobTitle);
  session.cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format",
                              nullptr, CUPS_FORMAT_TEXT);
  const IppMessage response = session.send(std::move(request), document);
  status = DeviceCondition::WriteFault;
  if (!response) return 0;
  if (!answeredOk(session, response.get())) {
    status = refusal(session, response.get());
    return 0;
  }
  const int job = integerOf(session, response.get(), "job-id", IPP_TAG_INTEGER);
  if (job != 0) status = {};
  return job;
}

// The job's state and its printer's; nothing when the spooler does not say.
std::optional<JobState> queryJob(SpoolerSession& session, const std::string& destination, int job) {
  IppMessage jobQuestion = jobRequest(session, IPP_OP_GET_JOB_ATTRIBUTES, destination, job);
  askFor(session, jobQuestion.get(), {"job-state", "job-state-reasons"});
  const IppMessage jobAnswer = session.send(std::move(jobQuestion));
  if (!jobAnswer || !answeredOk(session, jobAnswer.get())) return std::nullopt;
  IppMessage printerQuestion =
      destinationRequest(session, IPP_OP_GET_PRINTER_ATTRIBUTES, destination);
  askFor(session, printerQuestion.get(), {"printer-state", "printer-state-reasons"});
  const IppMessage printerAnswer = session.send(std::move(printerQuestion));
  if (!printerAnswer || !answeredOk(session, printerAnswer.get())) return std::nullopt;
  JobState state;
  state.state = integerOf(session, jobAnswer.get(), "job-state", IPP_TAG_ENUM);
  state.reasons = keywordsOf(session, jobAnswer.get(), "job-state-reasons");
  for (std::string& reason : keywordsOf(session, printerAnswer.get(), "printer-state-reasons")) {
    state.reasons.push_back(std::move(reason));
  }
  state.printerState = integerOf(session, printerAnswer.get(), "printer-state", IPP_TAG_ENUM);
  return state;
}

// Follows a job the spooler confirmed until it is done or fails, for at most
// kJobFollowBound. A job still pending or printing then, or one the spooler
// no longer tells about, has gone well as far as anyone can tell.
DeviceStatus followJob(SpoolerSession& session, const std::string& destination, int job) {
  session.limitTo(WaitClock::now() + kJobFollowBound);
  for (;;) {
    const std::optional<JobState> state = queryJob(session, destination, job);
    if (!state) return {};
    if (const std::optional<DeviceStatus> found = verdict(*state)) return *found;
    if (!session.timeLeft()) return {};
    session.pause(kJobStateInterval);
    if (!session.timeLeft()) return {};
  }
}

class CupsPrinterJob final : public PrinterHandle {
 public:
  CupsPrinterJob(std::unique_ptr<SpoolerSession> session, std::string destination, StopSource& stop)
      : session_(std::move(session)), destination_(std::move(destination)), stop_(stop) {}

  // The document is sent whole when the channel closes: the spooler prints
  // nothing before it has all of it, and a request that must be sent again
  // (to say who asks) can be.
  DeviceStatus writeByte(std::uint8_t byte) override {
    document_ += cp437ToUtf8(byte);
    return {};
  }

  // Sends the job and follows it. Once the program's end is under way (a
  // stop was taken) nothing is sent and no job is made.
  DeviceStatus close() override {
    if (!session_) return {};
    const std::unique_ptr<SpoolerSession> session = std::move(session_);
    if (stop_.stopSignal() != 0) return DeviceCondition::WriteFault;
    DeviceStatus status;
    const int job = printJob(*session, destination_, document_, status);
    if (job == 0) return status;
    return followJob(*session, destination_, job);
  }

 private:
  std::unique_ptr<SpoolerSession> session_;
  std::string destination_;
  StopSource& stop_;
  std::string document_;
};

}  // namespace

// All three printers are the one destination; each keeps its own column in
// the channel's printer state. Without libcups there is no printer.
PrinterOpening CupsPrinterPort::open(int) {
  const CupsLibrary* cups = cups_.get();
  if (cups == nullptr) return {nullptr, DeviceCondition::NoPrinter};
  auto session = std::make_unique<SpoolerSession>(*cups, stop_, WaitClock::now() + kSpoolerBound);
  if (!session->connect()) return {nullptr, DeviceCondition::NoPrinter};
  DeviceStatus status = DeviceCondition::NoPrinter;
  std::optional<std::string> destination = destination_;
  if (destination->empty()) destination = defaultDestination(*session, status);
  if (!destination) return {nullptr, status};
  status = askDestination(*session, *destination);
  if (!status.ok()) return {nullptr, status};
  return {std::make_unique<CupsPrinterJob>(std::move(session), *destination, stop_), {}};
}

}  // namespace quobex
