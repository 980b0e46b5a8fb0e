#include "platform/printer/cups_printer.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "platform/printer/session.h"
#include "platform/system/cp437.h"
#include "platform/system/system_calls.h"

namespace quobex {

namespace {

constexpr std::chrono::milliseconds kJobStateInterval{100};

constexpr int kPrinterStopped = 5;  // printer-state
constexpr int kJobStopped = 6;      // job-state values
constexpr int kJobCanceled = 7;
constexpr int kJobAborted = 8;
constexpr int kJobCompleted = 9;

// A signal that ended a wait ends the program, through its end sequence.
void endOnSignal(const SpoolerSession& session) {
  if (const int signal = session.endingSignal(); signal != 0) stopOnSignal(signal);
}

// --- Reading answers ---------------------------------------------------------

std::string_view stringOf(const SpoolerSession& session, ipp_t* message, const char* name,
                          ipp_tag_t tag, int index = 0) {
  ipp_attribute_t* attribute = session.cups().ippFindAttribute(message, name, tag);
  if (attribute == nullptr) return {};
  const char* value = session.cups().ippGetString(attribute, index, nullptr);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

int integerOf(const SpoolerSession& session, ipp_t* message, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = session.cups().ippFindAttribute(message, name, tag);
  return attribute == nullptr ? 0 : session.cups().ippGetInteger(attribute, 0);
}

std::vector<std::string> keywordsOf(const SpoolerSession& session, ipp_t* message,
                                    const char* name) {
  std::vector<std::string> keywords;
  ipp_attribute_t* attribute = session.cups().ippFindAttribute(message, name, IPP_TAG_KEYWORD);
  const int count = attribute == nullptr ? 0 : session.cups().ippGetCount(attribute);
  for (int i = 0; i < count; ++i) {
    if (const char* value = session.cups().ippGetString(attribute, i, nullptr)) {
      keywords.emplace_back(value);
    }
  }
  return keywords;
}

// Whether the state reasons hold the keyword as an error: bare or with
// "-error", not as a mere warning or report.
bool hasReason(const std::vector<std::string>& reasons, std::string_view keyword) {
  for (const std::string& reason : reasons) {
    const std::string_view text(reason);
    if (text.substr(0, keyword.size()) != keyword) continue;
    const std::string_view suffix = text.substr(keyword.size());
    if (suffix.empty() || suffix == "-error") return true;
  }
  return false;
}

bool outOfPaper(const std::vector<std::string>& reasons) {
  return hasReason(reasons, "media-empty") || hasReason(reasons, "media-needed");
}

bool answeredOk(const SpoolerSession& session, ipp_t* response) {
  return session.cups().ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
}

// A request the spooler answered with an error: no queue or no service is
// no printer, anything else a job it refused.
DeviceStatus refusal(const SpoolerSession& session, ipp_t* response) {
  switch (session.cups().ippGetStatusCode(response)) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
      return DeviceCondition::NoPrinter;
    default:
      return DeviceCondition::WriteFault;
  }
}

// A request that brought no answer: a refused request is a refused job,
// anything else no printer.
DeviceStatus unanswered(const SpoolerSession& session) {
  return (session.failure() == RequestFailure::Refused ? DeviceCondition::WriteFault
                                                       : DeviceCondition::NoPrinter);
}

// --- Requests ---------------------------------------------------------------

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

IppMessage destinationRequest(const SpoolerSession& session, ipp_op_t operation,
                              const std::string& destination) {
  IppMessage request = session.newRequest(operation);
  const std::string uri = "ipp://localhost/printers/" + percentEncoded(destination);
  session.cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                              uri.c_str());
  return request;
}

IppMessage jobRequest(const SpoolerSession& session, ipp_op_t operation,
                      const std::string& destination, int job) {
  IppMessage request = destinationRequest(session, operation, destination);
  session.cups().ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  return request;
}

void askFor(const SpoolerSession& session, ipp_t* request,
            std::initializer_list<const char*> attributes) {
  const std::vector<const char*> names(attributes);
  session.cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                               static_cast<int>(names.size()), nullptr, names.data());
}

// --- The destination ----------------------------------------------------------

