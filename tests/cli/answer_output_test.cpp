// The answer as text, JSON and CSV against the worked values of the formula
// and the screen's own result lines.
#include "app/answer_output.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/expected_report.h"

namespace quobex {
namespace {

const ServerProfile kStart{8, 8, 1, 80, 384, 4096, 4992};
const ServerProfile kDrive100{8, 8, 1, 100, 384, 4096, 4992};

TEST(AnswerOutput, TextIsTheScreensTwoLinesTrimmed) {
  struct Case {
    ServerProfile profile;
    const char* expected;
  };
  const Case cases[] = {
      {kStart, "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n"},
      {kDrive100, "RAM required =  0.764 MegaBytes\n(or   764 kilobytes)\n"},
      {testing::kAllHighs, "RAM required =  8.823 MegaBytes\n(or  8823 kilobytes)\n"},
      {{1, 1, 1, 40, 256, 512, 512}, "RAM required =  0.336 MegaBytes\n(or   336 kilobytes)\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answerText(computeRamRequirement(c.profile)), c.expected);
  }
}

TEST(AnswerOutput, JsonHoldsTheExactDoublesAndTheShownTexts) {
  EXPECT_EQ(answerJson(kStart, computeRamRequirement(kStart)),
            "{\"profile\":{\"users\":8,\"workstations\":8,\"cards\":1,\"drive\":80,\"nos\":384,"
            "\"cache\":4096,\"entries\":4992},\"kilobytes\":743.5880021119118,"
            "\"megabytes\":0.7435880021119118,"
            "\"shown\":{\"kilobytes\":\"744\",\"megabytes\":\"0.744\"}}\n");
  EXPECT_EQ(answerJson(testing::kAllHighs, computeRamRequirement(testing::kAllHighs)),
            "{\"profile\":{\"users\":999,\"workstations\":250,\"cards\":6,\"drive\":1200,"
            "\"nos\":2048,\"cache\":4096,\"entries\":25344},\"kilobytes\":8822.868048252762,"
            "\"megabytes\":8.822868048252761,"
            "\"shown\":{\"kilobytes\":\"8823\",\"megabytes\":\"8.823\"}}\n");
}

TEST(AnswerOutput, CsvRowsHoldTheProfileAndTheWorkedValues) {
  std::string csv = csvHeader();
  appendCsvRow(csv, kStart, computeRamRequirement(kStart));
  appendCsvRow(csv, testing::kAllHighs, computeRamRequirement(testing::kAllHighs));
  EXPECT_EQ(csv,
            "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes\n"
            "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118\n"
            "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761\n");
}

// Whatever the profile, the numbers written read back as the very same
// doubles: nothing is lost to the shortest form.
TEST(AnswerOutput, CsvNumbersReadBackAsTheSameDoubles) {
  const ServerProfile profiles[] = {
      {1, 1, 1, 40, 256, 512, 512},         {1, 1, 1, 40, 256, 2048, 512},
      {37, 120, 3, 615, 1024, 1024, 12800}, {999, 1, 6, 45, 2016, 512, 25216},
      {500, 125, 2, 1195, 288, 4096, 640},
  };
  for (const ServerProfile& profile : profiles) {
    const RamRequirement requirement = computeRamRequirement(profile);
    std::string row;
    appendCsvRow(row, profile, requirement);
    const std::size_t megabytesStart = row.rfind(',') + 1;
    const std::size_t kilobytesStart = row.rfind(',', megabytesStart - 2) + 1;
    EXPECT_EQ(std::strtod(row.c_str() + kilobytesStart, nullptr), requirement.kilobytes) << row;
    EXPECT_EQ(std::strtod(row.c_str() + megabytesStart, nullptr), requirement.megabytes) << row;
  }
}

}  // namespace
}  // namespace quobex
