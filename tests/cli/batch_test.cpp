// Batches: good rows answered in order, each bad row one message naming its
// line and column, and the same result however the input is cut into blocks.
#include "app/batch.h"

#include <gtest/gtest.h>

#include "support/batch_run.h"

namespace quobex {
namespace {

constexpr const char* kHeader =
    "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes\n";

constexpr const char* kStartRow = "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118\n";
constexpr const char* kHighsRow =
    "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761\n";

using testing::BatchRun;

// Feeds the input in blocks of `blockSize` bytes.
BatchRun runBatch(std::string_view input, std::size_t blockSize) {
  return testing::runBatchInBlocks("rows.csv", input, blockSize);
}

// The columns in any order; the parameters not named keep their start values.
TEST(Batch, GoodRowsTakeStartValuesForTheColumnsNotNamed) {
  const std::string input =
      "entries,users,drive,workstations,cards,nos,cache\n25344,999,1200,250,6,2048,4096\r\n"
      "4992,8,80,8,1,384,4096\n\n25344,999,1200,250,6,2048,4096";
  for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    const BatchRun run = runBatch(input, block);
    EXPECT_EQ(run.output, std::string(kHeader) + kHighsRow + kStartRow + kHighsRow) << block;
    EXPECT_EQ(run.errors, "") << block;
    EXPECT_TRUE(run.allGood);
  }
  const BatchRun onlyDrive = runBatch("drive\n80\n80\n", 4096);
  EXPECT_EQ(onlyDrive.output, std::string(kHeader) + kStartRow + kStartRow);
  EXPECT_TRUE(onlyDrive.allGood);
}

TEST(Batch, EachBadRowIsNamedAndTheOthersAreStillAnswered) {
  const std::string input =
      "users, workstations ,cards,drive,nos,cache,entries\n"
      "999,250,6,1200,2048,4096,25344\n"
      "8,8,1,80,400,4096,4992\n"
      "8,8,1,80,384,4096\n"
      "8,8,1,80,384,4096,4992,7\n"
      "8,eight,1,80,384,4096,4992\n"
      "8,8,,80,384,4096,4992\n"
      "8,8,1,80,384,3000,4992\n"
      "\"8\",8,1,80,384,4096,4992\n";
  const BatchRun run = runBatch(input, 7);
  EXPECT_EQ(run.output, std::string(kHeader) + kHighsRow + kStartRow);
  EXPECT_EQ(run.errors,
            "quobex: rows.csv, line 3, column 5 (nos): 400: not a value of the form; nearest are "
            "384 and 416 (the form takes 256 to 2048 in steps of 32)\n"
            "quobex: rows.csv, line 4, column 7 (entries): a value is missing\n"
            "quobex: rows.csv, line 5, column 8: a value the header does not name\n"
            "quobex: rows.csv, line 6, column 2 (workstations): eight: not a whole number\n"
            "quobex: rows.csv, line 7, column 3 (cards): a value is missing\n"
            "quobex: rows.csv, line 8, column 6 (cache): 3000: not a value of the form; nearest "
            "are 2048 and 4096 (the form takes 512, 1024, 2048 or 4096)\n");
  EXPECT_FALSE(run.allGood);
}

TEST(Batch, AHeaderThatNamesNoParameterRefusesTheBatch) {
  struct Case {
    std::string input;
    std::string errors;
  };
  const Case cases[] = {
      {"users,speed\n8,1\n",
       "quobex: rows.csv, line 1, column 2: 'speed' is not a parameter; the parameters are "
       "users, workstations, cards, drive, nos, cache, entries\n"},
      {"drive,drive\n80,85\n", "quobex: rows.csv, line 1, column 2: 'drive' is named twice\n"},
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

// A line without an end is held only up to the limit, so memory stays flat.
TEST(Batch, AnOverlongLineIsRefusedWithoutBeingKept) {
  std::string input = "users\n" + std::string(BatchProcessor::kMaxLineLength + 10, '1') + "\n8\n";
  const BatchRun run = runBatch(input, 100);
  EXPECT_EQ(run.output,
            std::string(kHeader) + "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118\n");
  EXPECT_EQ(run.errors, "quobex: rows.csv, line 2: longer than 4096 bytes\n");
}

}  // namespace
}  // namespace quobex
