// The option parser: every option in its accepted forms, the forms that are
// refused with their one line, and off-grid values with their nearest values.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/form_grid.h"

namespace quobex {
namespace {

// Feeds hand-built argument lists to the option parser and compares what comes back: the error
// line, the action, the profile and the settings beside it. Most tests are tables whose rows hold
// the arguments and the expected result, and a row passes through this helper so that a braced
// list can be written at the call. An accepted line has an empty error, so the tests look at the
// error before they trust the command. No state is shared between calls. The grid, help and
// version texts are checked by calling their functions directly.
ParsedCommandLine parse(std::vector<std::string_view> arguments) {
  return parseCommandLine(arguments);
}

// An empty list is the one case here that gives Form; a single parameter option is enough to turn
// the action into Answer, as the next test shows.
TEST(CommandLine, NoArgumentsIsTheForm) {
  const ParsedCommandLine parsed = parse({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.action, CommandAction::Form);
}

// Each row compares the whole profile, not just the field it sets, so a value that lands in the
// wrong field or disturbs a start value is caught. The numbers stand in the order users,
// workstations, cards, drive, nos, cache, entries; "--cards=6" changes only the third, from 1 to
// 6.
TEST(CommandLine, EachParameterInEachForm) {
  struct Case {
    std::vector<std::string_view> arguments;
    ServerProfile expected;
  };
  // The shortened names are cut only as far as they stay unique: "--wo" because --within also
  // begins with "--w", "--cach" because "--ca" would fit --cards too, and "--en" because "--e"
  // would fit --explain. A new option that shares one of these beginnings makes its row ambiguous
  // and breaks it.
  const Case cases[] = {
      {{"--users", "20"}, {20, 8, 1, 80, 384, 4096, 4992}},
      {{"--users=999"}, {999, 8, 1, 80, 384, 4096, 4992}},
      {{"--workstations", "250"}, {8, 250, 1, 80, 384, 4096, 4992}},
      {{"--cards=6"}, {8, 8, 6, 80, 384, 4096, 4992}},
      {{"--drive", "500"}, {8, 8, 1, 500, 384, 4096, 4992}},
      {{"--nos=416"}, {8, 8, 1, 80, 416, 4096, 4992}},
      {{"--cache", "512"}, {8, 8, 1, 80, 384, 512, 4992}},
      {{"--entries=25344"}, {8, 8, 1, 80, 384, 4096, 25344}},
      // Shortened as long as the name stays unambiguous; "+" allowed.
      {{"--us=3", "--wo", "4", "--cach=1024", "--en", "+640"}, {3, 4, 1, 80, 384, 1024, 640}},
      // Blanks around a number are not part of it, as in a batch.
      {{"--users", " 8", "--drive= 100\t"}, {8, 8, 1, 100, 384, 4096, 4992}},
      // The last of a repeated option counts.
      {{"--drive=100", "--drive=105"}, {8, 8, 1, 105, 384, 4096, 4992}},
      {{"--users", "1", "--workstations", "1", "--cards", "1", "--drive", "40", "--nos", "256",
        "--cache", "512", "--entries", "512"},
       {1, 1, 1, 40, 256, 512, 512}},
  };
  // The first argument labels a failing row, so a row must hold at least one argument; front() on
  // an empty vector is undefined.
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.error, "") << c.arguments.front();
    EXPECT_EQ(parsed.command.action, CommandAction::Answer) << c.arguments.front();
    EXPECT_EQ(parsed.command.profile, c.expected) << c.arguments.front();
  }
}

// Covers the options that are not parameters. Each parse is followed by an ASSERT on the error,
// since the fields of a refused command line would say nothing about how the options were read.
TEST(CommandLine, ReportPrintNameFormatAndBatch) {
  ParsedCommandLine parsed = parse({"--report", "out.txt", "--name=Acme, Inc.", "--print"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.reportFile, "out.txt");
  EXPECT_EQ(parsed.command.customerName, "Acme, Inc.");
  EXPECT_TRUE(parsed.command.print);
  // An empty destination together with print set stands for the default destination. A bare
  // --print takes no following argument as its value, which is why a destination has to be joined
  // with '='.
  EXPECT_EQ(parsed.command.printDestination, "");
  EXPECT_EQ(parsed.command.format, AnswerFormat::Text);

  // An empty name is accepted, unlike an empty value for --report, --batch, --format or a
  // parameter, which is refused as missing.
  parsed = parse({"--report=-", "--print=Office_Laser", "--name", ""});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.reportFile, "-");
  EXPECT_EQ(parsed.command.printDestination, "Office_Laser");
  EXPECT_EQ(parsed.command.customerName, "");

  // A value that looks like an option is still the value.
  parsed = parse({"--name", "--users"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.customerName, "--users");

  const std::pair<std::string_view, AnswerFormat> formats[] = {
      {"text", AnswerFormat::Text}, {"json", AnswerFormat::Json}, {"csv", AnswerFormat::Csv}};
  for (const auto& [name, format] : formats) {
    parsed = parse({"--format", name});
    ASSERT_EQ(parsed.error, "") << name;
    EXPECT_EQ(parsed.command.format, format);
  }

  // The format is csv because a batch writes csv or json; the same line with text is refused in
  // the table further down.
  parsed = parse({"--batch", "-", "--format=csv"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.action, CommandAction::Batch);
  EXPECT_EQ(parsed.command.batchFile, "-");

  // A batch as JSON Lines, explained, with --most and the amount from its
  // rows.
  parsed = parse({"--batch=rows.csv", "--format", "json", "--explain", "--most", "drive"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.format, AnswerFormat::Json);
  EXPECT_TRUE(parsed.command.explain);
  // Fields are numbered from 0 in the order of the profile, so users is 0 and drive is 3.
  EXPECT_EQ(parsed.command.mostField, 3);
  // Leaving out --within is accepted only because this is a batch; the same --most without one is
  // refused.
  EXPECT_FALSE(parsed.command.within);

  // Setting drive is allowed here because --most looks for users; only the parameter being sought
  // may not be set as well. The blanks around the amount are dropped from its text, while the one
  // between number and unit stays.
  parsed = parse({"--most=users", "--within", " 1.5 MB ", "--drive=100"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.mostField, 0);
  // This has to stop the test when no amount was read, because the next lines dereference the
  // optional.
  ASSERT_TRUE(parsed.command.within);
  EXPECT_EQ(parsed.command.within->amount, 1.5);
  EXPECT_EQ(parsed.command.within->text, "1.5 MB");

  // The report on standard output in place of the answer's default form.
  parsed = parse({"--format=text", "--report", "-"});
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.command.reportFile, "-");
}

// Arguments are read from left to right, and --help or --version ends the reading. An unknown
// option after it therefore goes unnoticed, while the same option before it is an error.
TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse({"--help"}).command.action, CommandAction::Help);
  EXPECT_EQ(parse({"--version"}).command.action, CommandAction::Version);
  EXPECT_EQ(parse({"--users=5", "--he", "--bogus"}).command.action, CommandAction::Help);
  // 1 is not on the grid of --nos and would be refused if it were read.
  EXPECT_EQ(parse({"--vers", "--nos=1"}).error, "");
  // The rules on combinations do not apply either: --within without --most is an error on its own,
  // yet help is still given.
  EXPECT_EQ(parse({"--within", "1.5 MB", "--h"}).command.action, CommandAction::Help);
  // What comes before them is still read.
  EXPECT_NE(parse({"--bogus", "--help"}).error, "");
}

// A refusal is one line; those that --help explains better are followed by
// the way to it.
TEST(CommandLine, RefusedFormsSayWhatIsWrongAndWhatIsAccepted) {
  // The names in the order of the fields, as both refusals of --most list them.
  const std::string parameters = "users, workstations, cards, drive, nos, cache, entries";
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
    // False unless a row says otherwise, so the rows that leave it out also check that no pointer
    // to the help is given. Unknown, ambiguous and stray arguments set it, as does a value for an
    // option that takes none; a bad value or a forbidden combination does not, since its line
    // already says what is accepted.
    bool pointToHelp = false;
  };
  // After "--" nothing is read as an option, so "--users" there is a stray argument. A value of
  // one blank counts as missing, because blanks around a number are dropped first. Control bytes
  // are expected as visible escapes: byte 1B appears as the four characters \x1B.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'", true},
      {{"-u"}, "unrecognized option '-u'", true},
      {{"20"}, "unexpected argument '20'", true},
      {{"--", "--users"}, "unexpected argument '--users'", true},
      {{"--n=1"}, "option '--n' is ambiguous; possibilities: --nos --name", true},
      {{"--ca=1024"}, "option '--ca' is ambiguous; possibilities: --cards --cache", true},
      {{"--e"}, "option '--e' is ambiguous; possibilities: --entries --explain", true},
      {{"--help=yes"}, "option '--help' takes no value", true},
      {{"--version=2"}, "option '--version' takes no value", true},
      {{"--explain=1"}, "option '--explain' takes no value", true},
      // A value missing, or empty, is refused one way.
      {{"--users"}, "option '--users' needs a value (the form takes 1 to 999)"},
      {{"--users="}, "option '--users' needs a value (the form takes 1 to 999)"},
      {{"--users", " "}, "option '--users' needs a value (the form takes 1 to 999)"},
      {{"--cache"}, "option '--cache' needs a value (the form takes 512, 1024, 2048 or 4096)"},
      {{"--format"}, "option '--format' needs a value: text, json or csv"},
      {{"--format="}, "option '--format' needs a value: text, json or csv"},
      {{"--report"}, "option '--report' needs a value: a file name, or - for standard output"},
      {{"--report="}, "option '--report' needs a value: a file name, or - for standard output"},
      {{"--batch"}, "option '--batch' needs a value: a file name, or - for standard input"},
      {{"--batch="}, "option '--batch' needs a value: a file name, or - for standard input"},
      {{"--print="},
       "option '--print' needs a value after '=': a destination (--print alone prints on the "
       "default one)"},
      {{"--most"}, "option '--most' needs a value: a parameter (" + parameters + ")"},
      {{"--within="},
       "option '--within' needs a value: an amount in kilobytes (1500) or in megabytes with the "
       "unit (1.5 MB)"},
      {{"--users", "ten"}, "--users ten: not a whole number"},
      {{"--drive", "1e2"}, "--drive 1e2: not a whole number"},
      {{"--drive", "1 00"}, "--drive 1 00: not a whole number"},
      // What comes from outside reaches no terminal as a control.
      {{"--users", "\x1b[2J"}, "--users \\x1B[2J: not a whole number"},
      {{"--\x1b]0;x\a"}, "unrecognized option '--\\x1B]0;x\\x07'", true},
      {{"--format=xml"}, "--format 'xml': not a format; the formats are text, json and csv"},
      {{"--most=speed"}, "--most 'speed': not a parameter; the parameters are " + parameters},
      {{"--most=users", "--within=lots"},
       "--within 'lots': not an amount; an amount is kilobytes (1500, 1500 KB) or megabytes "
       "with the unit (1.5 MB)"},
      {{"--print", "Office"}, "unexpected argument 'Office'", true},
      {{"--batch=-", "--users=5"},
       "--batch cannot be combined with --users: a batch takes its profiles from its rows"},
      {{"--report=x", "--batch=-"},
       "--batch cannot be combined with --report: a batch writes no report"},
      {{"--batch=-", "--name", "x"},
       "--batch cannot be combined with --name: a batch writes no report"},
      {{"--batch=-", "--format=text"},
       "--batch writes csv or json; it cannot be combined with --format text"},
      {{"--report=-", "--format=json"},
       "--report - writes the report to standard output; it cannot be combined with --format"},
      {{"--report=-", "--explain"},
       "--report - writes the report to standard output; it cannot be combined with --explain"},
      {{"--within=1MB"}, "--within goes with --most: the amount the answer must stay within"},
      {{"--most=users"}, "--most needs --within: the amount the answer must stay within"},
      {{"--users=5", "--most=users", "--within=1MB"},
       "--most users finds the value of users; it cannot be combined with --users"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << c.arguments.front();
    EXPECT_EQ(parsed.pointToHelp, c.pointToHelp) << c.arguments.front();
  }
}

// The nearest values as the form's grid gives them: the two neighbours of a
// value between two steps, the two at the end for a value beyond the bounds.
TEST(CommandLine, OffGridValuesNameTheTwoNearest) {
  struct Case {
    std::string_view option;
    std::string_view value;
    std::string nearest;
    std::string accepted;
  };
  // On an even grid the neighbours follow from the step: 400 lies between 256 + 4 x 32 = 384 and
  // 416. The cache values double, so 3000 lies between 2048 and 4096. The number with 23 digits is
  // too large for a 64-bit integer, yet it must be treated as a value above the range and not as
  // something other than a whole number.
  const Case cases[] = {
      {"--nos", "400", "384 and 416", "256 to 2048 in steps of 32"},
      {"--nos", "255", "256 and 288", "256 to 2048 in steps of 32"},
      {"--nos", "2049", "2016 and 2048", "256 to 2048 in steps of 32"},
      {"--drive", "42", "40 and 45", "40 to 1200 in steps of 5"},
      {"--drive", "1201", "1195 and 1200", "40 to 1200 in steps of 5"},
      {"--drive", "0", "40 and 45", "40 to 1200 in steps of 5"},
      {"--users", "0", "1 and 2", "1 to 999"},
      {"--users", "1000", "998 and 999", "1 to 999"},
      {"--users", "-3", "1 and 2", "1 to 999"},
      {"--users", "99999999999999999999999", "998 and 999", "1 to 999"},
      {"--workstations", "251", "249 and 250", "1 to 250"},
      {"--cards", "7", "5 and 6", "1 to 6"},
      {"--cache", "3000", "2048 and 4096", "512, 1024, 2048 or 4096"},
      {"--cache", "513", "512 and 1024", "512, 1024, 2048 or 4096"},
      {"--cache", "256", "512 and 1024", "512, 1024, 2048 or 4096"},
      {"--cache", "8192", "2048 and 4096", "512, 1024, 2048 or 4096"},
      {"--cache", "1536", "1024 and 2048", "512, 1024, 2048 or 4096"},
      {"--entries", "600", "512 and 640", "512 to 25344 in steps of 128"},
      {"--entries", "25345", "25216 and 25344", "512 to 25344 in steps of 128"},
  };
  for (const Case& c : cases) {
    // The value is repeated as it was typed, so the very long number has to appear digit for
    // digit.
    const std::string expected = std::string(c.option) + " " + std::string(c.value) +
                                 ": not a value of the form; nearest are " + c.nearest +
                                 " (the form takes " + c.accepted + ")";
    // The value is passed as a separate argument, so "-3" also shows that a leading minus does not
    // turn a value into an option.
    EXPECT_EQ(parse({c.option, c.value}).error, expected);
  }
}

TEST(FormGrid, EveryFieldReachesWhatItsArrowKeysReach) {
  struct Case {
    int field;
    std::size_t count;
    std::int16_t low;
    std::int16_t high;
  };
  // The counts are (high - low) / step + 1: drive (1200 - 40) / 5 + 1 = 233, nos (2048 - 256) / 32
  // + 1 = 57, entries (25344 - 512) / 128 + 1 = 195. Cache has no fixed step; its four values come
  // from doubling 512.
  const Case cases[] = {
      {0, 999, 1, 999},   {1, 250, 1, 250},  {2, 6, 1, 6},         {3, 233, 40, 1200},
      {4, 57, 256, 2048}, {5, 4, 512, 4096}, {6, 195, 512, 25344},
  };
  for (const Case& c : cases) {
    const auto values = reachableValues(c.field);
    EXPECT_EQ(values.size(), c.count) << c.field;
    EXPECT_EQ(values.front(), c.low) << c.field;
    EXPECT_EQ(values.back(), c.high) << c.field;
  }
  // The count and the two ends do not show what lies between them, and cache is the field without
  // an even step, so its values are compared one by one.
  const auto cache = reachableValues(5);
  // The extra parentheses around the expected vector keep the macro from taking the commas in its
  // braces as further arguments.
  EXPECT_EQ(std::vector<std::int16_t>(cache.begin(), cache.end()),
            (std::vector<std::int16_t>{512, 1024, 2048, 4096}));
}

// Each piece is searched for anywhere in the text, so order and layout may change freely, but the
// spelling of an option, its range or its start value may not.
TEST(CommandLine, HelpNamesEveryOptionWithWhatItTakes) {
  const std::string help = helpText();
  for (const char* expected : {"Usage: quobex [OPTION]...",
                               "--users=N",
                               "--workstations=N",
                               "--cards=N",
                               "--drive=MB",
                               "--nos=KB",
                               "--cache=K",
                               "--entries=N",
                               "(512, 1024, 2048 or 4096; start value 4096)",
                               "(40 to 1200 in steps of 5; start value 80)",
                               "--format=FORMAT",
                               "--report=FILE",
                               "--print[=DEST]",
                               "--name=NAME",
                               "--batch=FILE",
                               "--explain",
                               "--most=PARAMETER",
                               "--within=AMOUNT",
                               "--help",
                               "--version"}) {
    EXPECT_NE(help.find(expected), std::string::npos) << expected;
  }
}

// The GNU form: the name and version, then the copyright line; no licence
// line until the owners give one.
TEST(CommandLine, VersionIsTheNameTheVersionAndTheCopyright) {
  const std::string version = versionText();
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix. Only the leading 1 of the version is fixed; what follows the dot may change.
  ASSERT_EQ(version.rfind("quobex 1.", 0), 0u) << version;
  const std::size_t firstEnd = version.find('\n');
  EXPECT_EQ(version.substr(firstEnd + 1), "Copyright (C) 2026 the QUOBEX developers\n");
  EXPECT_EQ(version.find('\n', firstEnd + 1), version.size() - 1);
}

}  // namespace
}  // namespace quobex
