// The report on a real printer through a private CUPS spooler (started by
// start-spooler.sh): the job carries exactly the report, a PDF printer
// makes a PDF of it, and the spooler's faults become their failures.
#include <cups/cups.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "calc/report.h"
#include "platform/devices.h"
#include "platform/printer/cups_printer.h"
#include "platform/system/system_calls.h"
#include "support/channel_fakes.h"
#include "support/expected_report.h"
#include "support/file_bytes.h"
#include "support/spooler_jobs.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;

// Waits up to 30 seconds for a file in the directory that the test finds.
std::optional<fs::path> waitForFile(const fs::path& directory,
                                    const std::function<bool(const fs::path&)>& wanted) {
  for (int i = 0; i < 300; ++i) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
      if (wanted(entry.path())) return entry.path();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// The text of a PDF file when the system can extract it, else empty.
std::string pdfText(const fs::path& pdf) {
  const fs::path text = fs::path(pdf).replace_extension(".txt");
  const std::string command =
      "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::string content = fileBytes(text);
  fs::remove(text);
  return content;
}

// The stop of a test: SIGTERM posted into it stops the printer's waits.
struct TestStop {
  TestStop() {
    stop.setEndsProgram([](int signal) { return signal == SIGTERM; });
  }
  StopSource stop;
};

// The failure the report ends with on the printers, 0 when it is written.
int printOn(PrinterPort& printers, const std::string& customer) {
  testing::FakeFileSystem files;
  OutputChannels channels(printers, files);
  const ServerProfile profile;
  try {
    writeReport(channels, OutputDestination::ScreenAndPrinter, customer,
                computeRamRequirement(profile), profile);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Failure);
    return end.number;
  }
  return 0;
}

// The same on the destination given, else the default.
int printReport(const std::string& customer, const std::string& destination = {}) {
  TestStop test;
  CupsPrinterPort printers(test.stop, destination);
  return printOn(printers, customer);
}

// The bytes the channel hands to a printer for the report.
std::string channelBytes(const std::string& customer) {
  testing::FakePrinterPort printers;
  testing::FakeFileSystem files;
  OutputChannels channels(printers, files);
  const ServerProfile profile;
  writeReport(channels, OutputDestination::ScreenAndPrinter, customer,
              computeRamRequirement(profile), profile);
  return printers.printers[1].bytes;
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("CUPS_SERVER");
    if (server == nullptr || *server == '\0') {
      GTEST_SKIP() << "CUPS_SERVER is not set: no private spooler for the printer tests";
    }
    mainServer = server;
    if (const char* jobs = std::getenv("QUOBEX_PRINTER_JOBS")) jobDirectory = jobs;
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  void TearDown() override {
    unsetenv("LPDEST");
    cupsSetServer(mainServer.empty() ? nullptr : mainServer.c_str());
  }

  // The default destination is the named queue, for this process.
  void useQueue(const char* queue) { setenv("LPDEST", queue, 1); }
  bool queueExists(const char* queue) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
    cupsFreeDests(dest != nullptr ? 1 : 0, dest);
    return dest != nullptr;
  }

  std::string mainServer;
  fs::path jobDirectory;
};

// The job holds the channel's bytes exactly, the code page's upper half
// turned into UTF-8; also on a queue that, as a stock spooler does, takes a
// job's document only once its owner said who he is.
TEST_F(CupsPrinterTest, JobCarriesExactlyTheReport) {
  if (jobDirectory.empty()) GTEST_SKIP() << "QUOBEX_PRINTER_JOBS is not set";
  for (const char* queue : {"", "quobex-owned"}) {
    SCOPED_TRACE(*queue ? queue : "the default destination");
    if (*queue != '\0' && !queueExists(queue)) continue;
    const std::string tag = "Job test " + std::to_string(getpid()) + queue;
    const std::string customer = tag + " M\x81ller";
    ASSERT_EQ(printReport(customer, queue), 0);
    std::string expected = testing::expectedStartReport(customer);
    ASSERT_EQ(channelBytes(customer), expected);
    expected.replace(expected.find('\x81'), 1, "\xc3\xbc");
    const auto job = waitForFile(jobDirectory, [&](const fs::path& path) {
      return path.extension() == ".prn" && fileBytes(path).find(tag + " ") != std::string::npos;
    });
    ASSERT_TRUE(job.has_value()) << "no job arrived in " << jobDirectory;
    EXPECT_EQ(fileBytes(*job), expected);
  }
}