// The "Default" line of an lpoptions file, when it has one.
std::string lpoptionsDefault(const std::string& path) {
  std::string content;
  const int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  for (ssize_t n; (n = sys::read(fd, buffer, sizeof buffer)) > 0;) {
    content.append(buffer, static_cast<std::size_t>(n));
  }
  sys::close(fd);
  std::string found;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string_view line(content.data() + start, end - start);
    constexpr std::string_view kKeyword = "default ";
    if (line.size() > kKeyword.size()) {
      std::string head(line.substr(0, kKeyword.size()));
      for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (head == kKeyword) {
        const std::string_view rest = line.substr(kKeyword.size());
        found = std::string(rest.substr(0, rest.find_first_of(" \t\r")));
      }
    }
    start = end + 1;
  }
  return found;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The user's own default, as libcups finds it: LPDEST, PRINTER (but not
// "lp"), then the default set with lpoptions, the user's file before the
// system's. A "/instance" part names options only.
std::string userDefaultDestination() {
  std::string name = environment("LPDEST");
  if (name.empty()) name = environment("PRINTER");
  if (name == "lp" && environment("LPDEST").empty()) name.clear();
  if (name.empty() && !environment("HOME").empty()) {
    name = lpoptionsDefault(environment("HOME") + "/.cups/lpoptions");
  }
  if (name.empty()) {
    const std::string root = environment("CUPS_SERVERROOT");
    name = lpoptionsDefault((root.empty() ? std::string("/etc/cups") : root) + "/lpoptions");
  }
  return name.substr(0, name.find('/'));
}

// The user's default destination, else the spooler's.
std::optional<std::string> defaultDestination(SpoolerSession& session, DeviceStatus& status) {
  if (std::string name = userDefaultDestination(); !name.empty()) return name;
  IppMessage request = session.newRequest(IPP_OP_CUPS_GET_DEFAULT);
  askFor(session, request.get(), {"printer-name"});
  const IppMessage response = session.send(std::move(request));
  if (!response) {
    status = unanswered(session);
    return std::nullopt;
  }
  const std::string_view name = stringOf(session, response.get(), "printer-name", IPP_TAG_NAME);
  if (!answeredOk(session, response.get()) || name.empty()) {
    status = DeviceCondition::NoPrinter;
    return std::nullopt;
  }
  return std::string(name);
}

// What the destination's state says about printing on it now.
DeviceStatus destinationCondition(SpoolerSession& session, const std::string& destination) {
  IppMessage request = destinationRequest(session, IPP_OP_GET_PRINTER_ATTRIBUTES, destination);
  askFor(session, request.get(),
         {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"});
  const IppMessage response = session.send(std::move(request));
  if (!response) return unanswered(session);
  if (!answeredOk(session, response.get())) return DeviceCondition::NoPrinter;
  ipp_attribute_t* accepting =
      session.cups().ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting != nullptr && !session.cups().ippGetBoolean(accepting, 0)) {
    return DeviceCondition::NoPrinter;
  }
  if (outOfPaper(keywordsOf(session, response.get(), "printer-state-reasons"))) {
    return DeviceCondition::OutOfPaper;
  }
  if (integerOf(session, response.get(), "printer-state", IPP_TAG_ENUM) == kPrinterStopped) {
    return DeviceCondition::PrinterStopped;
  }
  return {};
}

// Creates the job; its number, or 0 with the reason in `status`.
int createJob(SpoolerSession& session, const std::string& destination, DeviceStatus& status) {
  IppMessage request = destinationRequest(session, IPP_OP_CREATE_JOB, destination);
  session.cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                              kPrintJobTitle);
  const IppMessage response = session.send(std::move(request));
  if (!response) {
    status = unanswered(session);
    return 0;
  }
  if (!answeredOk(session, response.get())) {
    status = refusal(session, response.get());
    return 0;
  }
  const int job = integerOf(session, response.get(), "job-id", IPP_TAG_INTEGER);
  if (job == 0) status = DeviceCondition::WriteFault;
  return job;
}

// --- The job -------------------------------------------------------------------

struct JobState {
  int state = 0;
  std::vector<std::string> reasons;  // the job's and the printer's
  int printerState = 0;
};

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

// What the job's state says: done (ok), a fault, or nothing yet (nullopt).
std::optional<DeviceStatus> verdict(const JobState& job) {
  if (job.state == kJobCompleted) return DeviceStatus{};
  if (job.state == kJobCanceled || job.state == kJobAborted) {
    return (outOfPaper(job.reasons) ? DeviceCondition::OutOfPaper : DeviceCondition::WriteFault);
  }
  if (outOfPaper(job.reasons)) return DeviceCondition::OutOfPaper;
  if (job.state == kJobStopped || job.printerState == kPrinterStopped) {
    return DeviceCondition::PrinterStopped;
  }
  return std::nullopt;
}

