// Whole journeys in a real terminal: a user's session from the name to the
// last key, in terminals of other sizes, without UTF-8, and with the Linux
// console's key sequences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "support/file_bytes.h"
#include "support/offer_key.h"
#include "support/tmux_session.h"

namespace quobex {
namespace {

using testing::fileBytes;
using testing::TmuxOptions;
using testing::TmuxSession;
using testing::utf8Terminal;

// Runs the built program in tmux and plays a user's session from the name question to the end,
// checking the screen, the exit status, the terminal settings and the printed or filed report.
// start() hands over a session that stands at the name question; the fixture's other helpers take
// it on from the form and wait for the text a key should bring up before they return, since the
// program draws at its own pace. Rows and cursor positions count from one, the cell grid from
// zero. The printer tests need a spooler described by environment variables and skip without it.
constexpr int kBrightWhite = 15, kBrownAsYellow = 3, kYellow = 11, kBlue = 4;
// The first line of the help box on row 5; the tests wait for it as the sign that the form has
// replaced the name question and takes keys.
const std::string kHelpTop = "UP ............... Move to next field";

// The answer as the two result rows show it, in megabytes ("##.###") and
// kilobytes ("#####").
struct ShownAnswer {
  // Both strings keep their left padding, six and five characters wide, because they are compared
  // in place: 743.588 KB is rounded to " 0.744" and "  744".
  std::string megabytes;
  std::string kilobytes;
};

// The start values (8, 8, 1, 80, 384, 4096, 4992): 743.588 KB.
const ShownAnswer kStartAnswer{" 0.744", "  744"};

// Every number field one step up (9, 9, 2, 85, 416, 512, 5120), worked by hand:
// 0.04 x 5120 + 0.008 x 512 + 85 + 1.4 x 9 + 0.02 x 9 + 0.8 x 9 + 2.26 x 9
// + 11.3 x 2 + 416 = 204.8 + 4.096 + 85 + 12.6 + 0.18 + 7.2 + 20.34 + 22.6
// + 416 = 772.816 KB.
const ShownAnswer kSteppedAnswer{" 0.773", "  773"};

// The lines of a report, each ended by CR LF.
std::size_t crLfLines(const std::string& text) {
  std::size_t lines = 0;
  // Stepping by two moves past the pair just found; without it the search would find the same pair
  // forever. Text after the last CR LF is not counted.
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  return lines;
}

// Each test owns its session, so none depends on what another typed or left on the screen.
class Journey : public ::testing::Test {
 protected:
  // A skip in SetUp() also keeps the test's body from running, so no test starts a session without
  // tmux.
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Returns a session even if the question never shows: ASSERT macros work only in functions
  // returning void, so this records the failure with EXPECT and goes on.
  std::unique_ptr<TmuxSession> start(const TmuxOptions& options = utf8Terminal()) {
    auto session = std::make_unique<TmuxSession>(QUOBEX_BINARY, options);
    EXPECT_TRUE(session->waitForText(7, "Type customer's name:"));
    return session;
  }

  // Expects the form on the screen and leaves the result showing, so dismissResult() must follow
  // before other form keys. A fatal failure in here returns from this helper only, not from the
  // calling test.
  static void calculate(TmuxSession& session, const ShownAnswer& expected) {
    session.sendKeys("Enter");
    ASSERT_TRUE(session.waitForText(22, "Ready to Calculate using these Values? (y/n)"));
    session.typeText("y");
    // Row 23 is the lower result row; once its end has arrived, both rows are read without another
    // wait.
    ASSERT_TRUE(session.waitForText(23, "kilobytes)"));
    const std::string megabytes = "     RAM required = " + expected.megabytes + " MegaBytes";
    const std::string kilobytes = "           (or " + expected.kilobytes + " kilobytes)";
    // The result starts in column 20, which is offset 19 in the row's text. Comparing the full
    // width also checks the padding of the number.
    EXPECT_EQ(session.row(22).substr(19, megabytes.size()), megabytes);
    EXPECT_EQ(session.row(23).substr(19, kilobytes.size()), kilobytes);
  }

  // From the form's first row UP to the destination and on to the printer.
  static void choosePrinter(TmuxSession& session) {
    session.sendKeys("Up");
    session.sendKeys("Right");
    ASSERT_TRUE(session.waitForText(19, "[ Screen & Printer ]"));
  }

  // Any key would do as far as this helper cares; it sends a blank. Sixty blanks in a row on row
  // 22 show that the result's upper line has been wiped.
  static void dismissResult(TmuxSession& session) {
    session.typeText(" ");
    ASSERT_TRUE(session.waitForText(22, std::string(60, ' ')));
  }
};

TEST_F(Journey, NameEveryFieldResultFileAndQuit) {
  auto session = start();
  // A comma needs the quoted form.
  session->typeText("\"Acme Widgets, Inc.\"");
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));