TEST_F(CupsPrinterTest, PdfPrinterMakesAPdfOfTheReport) {
  if (!queueExists("quobex-pdf")) GTEST_SKIP() << "no cups-pdf queue on the test spooler";
  const passwd* user = getpwnam(cupsUser());
  if (user == nullptr) GTEST_SKIP() << "the requesting user has no home for its PDF files";
  const fs::path output = fs::path(user->pw_dir) / "PDF";
  const auto started = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  ASSERT_EQ(printReport("PDF test", "quobex-pdf"), 0);
  const auto pdf = waitForFile(output, [&](const fs::path& path) {
    const std::string content = fileBytes(path);
    return path.extension() == ".pdf" && fs::last_write_time(path) >= started &&
           content.rfind("%PDF-", 0) == 0 && content.find("%%EOF") != std::string::npos;
  });
  ASSERT_TRUE(pdf.has_value()) << "no PDF in " << output;
  // The PDF printer embeds its own font, so the text cannot be read back;
  // its lines can: the first page holds the report's 14 lines that are not
  // empty. (The line end after the closing form feed starts a second page.)
  const std::string text = pdfText(*pdf);
  if (!text.empty()) {
    std::istringstream lines(text.substr(0, text.find('\f')));
    int filled = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.find_first_not_of(' ') != std::string::npos) ++filled;
    }
    EXPECT_EQ(filled, 14) << text;
  }
  fs::remove(*pdf);
}

TEST_F(CupsPrinterTest, SpoolerFaultsBecomeTheirFailures) {
  struct Case {
    const char* queue;
    int failure;
    const char* user = nullptr;  // the requesting user, when not the one running
  };
  const Case cases[] = {
      {"quobex-rejecting", 68}, {"quobex-stopped", 24},
      {"quobex-no-paper", 27},  {"quobex-denied", 25, "quobex-refused"},
      {"no-such-queue", 68},
  };
  for (const Case& c : cases) {
    const std::string user = cupsUser();
    if (c.user != nullptr) cupsSetUser(c.user);
    EXPECT_EQ(printReport("Fault test", c.queue), c.failure) << c.queue;
    cupsSetUser(user.c_str());
  }
}

// A job the spooler took and confirmed can still fail on the printer: the
// program follows it for a short while, and a slow printer does not hold it.
TEST_F(CupsPrinterTest, JobThatFailsAfterTheSpoolerTookItIsAFailure) {
  struct Case {
    const char* queue;
    int failure;
  };
  // quobex-owned-error tells a job's state only to its owner, who must say
  // who he is.
  const Case cases[] = {{"quobex-error", 25},
                        {"quobex-paper-out", 27},
                        {"quobex-slow", 0},
                        {"quobex-owned-error", 25}};
  for (const Case& c : cases) {
    if (!queueExists(c.queue)) GTEST_SKIP() << "no queue " << c.queue << " on the test spooler";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(printReport("Failing printer", c.queue), c.failure) << c.queue;
    const auto took = std::chrono::steady_clock::now() - started;
    // Generous margins: the machine may be loaded.
    EXPECT_LT(took, kJobFollowBound + std::chrono::seconds(2)) << c.queue;
    if (c.failure == 0) {
      EXPECT_GE(took, kJobFollowBound - std::chrono::milliseconds(300)) << "not followed";
    }
  }
}

// libcups is loaded only when a report goes to the printer; without it
// there is no printer.
TEST_F(CupsPrinterTest, NoLibcupsIsDeviceUnavailable) {
  sys::SystemCallsOverride calls;
  calls.calls().dlopen = [](const char*, int) -> void* { return nullptr; };
  EXPECT_EQ(printReport("No library"), 68);
}

// A libcups that lacks a function the printer needs is no printer either,
// and is looked for once, not again at every report.
TEST_F(CupsPrinterTest, IncompleteLibcupsIsLookedForOnce) {
  static int openings = 0;
  openings = 0;
  sys::SystemCallsOverride calls;
  calls.calls().dlopen = [](const char*, int flags) -> void* {
    ++openings;
    return sys::realSystemCalls().dlopen("libc.so.6", flags);  // none of libcups' functions
  };
  TestStop test;
  CupsPrinterPort printers(test.stop, "quobex-save");
  EXPECT_EQ(printOn(printers, "Incomplete library"), 68);
  EXPECT_EQ(printOn(printers, "Incomplete library"), 68);
  EXPECT_EQ(openings, 1);
}