// Follows a job the spooler confirmed until it is done or fails, for at most
// kJobFollowBound. A job still pending or printing then, or one the spooler
// no longer tells about, has gone well as far as anyone can tell.
DeviceStatus followJob(SpoolerSession& session, const std::string& destination, int job) {
  session.limitTo(SpoolerClock::now() + kJobFollowBound);
  for (;;) {
    const std::optional<JobState> state = queryJob(session, destination, job);
    endOnSignal(session);
    if (!state) return {};
    if (const std::optional<DeviceStatus> found = verdict(*state)) return *found;
    if (!session.mayWait()) return {};
    session.pause(kJobStateInterval);
    endOnSignal(session);
    if (!session.mayWait()) return {};
  }
}

// A job that will not be printed is cancelled, if the spooler still answers
// in the time left.
void cancelJob(SpoolerSession& session, const std::string& destination, int job) {
  if (!session.mayWait() || !session.connect()) return;
  session.send(jobRequest(session, IPP_OP_CANCEL_JOB, destination, job));
}

class CupsPrinterJob final : public PrinterHandle {
 public:
  CupsPrinterJob(std::unique_ptr<SpoolerSession> session, std::string destination, int job)
      : session_(std::move(session)), destination_(std::move(destination)), job_(job) {}
  ~CupsPrinterJob() override { abandon(); }

  // The document is sent whole when the channel closes: the spooler prints
  // nothing before it has all of it, and a request that must be sent again
  // (to say who asks) can be.
  DeviceStatus writeByte(std::uint8_t byte) override {
    document_ += cp437ToUtf8(byte);
    return {};
  }

  DeviceStatus close() override {
    if (!session_) return {};
    const std::unique_ptr<SpoolerSession> session = std::move(session_);
    // The end of the program is already under way: nothing more is sent.
    if (session->endingSignal() != 0) return {};
    const DeviceStatus sent = sendDocument(*session);
    endOnSignal(*session);
    if (!sent.ok()) {
      cancelJob(*session, destination_, job_);
      return sent;
    }
    return followJob(*session, destination_, job_);
  }

 private:
  // Success is the spooler's answer that it has the whole document of this
  // job; anything less leaves a job without its document, a fault.
  DeviceStatus sendDocument(SpoolerSession& session) {
    IppMessage request = jobRequest(session, IPP_OP_SEND_DOCUMENT, destination_, job_);
    session.cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE,
                                "document-format", nullptr, CUPS_FORMAT_TEXT);
    session.cups().ippAddBoolean(request.get(), IPP_TAG_OPERATION, "last-document", 1);
    const IppMessage response = session.send(std::move(request), document_);
    if (!response || !answeredOk(session, response.get()) ||
        integerOf(session, response.get(), "job-id", IPP_TAG_INTEGER) != job_) {
      return DeviceCondition::WriteFault;
    }
    return {};
  }

  // A job given up before its document went is cancelled quietly.
  void abandon() noexcept {
    if (!session_) return;
    const std::unique_ptr<SpoolerSession> session = std::move(session_);
    cancelJob(*session, destination_, job_);
  }

  std::unique_ptr<SpoolerSession> session_;
  std::string destination_;
  int job_;
  std::string document_;
};

// Asks the spooler for a new job on the default destination.
PrinterOpening openJob(const CupsLibrary& cups, StopSource& stop) {
  auto session = std::make_unique<SpoolerSession>(cups, stop, SpoolerClock::now() + kSpoolerBound);
  DeviceStatus status = DeviceCondition::NoPrinter;
  if (!session->connect()) {
    endOnSignal(*session);
    return {nullptr, status};
  }
  const std::optional<std::string> destination = defaultDestination(*session, status);
  endOnSignal(*session);
  if (!destination) return {nullptr, status};
  status = destinationCondition(*session, *destination);
  endOnSignal(*session);
  if (!status.ok()) return {nullptr, status};
  const int job = createJob(*session, *destination, status);
  endOnSignal(*session);
  if (job == 0) return {nullptr, status};
  return {std::make_unique<CupsPrinterJob>(std::move(session), *destination, job), {}};
}

}  // namespace

// All three printers are the default destination; each keeps its own
// column in the channel's printer state. Without libcups there is no printer.
PrinterOpening CupsPrinterPort::open(int) {
  if (!cups_) cups_ = loadCupsLibrary();
  if (!cups_) return {nullptr, DeviceCondition::NoPrinter};
  return openJob(*cups_, stop_);
}

}  // namespace quobex
