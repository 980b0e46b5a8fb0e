// The answer as text, JSON and CSV against the worked values of the formula
// and the screen's own result lines, with the terms of the sum and the value
// --most found.
#include "app/answer_output.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/expected_report.h"

namespace quobex {
namespace {

const ServerProfile kStart{8, 8, 1, 80, 384, 4096, 4992};
const ServerProfile kDrive100{8, 8, 1, 100, 384, 4096, 4992};

// Trimming takes only the outer padding. The numbers keep their width, so 744 has three blanks
// before it and 8823 two. They are rounded: 8822.868 KB gives 8823 and 8.823.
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
    EXPECT_EQ(answerText(answerFor(c.profile, false)), c.expected);
  }
}

// The nine terms worked out by hand from the constants' binary32 values,
// the point of each at one column, and the answer exactly as computed.
TEST(AnswerOutput, ExplainedTextListsTheTermsAndTheirSum) {
  // The factor 1.4 is 25 times 0.056. Factors held in binary32 leave tails in their products, as
  // in 4096 x 0.008 = 32.768001556396484, while 199.68 and 0.16 have none.
  EXPECT_EQ(answerText(answerFor(kDrive100, true)),
            "RAM required =  0.764 MegaBytes\n"
            "(or   764 kilobytes)\n"
            "In kilobytes, the sum of:\n"
            "   199.68               4992 entries x 0.04\n"
            "    32.768001556396484  4096 cache x 0.008\n"
            "   100                   100 drive x 1\n"
            "    11.20000034570694      8 users x 1.4\n"
            "     0.16                  8 workstations x 0.02\n"
            "     6.400000095367432     8 users x 0.8\n"
            "    18.079999923706055     8 users x 2.26\n"
            "    11.300000190734863     1 cards x 11.3\n"
            "   384                   384 nos\n"
            "   763.5880021119118     the answer\n");
}

TEST(AnswerOutput, JsonHoldsTheExactDoublesAndTheShownTexts) {
  // Terms and most are left out altogether when not asked for, not written as null or empty.
  EXPECT_EQ(answerJson(answerFor(kStart, false)),
            "{\"profile\":{\"users\":8,\"workstations\":8,\"cards\":1,\"drive\":80,\"nos\":384,"
            "\"cache\":4096,\"entries\":4992},\"kilobytes\":743.5880021119118,"
            "\"megabytes\":0.7435880021119118,"
            "\"shown\":{\"kilobytes\":\"744\",\"megabytes\":\"0.744\"}}\n");
  // megabytes is a double of its own, the kilobytes divided by 1000, so the last digits can
  // differ: 8822.868048252762 against 8.822868048252761.
  EXPECT_EQ(answerJson(answerFor(testing::kAllHighs, false)),
            "{\"profile\":{\"users\":999,\"workstations\":250,\"cards\":6,\"drive\":1200,"
            "\"nos\":2048,\"cache\":4096,\"entries\":25344},\"kilobytes\":8822.868048252762,"
            "\"megabytes\":8.822868048252761,"
            "\"shown\":{\"kilobytes\":\"8823\",\"megabytes\":\"8.823\"}}\n");
  Answer most = answerFor(kStart, true);
  // Set by hand, so no search runs and the profile keeps its 8 users; index 0 comes out as the
  // name users.
  most.most = MostFound{0, "1.5 MB"};
  EXPECT_EQ(answerJson(most),
            "{\"profile\":{\"users\":8,\"workstations\":8,\"cards\":1,\"drive\":80,\"nos\":384,"
            "\"cache\":4096,\"entries\":4992},\"kilobytes\":743.5880021119118,"
            "\"megabytes\":0.7435880021119118,"
            "\"shown\":{\"kilobytes\":\"744\",\"megabytes\":\"0.744\"},"
            "\"terms\":{\"entries\":199.68,\"cache\":32.768001556396484,\"drive\":80,"
            "\"users_1.4\":11.20000034570694,\"workstations\":0.16,"
            "\"users_0.8\":6.400000095367432,\"users_2.26\":18.079999923706055,"
            "\"cards\":11.300000190734863,\"nos\":384},"
            "\"most\":{\"parameter\":\"users\",\"within\":\"1.5 MB\"}}\n");
}

