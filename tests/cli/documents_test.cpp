// The man page's bounds and steps of every parameter against the form's own
// grid, so that neither can change without the other.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/form.h"
#include "app/form_grid.h"
#include "support/file_bytes.h"

namespace quobex {
namespace {

TEST(ManPage, EveryParameterHasTheFormsBoundsStepsAndStartValue) {
  const std::string page =
      testing::fileBytes(std::filesystem::path(QUOBEX_TEST_DIR) / ".." / "doc" / "quobex.1");
  ASSERT_FALSE(page.empty());
  const ServerProfile start;
  for (int field = 0; field < kNumberFieldCount; ++field) {
    const std::string entry = ".BI \\-\\-" + std::string(parameterName(field)) + "= ";
    const std::size_t at = page.find(entry);
    ASSERT_NE(at, std::string::npos) << entry;
    const std::size_t lineStart = page.find('\n', at) + 1;
    const std::string line = page.substr(lineStart, page.find('\n', lineStart) - lineStart);
    const std::string expected = ": " + acceptedValuesText(field) + " (start value " +
                                 std::to_string(numberFieldValue(start, field)) + ").";
    EXPECT_TRUE(line.ends_with(expected)) << line << "\nshould end with\n" << expected;
  }
}

}  // namespace
}  // namespace quobex
