// Typed text outside UTF-8: the whole program in an ISO-8859-1 locale, with
// a terminal that sends é and ü as one byte each, shows them as the same
// bytes, the rule line's double bars, which the set lacks, as '=', and
// writes them into the report in code page 437.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/offer_key.h"
#include "support/pty_program.h"

namespace quobex {
namespace {

using testing::PtyOptions;
using testing::PtyProgram;

constexpr const char* kLatin1Locale = "en_US.ISO-8859-1";

bool localeInstalled(const char* name) {
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, nullptr);
  if (locale == nullptr) return false;
  ::freelocale(locale);
  return true;
}

TEST(TypedTextPtyTest, Iso88591LettersReachTheReport) {
  if (!localeInstalled(kLatin1Locale)) {
    GTEST_SKIP() << kLatin1Locale << " is not generated (scripts/install-deps --test makes it)";
  }
  char pattern[] = "/tmp/quobex-latin1-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  {
    PtyOptions options;
    options.workingDirectory = directory;
    options.environment = {std::string("LANG=") + kLatin1Locale, "LC_ALL="};
    PtyProgram program(80, 25, nullptr, options);
    ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(testing::kFrameEnd));
    program.send("Zo\xe9 M\xfcller");
    EXPECT_TRUE(program.waitFor("ller"));
    const std::string echo = program.output().substr(program.output().find("Zo"));
    EXPECT_NE(echo.find('\xe9'), std::string::npos) << ::testing::PrintToString(echo);
    EXPECT_NE(echo.find('\xfc'), std::string::npos) << ::testing::PrintToString(echo);
    EXPECT_EQ(echo.find("\xc3"), std::string::npos) << "UTF-8 in a Latin-1 terminal";
    program.send("\r");
    ASSERT_TRUE(program.waitFor("Move to next field") && program.waitFor(testing::kFrameEnd));
    EXPECT_NE(program.output().find(" " + std::string(73, '=') + " "), std::string::npos);
    program.send("\x1b[A\x1b[C\x1b[C\r");  // UP to the destination, File QUOBEX.TXT, ENTER
    ASSERT_TRUE(program.waitFor("Ready to Calculate"));
    program.send("y");
    // The result rows come as one small frame, without the synchronized-output
    // marks: their last text is all there is to wait for.
    ASSERT_TRUE(program.waitFor("kilobytes)"));
    program.send(" ");  // the result's key, then ESCAPE on the form
    program.send("\x1b");
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const std::string report = testing::fileBytes(std::filesystem::path(directory) / "QUOBEX.TXT");
  // é is 130 and ü 129 in code page 437.
  EXPECT_NE(report.find("Zo\x82 M\x81ller"), std::string::npos) << report;
  std::error_code error;
  std::filesystem::remove_all(directory, error);
}

}  // namespace
}  // namespace quobex
