// The run's context in this process: the character set the locale's name
// gives, and what the context sets up and gives back.
#include "platform/run_context.h"
#include "support/environment_kept.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace quobex {
namespace {

TEST(LocaleNameTest, TheCodesetIsThePartAfterTheDot) {
  struct Case {
    const char* name;
    const char* codeset;
    bool utf8;
  };
  const Case cases[] = {
      {"C.UTF-8", "UTF-8", true},
      {"en_US.utf8", "utf8", true},
      {"de_DE.UTF-8@euro", "UTF-8", true},
      {"sr_RS.utf8@latin", "utf8", true},
      {"en_US.ISO-8859-1", "ISO-8859-1", false},
      {"en_US", "", false},
      {"C", "", false},
      {"", "", false},
      {"ja_JP.eucJP", "eucJP", false},
      {"xx.UTF8", "UTF8", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codesetOfLocaleName(c.name), c.codeset) << c.name;
    EXPECT_EQ(isUtf8Codeset(codesetOfLocaleName(c.name)), c.utf8) << c.name;
  }
}

// LC_ALL before LC_CTYPE before LANG, as the C library reads them; a name
// that says UTF-8 is UTF-8 without the locale loaded, the others are what
// the C library makes of them.
TEST(RunContextTest, TheCharacterSetIsTheLocalesAsTheEnvironmentNamesIt) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* characterSet;
  };
  const Case cases[] = {
      {"", "", "C.UTF-8", "UTF-8"},
      {"", "C.UTF-8", "C", "UTF-8"},
      {"C", "C.UTF-8", "C.UTF-8", "ANSI_X3.4-1968"},
      {"", "", "", "ANSI_X3.4-1968"},
      {"", "", "xx_XX.UTF-8", "UTF-8"},  // declared, though not installed here
  };
  const testing::EnvironmentKept saved({"LC_ALL", "LC_CTYPE", "LANG"});
  for (const Case& c : cases) {
    ::setenv("LC_ALL", c.lcAll, 1);
    ::setenv("LC_CTYPE", c.lcCtype, 1);
    ::setenv("LANG", c.lang, 1);
    RunContext context(FrontEnd::CommandLine);
    const bool ready = context.ready();
    const std::string characterSet = context.characterSet();
    std::setlocale(LC_CTYPE, "C");  // for the tests after this one too
    ASSERT_TRUE(ready);
    EXPECT_EQ(characterSet, c.characterSet) << c.lcAll << "|" << c.lcCtype << "|" << c.lang;
  }
}

TEST(RunContextTest, TheDirectoryIsTheOneTheProgramStartedIn) {
  RunContext context(FrontEnd::CommandLine);
  ASSERT_GE(context.directory(), 0);
  struct stat opened {};
  struct stat here {};
  ASSERT_EQ(::fstat(context.directory(), &opened), 0);
  ASSERT_EQ(::stat(".", &here), 0);
  EXPECT_EQ(opened.st_ino, here.st_ino);
  EXPECT_EQ(opened.st_dev, here.st_dev);
  EXPECT_EQ(context.directoryError(), 0);
}

}  // namespace
}  // namespace quobex