  // One step up on every number field, from the users row down.
  for (int field = 0; field < 7; ++field) {
    // Seven steps to the right but only six down, so the cursor ends on row 18, the last number
    // field, instead of moving on to the destination row.
    session->sendKeys("Right");
    if (field < 6) session->sendKeys("Down");
  }
  // The last key's effect is awaited first; the program takes keys in order, so the rows above can
  // then be read at once.
  ASSERT_TRUE(session->waitForText(18, "[  5120 ]"));
  EXPECT_NE(session->row(12).find("[   9 ]"), std::string::npos);
  EXPECT_NE(session->row(14).find("[ 2 ]"), std::string::npos);
  EXPECT_NE(session->row(15).find("[   85 ] Mb"), std::string::npos);
  EXPECT_NE(session->row(16).find("[  416 ]"), std::string::npos);
  // This field starts at 4096, so one step up is expected to wrap round to 512.
  EXPECT_NE(session->row(17).find("[  512 ] K"), std::string::npos);

  calculate(*session, kSteppedAnswer);
  // Index [21][30] is row 22, column 31, which lies inside the words "RAM required".
  const auto cells = session->screenCells();
  EXPECT_EQ(cells[21][30].foreground, kBrightWhite);
  EXPECT_EQ(cells[21][30].background, kBrownAsYellow);
  dismissResult(*session);
  // The cursor must come back to the field it stood on before the calculation, as the next DOWN
  // counts on it.
  EXPECT_EQ(session->cursorRow(), 18);

  // To the destination row, then on to the file.
  session->sendKeys("Down");
  session->sendKeys("Right");
  ASSERT_TRUE(session->waitForText(19, "[ Screen & Printer ]"));
  session->sendKeys("Right");
  // This text is 19 characters and the one it replaces 20, so the trailing blanks catch a leftover
  // bracket.
  ASSERT_TRUE(session->waitForText(19, "[ File QUOBEX.TXT ]     "));
  EXPECT_EQ(session->cursorRow(), 19);
  calculate(*session, kSteppedAnswer);
  dismissResult(*session);

  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());

  // Read only after the program has ended, when the file is complete.
  const std::string report = fileBytes(std::filesystem::path(session->directory()) / "QUOBEX.TXT");
  // The sizes are unsigned: with fewer than three bytes, size() - 3 would wrap round and substr()
  // would throw.
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report.substr(report.size() - 3), "\f\r\n");
  EXPECT_NE(report.find("Acme Widgets, Inc."), std::string::npos);
  // The form feed's own line is one of the 33.
  EXPECT_EQ(crLfLines(report), 33u);
  for (const auto& entry : std::filesystem::directory_iterator(session->directory())) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') continue;  // the session's own records
    EXPECT_EQ(name, "QUOBEX.TXT") << "the program left something else behind";
  }
}

// The private print spooler of the test run, passed on to the program.
TmuxOptions spoolerTerminal(const std::string& queue = "") {
  TmuxOptions options = utf8Terminal();
  for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT"}) {
    // A variable that is not set is left out; appending a null pointer to a string is undefined.
    if (const char* value = std::getenv(name))
      options.environment.push_back(std::string(name) + "=" + value);
  }
  // LPDEST names the queue print commands use by default; an empty argument leaves the choice to
  // the spooler.
  if (!queue.empty()) options.environment.push_back("LPDEST=" + queue);
  return options;
}

// Looks for the tag in every .prn file up to 100 times, a tenth of a second apart, so it gives up
// after about ten seconds and returns an empty string.
std::string waitForJob(const std::filesystem::path& directory, const std::string& tag) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // With the error code, a directory that cannot be opened yields no entries instead of an
    // exception, and the next attempt tries again.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      if (entry.path().extension() != ".prn") continue;
      const std::string job = fileBytes(entry.path());
      if (job.find(tag) != std::string::npos) return job;
    }
    ::usleep(100 * 1000);
  }
  return {};
}

TEST_F(Journey, ReportToThePrinterThroughTheSpooler) {
  const char* jobs = std::getenv("QUOBEX_PRINTER_JOBS");
  if (!std::getenv("CUPS_SERVER") || !jobs) GTEST_SKIP() << "no private print spooler";
  // The process id in the customer's name tells this run's job from others in the same directory.
  const std::string tag = "Printer Journey " + std::to_string(::getpid());
  auto session = start(spoolerTerminal());
  session->typeText(tag);
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));
  choosePrinter(*session);
  calculate(*session, kStartAnswer);
  dismissResult(*session);
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);

  const std::string job = waitForJob(jobs, tag);
  // Must be fatal: a job that was found holds the tag and so has more than three bytes, which the
  // substr() below relies on.
  ASSERT_FALSE(job.empty()) << "no job with the customer's name arrived in " << jobs;
  EXPECT_EQ(crLfLines(job), 33u);
  EXPECT_EQ(job.substr(job.size() - 3), "\f\r\n");
}

