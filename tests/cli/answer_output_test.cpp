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

// The shortest form still reads back as the very same double.
TEST(AnswerOutput, CsvNumbersReadBackExactly) {
  std::string csv = csvHeader();
  appendCsvRow(csv, kStart, computeRamRequirement(kStart));
  appendCsvRow(csv, testing::kAllHighs, computeRamRequirement(testing::kAllHighs));
  EXPECT_EQ(csv,
            "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes\n"
            "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118\n"
            "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761\n");
  EXPECT_EQ(std::strtod("743.5880021119118", nullptr), 743.5880021119118);
  EXPECT_EQ(std::strtod("8.822868048252761", nullptr), 8.822868048252761);
}

}  // namespace
}  // namespace quobex
