// The program's options: the form without any; with them, the answer for one
// profile, its report, or a batch of profiles, without the form.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/budget.h"
#include "calc/ram_formula.h"

namespace quobex {

enum class CommandAction {
  Form,     // no arguments: the full-screen program
  Help,     // --help
  Version,  // --version
  Answer,   // the answer for one profile, and its report when asked
  Batch,    // --batch
};

enum class AnswerFormat { Text, Json, Csv };

struct CommandLine {
  CommandAction action = CommandAction::Form;
  ServerProfile profile;                     // the start values, changed by the parameter options
  AnswerFormat format = AnswerFormat::Text;  // a batch's Text is its CSV
  bool explain = false;                      // the terms of the sum
  std::optional<int> mostField;              // --most: the field whose largest value is found
  std::optional<Budget> within;              // --within
  std::optional<std::string> reportFile;     // "-": standard output
  bool print = false;
  std::string printDestination;             // empty: the user's default
  std::optional<std::string> customerName;  // as given, before any conversion
  std::string batchFile;                    // "-": standard input
};

// A command line, or the one line that says what is wrong with it (without
// the program's name).
struct ParsedCommandLine {
  CommandLine command;
  std::string error;         // empty: the command line is good
  bool pointToHelp = false;  // the error is best followed by the way to --help
};

// The arguments after the program's name, GNU style: "--name=value" or
// "--name value", an option's name shortened as long as it stays
// unambiguous, "--" ending the options. The first --help or --version wins
// over anything after it. An empty value is no value, but for --name (a
// customer may have no name); blanks around a number or a word are not part
// of it.
ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments);

// What --help prints and what --version prints.
std::string helpText();
std::string versionText();
// The line that follows a refusal of the command line that --help explains.
inline constexpr std::string_view kPointToHelp = "Try 'quobex --help' for more information.\n";

// The status of a command line that is refused.
inline constexpr int kUsageStatus = 2;

}  // namespace quobex