TEST_F(Journey, PrinterOutOfPaperShowsTheFailureAndAsksForAKey) {
  if (!std::getenv("CUPS_SERVER")) GTEST_SKIP() << "no private print spooler";
  auto session = start(spoolerTerminal("quobex-no-paper"));
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));
  choosePrinter(*session);
  // calculate() does not fit here, because this run ends at the failure prompt instead of
  // returning to the form.
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(22, "(y/n)"));
  session->typeText("y");
  ASSERT_TRUE(session->waitForScreen("Hit any key to return to system", std::chrono::seconds(15)));
  bool found = false;
  for (const auto& row : session->screenRows()) {
    // rfind() with position 0 matches only at the start of the row.
    if (row.rfind("Out of paper in module QUOBEX3  at address ", 0) == 0) found = true;
  }
  EXPECT_TRUE(found) << "no failure line on the screen";
  EXPECT_TRUE(session->waitForScreen("RAM required =  0.744 MegaBytes")) << "the result went";
  const int status = testing::offerKeyUntilEnd(
      [&] { session->typeText("k"); },
      [&](std::chrono::milliseconds wait) { return session->waitForExit(wait); });
  EXPECT_EQ(status, 27);
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

TEST_F(Journey, LargerTerminalDrawsAtTheTopLeft) {
  TmuxOptions options = utf8Terminal();
  options.columns = 120;
  options.rows = 40;
  auto session = start(options);
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));
  // The same columns as at 80 x 25: 15 blanks, 6 letters and 24 blanks make the 45 from column 20.
  EXPECT_EQ(session->row(2).substr(19, 45), std::string(15, ' ') + "QUOBEX" + std::string(24, ' '));
  EXPECT_EQ(session->cursorRow(), 12);
  EXPECT_EQ(session->cursorColumn(), 52);
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(Journey, SmallTerminalShowsAMessageThenRepaintsWhenResized) {
  TmuxOptions options = utf8Terminal();
  options.columns = 60;
  options.rows = 20;
  // start() cannot be used, as it expects the name question, which must not show at this size.
  auto session = std::make_unique<TmuxSession>(QUOBEX_BINARY, options);
  ASSERT_TRUE(session->waitForScreen("80"));
  EXPECT_TRUE(session->waitForScreen("24"));
  // Checked after the message has arrived; before that, the row would be empty anyway and prove
  // nothing.
  EXPECT_EQ(session->row(7).find("Type customer's name:"), std::string::npos);

  // No key is sent between the resize and the wait, so the change of size alone must bring up the
  // question.
  session->resize(80, 25);
  ASSERT_TRUE(session->waitForText(7, "Type customer's name:"));
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(Journey, WithoutUtf8TheGlyphsFallBackToAscii) {
  TmuxOptions options;
  options.environment = {"COLORTERM=", "LANG=C", "LC_ALL=C"};
  options.term = "screen";  // 16 colours, no background-colour erase
  auto session = start(options);
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));
  const std::string rule = session->row(11);
  // The rule has the same 73 columns as with UTF-8, drawn with equals signs.
  EXPECT_NE(rule.find(std::string(73, '=')), std::string::npos) << rule;
  for (const auto& row : session->screenRows()) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    for (const char c : row) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << row;
  }
  const auto cells = session->screenCells();
  EXPECT_EQ(cells[10][5].foreground, kYellow);
  EXPECT_EQ(cells[10][5].background, kBlue);
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(Journey, LinuxConsoleKeySequences) {
  TmuxOptions options = utf8Terminal();
  options.term = "linux";
  auto session = start(options);
  // HOME as the Linux console sends it, then the first letter typed over.
  session->typeText("xmith");
  // Sent as raw bytes, not by key name, so that the test fixes the exact sequence the program
  // receives.
  session->typeText("\x1b[1~");
  session->typeText("S");
  ASSERT_TRUE(session->waitForText(7, "Smith"));
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, kHelpTop));
  // The arrows in their normal and application forms.
  session->typeText("\x1b[B");
  // DOWN leads from row 12 to row 13 and RIGHT raises its 8 to 9, so the one wait below proves
  // both.
  session->typeText("\x1bOC");
  ASSERT_TRUE(session->waitForText(13, "[   9 ]"));
  // A lone escape byte also begins every sequence above; with nothing after it, the program must
  // take it as the ESC key.
  session->typeText("\x1b");
  EXPECT_EQ(session->waitForExit(), 0);
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

}  // namespace
}  // namespace quobex