// The destination the command names is the one printed on, whatever the
// user's default; none named, the default is looked for (LPDEST first).
TEST_F(CupsPrinterTest, NamedDestinationComesBeforeTheUsersDefault) {
  if (!queueExists("quobex-stopped")) GTEST_SKIP() << "no queue quobex-stopped";
  useQueue("quobex-stopped");
  EXPECT_EQ(printReport("Named destination", "quobex-save"), 0);
  EXPECT_EQ(printReport("Default destination"), 24);
}

// A job opened on the printer, with a line of the report written.
std::unique_ptr<PrinterHandle> openedJob(CupsPrinterPort& printers) {
  PrinterOpening opening = printers.open(1);
  EXPECT_TRUE(opening.status.ok());
  if (!opening.handle) return nullptr;
  for (const char c : std::string_view("A report cut short\r\n")) {
    EXPECT_TRUE(opening.handle->writeByte(static_cast<std::uint8_t>(c)).ok());
  }
  return std::move(opening.handle);
}

// A queue no other test prints on: no new job may appear there.
constexpr const char* kUnusedQueue = "quobex-unused";

// A stop that comes while the report is written ends the program at the
// close, which sends nothing: the close does not pass for a printed report
// and no job is left on the spooler.
TEST_F(CupsPrinterTest, StopBeforeTheCloseEndsTheProgramAndLeavesNoJob) {
  if (!queueExists(kUnusedQueue)) GTEST_SKIP() << "no queue " << kUnusedQueue;
  const int last = testing::lastReportJob(kUnusedQueue);
  TestStop test;
  CupsPrinterPort printers(test.stop, kUnusedQueue);
  std::unique_ptr<PrinterHandle> job = openedJob(printers);
  ASSERT_TRUE(job);
  test.stop.post(SIGTERM);
  try {
    const DeviceStatus closed = job->close();
    ADD_FAILURE() << "the close returned, ok: " << closed.ok();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Signal);
    EXPECT_EQ(end.signal, SIGTERM);
  }
  EXPECT_EQ(testing::lastReportJob(kUnusedQueue), last);
}

// Once the program's end is under way (the stop was taken), closing a job
// still open, as the end does, sends nothing and reports no success, and
// throws nothing into the end.
TEST_F(CupsPrinterTest, CloseWhileTheEndIsUnderWaySendsNothing) {
  if (!queueExists(kUnusedQueue)) GTEST_SKIP() << "no queue " << kUnusedQueue;
  const int last = testing::lastReportJob(kUnusedQueue);
  TestStop test;
  CupsPrinterPort printers(test.stop, kUnusedQueue);
  std::unique_ptr<PrinterHandle> job = openedJob(printers);
  ASSERT_TRUE(job);
  test.stop.post(SIGTERM);
  ASSERT_EQ(test.stop.take(), SIGTERM);
  EXPECT_FALSE(job->close().ok());
  EXPECT_EQ(testing::lastReportJob(kUnusedQueue), last);
}

// Without LPDEST or PRINTER the default set with lpoptions is the
// destination, the user's before the system's; an instance names options only.
TEST_F(CupsPrinterTest, LpoptionsDefaultIsTheDestination) {
  if (!queueExists("quobex-stopped")) GTEST_SKIP() << "no queue quobex-stopped";
  const fs::path home = fs::temp_directory_path() / ("quobex-home-" + std::to_string(getpid()));
  fs::create_directories(home / ".cups");
  std::ofstream(home / ".cups" / "lpoptions")
      << "Dest quobex-save\nDefault quobex-stopped/draft sides=one-sided\n";
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(printReport("Lpoptions default"), 24);
  setenv("PRINTER", "lp", 1);  // the traditional name says nothing
  EXPECT_EQ(printReport("Lpoptions default"), 24);
  unsetenv("PRINTER");
  setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(home);
}

TEST_F(CupsPrinterTest, NoDefaultDestinationIsDeviceUnavailable) {
  const char* empty = std::getenv("QUOBEX_EMPTY_CUPS_SERVER");
  if (empty == nullptr) GTEST_SKIP() << "QUOBEX_EMPTY_CUPS_SERVER is not set";
  cupsSetServer(empty);
  EXPECT_EQ(printReport("No default"), 68);
}

// A spooler that is not there is given up at once.
TEST_F(CupsPrinterTest, NoSpoolerIsDeviceUnavailable) {
  const fs::path missing =
      fs::temp_directory_path() / ("quobex-no-spooler-" + std::to_string(getpid()) + ".sock");
  cupsSetServer(missing.c_str());
  EXPECT_EQ(printReport("No spooler"), 68);
}

}  // namespace
}  // namespace quobex
