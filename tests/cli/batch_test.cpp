// Batches: one output row for every row in, in order, the columns that are
// not parameters copied through, a bad row's reason in its error column and
// in a message that follows its row, and the same result however the input
// is cut into blocks.
#include "app/batch.h"

#include <gtest/gtest.h>

#include "support/batch_run.h"

namespace quobex {
namespace {

constexpr const char* kHeader =
    "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes,error\n";

constexpr const char* kStartRow = "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118,\n";
constexpr const char* kHighsRow =
    "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761,\n";

using testing::BatchRun;

// Feeds the input in blocks of `blockSize` bytes.
BatchRun runBatch(std::string_view input, std::size_t blockSize, BatchOptions options = {}) {
  return testing::runBatchInBlocks("rows.csv", input, blockSize, std::move(options));
}

// The same run in blocks of 1, 3, 7 and 4096 bytes: the first run, checked
// to be the same as the others.
BatchRun runInEveryBlockSize(std::string_view input, BatchOptions options = {}) {
  const BatchRun first = runBatch(input, 1, options);
  for (const std::size_t block : {std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
    const BatchRun run = runBatch(input, block, options);
    EXPECT_EQ(run.merged, first.merged) << block;
    EXPECT_EQ(run.allGood, first.allGood) << block;
  }
  return first;
}

// The columns in any order; the parameters not named keep their start values.
TEST(Batch, GoodRowsTakeStartValuesForTheColumnsNotNamed) {
  const std::string input =
      "entries,users,drive,workstations,cards,nos,cache\n25344,999,1200,250,6,2048,4096\r\n"
      "4992,8,80,8,1,384,4096\n25344,999,1200,250,6,2048,4096";
  const BatchRun run = runInEveryBlockSize(input);
  EXPECT_EQ(run.output, std::string(kHeader) + kHighsRow + kStartRow + kHighsRow);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(run.allGood);
  const BatchRun onlyDrive = runBatch("drive\n80\n80\n", 4096);
  EXPECT_EQ(onlyDrive.output, std::string(kHeader) + kStartRow + kStartRow);
  EXPECT_TRUE(onlyDrive.allGood);
}

// Blanks around a value and double quotes are CSV's, not the value's.
TEST(Batch, ValuesAreReadWithoutTheirBlanksAndQuotes) {
  const BatchRun run =
      runInEveryBlockSize("users, drive ,cache\n 8 ,\t80, \"4096\" \n\"8\",\" 80 \",4096\n");
  EXPECT_EQ(run.output, std::string(kHeader) + kStartRow + kStartRow);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(run.allGood);
}

// Every row in gives a row out: a bad one keeps what it was given and says
// why in its error column, and its message follows it in a merged stream.
TEST(Batch, EachBadRowGivesARowWithItsErrorAndAMessageAfterIt) {
  const std::string input =
      "users, workstations ,cards,drive,nos,cache,entries\n"
      "999,250,6,1200,2048,4096,25344\n"
      "8,8,1,80,400,4096,4992\n"
      "8,8,1,80,384,4096\n"
      "8,8,1,80,384,4096,4992,7\n"
      "8,eight,1,80,384,4096,4992\n"
      "\n"
      "8,8,,80,384,4096,4992\n"
      "8,8,1,80,384,3000,4992\n"
      "8,8,1,\"80,384,4096,4992\n"
      "\"8\",8,1,80,384,4096,4992\n";
  const BatchRun run = runInEveryBlockSize(input);
  const std::string rows[] = {
      kHighsRow,
      "8,8,1,80,400,4096,4992,,,nos: 400: not a value of the form; nearest are 384 "
      "and 416 (the form takes 256 to 2048 in steps of 32)\n",
      "8,8,1,80,384,4096,,,,entries: a value is missing\n",
      "8,8,1,80,384,4096,4992,,,column 8: a value the header does not name\n",
      "8,eight,1,80,384,4096,4992,,,workstations: eight: not a whole number\n",
      ",,,,,,,,,a blank line\n",
      "8,8,,80,384,4096,4992,,,cards: a value is missing\n",
      "8,8,1,80,384,3000,4992,,,\"cache: 3000: not a value of the form; nearest "
      "are 2048 and 4096 (the form takes 512, 1024, 2048 or 4096)\"\n",
      "8,8,1,\"\"\"80,384,4096,4992\",,,,,,drive: a double quote that is not closed\n",
      kStartRow,
  };
  const std::string messages[] = {
      "",
      "quobex: rows.csv, line 3, column 5 (nos): 400: not a value of the form; nearest are 384 "
      "and 416 (the form takes 256 to 2048 in steps of 32)\n",
      "quobex: rows.csv, line 4, column 7 (entries): a value is missing\n",
      "quobex: rows.csv, line 5, column 8: a value the header does not name\n",
      "quobex: rows.csv, line 6, column 2 (workstations): eight: not a whole number\n",
      "quobex: rows.csv, line 7: a blank line\n",
      "quobex: rows.csv, line 8, column 3 (cards): a value is missing\n",
      "quobex: rows.csv, line 9, column 6 (cache): 3000: not a value of the form; nearest are "
      "2048 and 4096 (the form takes 512, 1024, 2048 or 4096)\n",
      "quobex: rows.csv, line 10, column 4 (drive): a double quote that is not closed\n",
      "",
  };
  std::string output = kHeader;
  std::string errors;
  std::string merged = kHeader;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    output += rows[i];
    errors += messages[i];
    merged += rows[i] + messages[i];
  }
  EXPECT_EQ(run.output, output);
  EXPECT_EQ(run.errors, errors);
  EXPECT_EQ(run.merged, merged);
  EXPECT_FALSE(run.allGood);
}

// Columns that are not parameters (an id, a customer) are copied through as
// they were written, before the profile, so that output rows can be joined
// with input rows.
TEST(Batch, OtherColumnsAreCopiedThroughUnchanged) {
  const std::string input =
      "id,drive,customer\n"
      "A1,100,\"Acme, Inc.\"\n"
      "A2,81, Bob \n"
      "A3,1200,\"say \"\"hi\"\"\"\n";
  const BatchRun run = runInEveryBlockSize(input);
  EXPECT_EQ(run.output,
            "id,customer,users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes,"
            "error\n"
            "A1,\"Acme, Inc.\",8,8,1,100,384,4096,4992,763.5880021119118,0.7635880021119118,\n"
            "A2, Bob ,8,8,1,81,384,4096,4992,,,drive: 81: not a value of the form; "
            "nearest are 80 and 85 (the form takes 40 to 1200 in steps of 5)\n"
            "A3,\"say \"\"hi\"\"\",8,8,1,1200,384,4096,4992,1863.5880021119117,"
            "1.8635880021119118,\n");
}

// An output read back gives itself: the answer columns are worked out again,
// the copied ones copied again, rows bad for a value stay bad for the same
// reason.
TEST(Batch, AnOutputFedBackInGivesTheSameOutput) {
  const std::string input =
      "id,users,drive,customer\nA1,8,100,\"Acme, Inc.\"\nA2,8,81,x\nA3,999,1200,\"y\"\nA4,,40,z\n"
      "A5,1,\"4\"0,w\n";
  for (const bool explain : {false, true}) {
    BatchOptions options;
    options.explain = explain;
    const BatchRun first = runBatch(input, 4096, options);
    const BatchRun again = runInEveryBlockSize(first.output, options);
    EXPECT_EQ(again.output, first.output) << explain;
    EXPECT_FALSE(again.allGood);
  }
  // Edited answers are not trusted: they are worked out again.
  const BatchRun edited = runBatch(
      std::string(kHeader) + "8,8,1,80,384,4096,4992,1,2,\"an old error, now mended\"\n", 4096);
  EXPECT_EQ(edited.output, std::string(kHeader) + kStartRow);
  EXPECT_TRUE(edited.allGood);
  // A blank line's row read back is bad still: it holds no users.
  const BatchRun blank = runBatch(runBatch("users,drive\n\n", 4096).output, 4096);
  EXPECT_EQ(blank.output,
            std::string(kHeader) + ",8,1,,384,4096,4992,,,users: a value is missing\n");
}

TEST(Batch, AHeaderThatCannotBeReadRefusesTheBatch) {
  struct Case {
    std::string input;
    std::string errors;
  };
  const Case cases[] = {
      {"id,speed\n8,1\n",
       "quobex: rows.csv, line 1: the header names none of the parameters (users, workstations, "
       "cards, drive, nos, cache, entries)\n"},
      {"users,Drive\n8,80\n",
       "quobex: rows.csv, line 1, column 2: 'Drive' is not a parameter but looks like 'drive'; "
       "the parameters are users, workstations, cards, drive, nos, cache, entries\n"},
      {"user,drive\n8,80\n",
       "quobex: rows.csv, line 1, column 1: 'user' is not a parameter but looks like 'users'; "
       "the parameters are users, workstations, cards, drive, nos, cache, entries\n"},
      {"drive,drive\n80,85\n", "quobex: rows.csv, line 1, column 2: 'drive' is named twice\n"},
      {"users,\"id\n8\n",
       "quobex: rows.csv, line 1, column 2: a double quote that is not closed\n"},
      {"users" + std::string(BatchProcessor::kMaxLineLength, ' ') + "\n8\n9\n",
       "quobex: rows.csv, line 1: longer than 4096 bytes\n"},
      {"",
       "quobex: rows.csv: no header row naming the parameters (users, workstations, cards, "
       "drive, nos, cache, entries)\n"},
  };
  for (const Case& c : cases) {
    const BatchRun run = runBatch(c.input, 4096);
    EXPECT_EQ(run.output, "") << c.input;
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_FALSE(run.allGood);
  }
}

// A spreadsheet's "CSV UTF-8" begins with a byte order mark.
TEST(Batch, AByteOrderMarkBeforeTheHeaderIsSkipped) {
  const BatchRun run = runBatch("\xEF\xBB\xBFusers,drive\r\n8,80\r\n", 1);
  EXPECT_EQ(run.output, std::string(kHeader) + kStartRow);
  EXPECT_EQ(run.errors, "");
  EXPECT_TRUE(run.allGood);
}

// A line without an end is held only up to the limit, so memory stays flat;
// its row holds nothing it was given.
TEST(Batch, AnOverlongLineIsRefusedWithoutBeingKept) {
  std::string input = "users\n" + std::string(BatchProcessor::kMaxLineLength + 10, '1') + "\n8\n";
  const BatchRun run = runInEveryBlockSize(input);
  EXPECT_EQ(run.output,
            std::string(kHeader) + ",8,1,80,384,4096,4992,,,longer than 4096 bytes\n" + kStartRow);
  EXPECT_EQ(run.errors, "quobex: rows.csv, line 2: longer than 4096 bytes\n");
  // Exactly the limit is still a row.
  const BatchRun longest =
      runBatch("users\n" + std::string(BatchProcessor::kMaxLineLength - 1, ' ') + "8\n", 100);
  EXPECT_EQ(longest.output, std::string(kHeader) + kStartRow);
}

TEST(Batch, JsonLinesGiveOneObjectARow) {
  BatchOptions options;
  options.json = true;
  const BatchRun run = runInEveryBlockSize("id,drive\nA1,100\nA2,81\n", options);
  EXPECT_EQ(run.output,
            "{\"columns\":{\"id\":\"A1\"},\"profile\":{\"users\":8,\"workstations\":8,\"cards\":1,"
            "\"drive\":100,\"nos\":384,\"cache\":4096,\"entries\":4992},"
            "\"kilobytes\":763.5880021119118,\"megabytes\":0.7635880021119118,"
            "\"shown\":{\"kilobytes\":\"764\",\"megabytes\":\"0.764\"}}\n"
            "{\"columns\":{\"id\":\"A2\"},\"given\":{\"drive\":\"81\"},\"error\":\"drive: "
            "81: not a value of the form; nearest are 80 and 85 (the form takes 40 to "
            "1200 in steps of 5)\"}\n");
  EXPECT_FALSE(run.allGood);
}

// --most in a batch: the amount from each row's within column, or from
// --within where the header has none; a row where nothing fits says so. By
// hand: each user adds 25 x 0.056 + 0.8 + 2.26 = 4.46 KB to the start
// values' 743.588, so 1 MB holds 8 + 57 users (997.808), 2 MB 8 + 281; with
// the drive at 600 (1263.588), 1500 KB holds 8 + 53; at 1200 (1863.588),
// 2 MB holds 8 + 30; a single user with the rest at the start values needs
// 743.588 - 7 x 4.46 = 712.368.
TEST(Batch, MostFindsTheLargestValueWithinEachRowsAmount) {
  BatchOptions options;
  options.mostField = 0;
  const BatchRun run = runInEveryBlockSize(
      "id,within,drive\nA,1 MB,80\nB,1500,600\nC,300KB,80\nD,lots,80\n", options);
  EXPECT_EQ(run.output,
            "id,users,workstations,cards,drive,nos,cache,entries,within,kilobytes,megabytes,"
            "error\n"
            "A,65,8,1,80,384,4096,4992,1 MB,997.8080047109723,0.9978080047109723,\n"
            "B,61,8,1,600,384,4096,4992,1500 KB,1499.968004528582,1.499968004528582,\n"
            "C,,8,1,80,384,4096,4992,300KB,,,\"no value of users keeps the answer within 300 KB: "
            "at its lowest, 1, the answer is 712.3680017927289 KB\"\n"
            "D,,8,1,80,384,4096,4992,lots,,,\"within: 'lots': not an amount; an amount is "
            "kilobytes (1500, 1500 KB) or megabytes with the unit (1.5 MB)\"\n");
  EXPECT_FALSE(run.allGood);

  options.within = readBudget("2MB").budget;
  const BatchRun fromOption = runBatch("drive\n80\n1200\n", 4096, options);
  EXPECT_EQ(fromOption.output,
            "users,workstations,cards,drive,nos,cache,entries,within,kilobytes,megabytes,error\n"
            "289,8,1,80,384,4096,4992,2 MB,1996.8480149248242,1.9968480149248242,\n"
            "38,8,1,1200,384,4096,4992,2 MB,1997.3880034798383,1.9973880034798384,\n");
  EXPECT_TRUE(fromOption.allGood);

  BatchOptions noWithin;
  noWithin.mostField = 0;
  const BatchRun noAmount = runBatch("drive\n80\n", 4096, noWithin);
  EXPECT_EQ(noAmount.output, "");
  EXPECT_EQ(noAmount.errors,
            "quobex: rows.csv, line 1: --most needs the amount: a within column, or --within\n");
}

}  // namespace
}  // namespace quobex