// The terms' texts are the shortest forms of the hand-worked products (for
// the highs: 24975 x 15032386 x 2^-28, 999 x 13421773 x 2^-24, 999 x 9479127
// x 2^-22, 6 x 11848909 x 2^-20).
TEST(AnswerOutput, CsvIsAOneRowBatchWithAnEmptyErrorColumn) {
  // The comma at the end opens the empty error cell, so the row has the ten cells its header
  // names.
  EXPECT_EQ(answerCsv(answerFor(kStart, false)),
            "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes,error\n"
            "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118,\n");
  Answer most = answerFor(testing::kAllHighs, true);
  // The row shows the amount, in a within column after the profile, but not which parameter was
  // searched. The terms go between megabytes and error, so error stays last.
  most.most = MostFound{3, "9 MB"};
  EXPECT_EQ(answerCsv(most),
            "users,workstations,cards,drive,nos,cache,entries,within,kilobytes,megabytes,"
            "kb_entries,kb_cache,kb_drive,kb_users_1.4,kb_workstations,kb_users_0.8,"
            "kb_users_2.26,kb_cards,kb_nos,error\n"
            "999,250,6,1200,2048,4096,25344,9 MB,8822.868048252762,8.822868048252761,"
            "1013.76,32.768001556396484,1200,1398.600043170154,5,799.200011909008,"
            "2257.7399904727936,67.80000114440918,2048,\n");
}

// Whatever the profile, the numbers written read back as the very same
// doubles, and every grid value is written in full: nothing is lost to the
// shortest form or to the digits written five at a time.
TEST(AnswerOutput, CsvNumbersReadBackAsTheSameValues) {
  // The values run from one digit to five and include both sides of a change in length, such as 9
  // and 10, 99 and 100, 9984 and 10112.
  const ServerProfile profiles[] = {
      {1, 1, 1, 40, 256, 512, 512},         {1, 1, 1, 40, 256, 2048, 512},
      {37, 120, 3, 615, 1024, 1024, 12800}, {999, 1, 6, 45, 2016, 512, 25216},
      {500, 125, 2, 1195, 288, 4096, 640},  {10, 100, 1, 1000, 1000, 1024, 10112},
      {9, 99, 5, 995, 992, 2048, 9984},
  };
  for (const ServerProfile& profile : profiles) {
    const Answer answer = answerFor(profile, false);
    std::string row;
    appendCsvCells(row, answer, {});
    char* at = row.data();
    // The cells are read by position, so this list has to follow the column order of the CSV
    // header.
    for (const std::int16_t value :
         {profile.users, profile.workstations, profile.interfaceCards, profile.driveMegabytes,
          profile.operatingSystemKilobytes, profile.cacheBlock, profile.directoryEntries}) {
      char* end = nullptr;
      EXPECT_EQ(std::strtol(at, &end, 10), value) << row;
      ASSERT_EQ(*end, ',') << row;
      at = end + 1;
    }
    char* end = nullptr;
    // Exact equality is meant: the text has to give back the same double, not a near one.
    EXPECT_EQ(std::strtod(at, &end), answer.requirement.kilobytes) << row;
    ASSERT_EQ(*end, ',') << row;
    EXPECT_EQ(std::strtod(end + 1, &end), answer.requirement.megabytes) << row;
    // The cells stop after megabytes, with no comma or line end; those and the error cell are not
    // part of what is appended here.
    EXPECT_EQ(*end, '\0') << row;
  }
}

// CSV quotes a text for a comma, a double quote or a leading blank, and doubles the quotes inside;
// a tab, a backslash and the lone byte 0xFC pass as they are. In JSON that byte, not valid UTF-8,
// becomes U+FFFD, while the two-byte C3 BC is kept and control characters are escaped by number.
TEST(AnswerOutput, CsvAndJsonTextsAreQuotedAsEachNeeds) {
  struct Case {
    std::string text;
    std::string csv;
    std::string json;
  };
  const Case cases[] = {
      {"Acme", "Acme", "\"Acme\""},
      {"Acme, Inc.", "\"Acme, Inc.\"", "\"Acme, Inc.\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
      {" padded", "\" padded\"", "\" padded\""},
      {"back\\slash", "back\\slash", "\"back\\\\slash\""},
      {"tab\tand\x1b", "tab\tand\x1b", "\"tab\\u0009and\\u001b\""},
      {"M\xC3\xBCller", "M\xC3\xBCller", "\"M\xC3\xBCller\""},
      {"Latin-1 \xFC", "Latin-1 \xFC", "\"Latin-1 \\ufffd\""},
      {"", "", "\"\""},
  };
  for (const Case& c : cases) {
    // Both functions append to what the string holds, so each case starts with empty ones.
    std::string csv;
    appendCsvText(csv, c.text);
    EXPECT_EQ(csv, c.csv);
    std::string json;
    appendJsonString(json, c.text);
    EXPECT_EQ(json, c.json);
  }
}

}  // namespace
}  // namespace quobex
