/*
 * Turns the program's arguments into a ParsedCommandLine, and builds the texts of --help and
 * --version. The Parser takes the arguments from left to right: step splits one into name and
 * value and finds the option in a table built once, and apply checks the value and stores it in
 * the command. What was given is noted on the side, so that checkCombination can judge the options
 * together once they are read. The first error ends the reading and is the one that is kept.
 */
#include "app/command_line.h"

#include <algorithm>
#include <vector>

#include "app/form.h"
#include "app/form_grid.h"
#include "app/shown_text.h"

#ifndef QUOBEX_VERSION
// Must be a string literal, since versionText joins it to its neighbours by literal concatenation.
#define QUOBEX_VERSION "unknown"
#endif

namespace quobex {

namespace {

enum class OptionId {
  Help,
  Version,
  Parameter,
  Report,
  Print,
  Name,
  Format,
  Batch,
  Explain,
  Most,
  Within
};
enum class Argument { None, Required, Optional };

// One row of the table. The field has a meaning for Parameter rows alone, where it is the number
// handed to numberFieldValue and its companions; elsewhere it stays -1 and must not be used as
// one.
struct OptionSpec {
  std::string_view name;
  OptionId id;
  Argument argument;
  int field = -1;  // for the parameters
};

// The parameters take the names of the form's own fields, in its order.
std::vector<OptionSpec> optionTable() {
  std::vector<OptionSpec> options{{"help", OptionId::Help, Argument::None},
                                  {"version", OptionId::Version, Argument::None}};
  for (int field = 0; field < kNumberFieldCount; ++field) {
    options.push_back({parameterName(field), OptionId::Parameter, Argument::Required, field});
  }
  options.push_back({"report", OptionId::Report, Argument::Required});
  options.push_back({"print", OptionId::Print, Argument::Optional});
  options.push_back({"name", OptionId::Name, Argument::Required});
  options.push_back({"format", OptionId::Format, Argument::Required});
  options.push_back({"batch", OptionId::Batch, Argument::Required});
  options.push_back({"explain", OptionId::Explain, Argument::None});
  options.push_back({"most", OptionId::Most, Argument::Required});
  options.push_back({"within", OptionId::Within, Argument::Required});
  return options;
}

// Built on the first call and not changed after it: findOption hands out pointers into this table,
// which a later push_back could leave dangling.
const std::vector<OptionSpec>& options() {
  static const std::vector<OptionSpec> table = optionTable();
  return table;
}

// The option a name stands for, exact or an unambiguous beginning.
struct Lookup {
  const OptionSpec* option = nullptr;
  std::string error;
};

// An exact name wins at once, even when it also begins a longer one, so adding an option cannot
// make a full name ambiguous. Otherwise a single candidate is accepted, and two or more are listed
// in table order.
Lookup findOption(std::string_view name) {
  std::vector<const OptionSpec*> candidates;
  for (const OptionSpec& option : options()) {
    if (option.name == name) return {&option, {}};
    // Without the check for an empty name, "--=5" would match the beginning of every option; with
    // it, the name is unrecognized.
    if (!name.empty() && option.name.substr(0, name.size()) == name) candidates.push_back(&option);
  }
  if (candidates.size() == 1) return {candidates[0], {}};
  const std::string given = quoted("--" + std::string(name));
  if (candidates.empty()) return {nullptr, "unrecognized option " + given};
  std::string possibilities;
  for (const OptionSpec* option : candidates) {
    possibilities += " --" + std::string(option->name);
  }
  return {nullptr, "option " + given + " is ambiguous; possibilities:" + possibilities};
}

std::optional<AnswerFormat> formatNamed(std::string_view name) {
  if (name == "text") return AnswerFormat::Text;
  if (name == "json") return AnswerFormat::Json;
  if (name == "csv") return AnswerFormat::Csv;
  return std::nullopt;
}

// Numbers and words are read without the blanks around them; names, files
// and destinations are taken as given.
bool takesWord(OptionId id) {
  return id == OptionId::Parameter || id == OptionId::Format || id == OptionId::Most ||
         id == OptionId::Within;
}

// What was given, for the checks that look at the whole command line.
struct Given {
  std::vector<std::string> parameters;     // --users ... as spelled
  std::vector<std::string> reportOptions;  // --report, --print, --name
  bool format = false;
};

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  ParsedCommandLine parse() {
    if (arguments_.empty()) return result_;
    // Set before the first option is read, so that --help, --version and --batch can replace it;
    // no option sets it back to Answer.
    result_.command.action = CommandAction::Answer;
    while (next_ < arguments_.size() && result_.error.empty() && !finished_) {
      step(arguments_[next_++]);
    }
    // --help and --version skip this check: "--batch=f --users=5 --help" shows the help, though
    // the first two exclude each other. A wrong value before --help still ends the reading first.
    if (result_.error.empty() && !finished_) checkCombination();
    return result_;
  }

 private:
  void fail(std::string message, bool pointToHelp = false) {
    if (!result_.error.empty()) return;
    result_.error = std::move(message);
    result_.pointToHelp = pointToHelp;
  }

  void step(std::string_view argument) {
    if (argument == "--") {
      // "--" is accepted only as the last argument, because the program takes no operands:
      // whatever follows it is refused, even if it looks like an option.
      if (next_ < arguments_.size()) {
        fail("unexpected argument " + quoted(arguments_[next_]), true);
      }
      return;
    }
    if (argument.substr(0, 2) != "--") {
      if (argument.size() > 1 && argument.front() == '-') {
        fail("unrecognized option " + quoted(argument), true);
      } else {
        fail("unexpected argument " + quoted(argument), true);
      }
      return;
    }
    argument.remove_prefix(2);
    const std::size_t equals = argument.find('=');
    // Without '=' equals is npos and substr takes the whole argument. Only the first '=' divides,
    // so "--report=a=b" names the file "a=b".
    const std::string_view name = argument.substr(0, equals);
    const Lookup lookup = findOption(name);
    if (!lookup.option) return fail(lookup.error, true);
    const OptionSpec& option = *lookup.option;
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    if (option.argument == Argument::None && value) {
      return fail("option '--" + std::string(option.name) + "' takes no value", true);
    }
    // A required value is taken from the next argument whatever it looks like: "--name --help"
    // gives the name "--help". An optional one must come after '=', so in "--print laser" the word
    // laser is left over and refused as unexpected.
    if (option.argument == Argument::Required && !value) {
      if (next_ >= arguments_.size()) return needsValue(option);
      value = arguments_[next_++];
    }
    // Blanks are removed before the test for an empty value, so a format of one blank needs a
    // value, while a report file named by one blank passes.
    if (value && takesWord(option.id)) value = withoutBlanks(*value);
    if (value && value->empty() && option.id != OptionId::Name) return needsValue(option);
    apply(option, value);
  }

  // Refuses an option whose value is absent or empty, with a hint of what it takes. --name gets no
  // hint and comes here only when it is the last argument, since an empty name is accepted.
  void needsValue(const OptionSpec& option) {
    std::string hint;
    switch (option.id) {
      case OptionId::Parameter:
        hint = " (the form takes " + acceptedValuesText(option.field) + ")";
        break;
      case OptionId::Format:
        hint = ": text, json or csv";
        break;
      case OptionId::Report:
        hint = ": a file name, or - for standard output";
        break;
      case OptionId::Batch:
        hint = ": a file name, or - for standard input";
        break;
      case OptionId::Print:
        hint = " after '=': a destination (--print alone prints on the default one)";
        break;
      case OptionId::Most:
        hint = ": a parameter (" + parameterList() + ")";
        break;
      case OptionId::Within:
        hint = ": an amount in kilobytes (1500) or in megabytes with the unit (1.5 MB)";
        break;
      default:
        break;
    }
    fail("option '--" + std::string(option.name) + "' needs a value" + hint);
  }

  // Stores one option in the command. step has made sure that options with a required value have
  // one, so only --print has to test for it. A repeated option overwrites the earlier value.
  void apply(const OptionSpec& option, std::optional<std::string_view> value) {
    CommandLine& command = result_.command;
    // The full name from the table, even when it was given shortened, so that checkCombination can
    // compare names as text.
    const std::string spelled = "--" + std::string(option.name);
    switch (option.id) {
      case OptionId::Help:
      case OptionId::Version:
        command.action = option.id == OptionId::Help ? CommandAction::Help : CommandAction::Version;
        finished_ = true;
        return;
      case OptionId::Parameter: {
        const ParameterValue read = readParameterValue(option.field, *value);
        if (!read.error.empty()) return fail(spelled + " " + read.error);
        numberFieldValue(command.profile, option.field) = read.value;
        given_.parameters.push_back(spelled);
        return;
      }
      case OptionId::Report:
        command.reportFile = std::string(*value);
        given_.reportOptions.push_back(spelled);
        return;
      case OptionId::Print:
        command.print = true;
        // A bare --print clears a destination given earlier: "--print=a --print" prints on the
        // default one.
        command.printDestination = value ? std::string(*value) : std::string();
        given_.reportOptions.push_back(spelled);
        return;
      case OptionId::Name:
        command.customerName = std::string(*value);
        given_.reportOptions.push_back(spelled);
        return;
      case OptionId::Format: {
        const std::optional<AnswerFormat> format = formatNamed(*value);
        if (!format) {
          return fail(spelled + " " + quoted(*value) +
                      ": not a format; the formats are text, json and csv");
        }
        command.format = *format;
        given_.format = true;
        return;
      }
      case OptionId::Batch:
        command.batchFile = std::string(*value);
        command.action = CommandAction::Batch;
        return;
      case OptionId::Explain:
        command.explain = true;
        return;
      case OptionId::Most: {
        const std::optional<int> field = parameterField(*value);
        if (!field) {
          return fail(spelled + " " + quoted(*value) + ": not a parameter; the parameters are " +
                      parameterList());
        }
        command.mostField = *field;
        return;
      }
      case OptionId::Within: {
        BudgetReading read = readBudget(*value);
        if (!read.error.empty()) return fail(spelled + " " + read.error);
        command.within = std::move(read.budget);
        return;
      }
    }
  }

  // Runs after the last option, so the order in which they were given does not matter. The tests
  // go from top to bottom, and the first that fails gives the message.
  void checkCombination() {
    const CommandLine& command = result_.command;
    const bool batch = command.action == CommandAction::Batch;
    if (batch && !given_.parameters.empty()) {
      return fail("--batch cannot be combined with " + given_.parameters.front() +
                  ": a batch takes its profiles from its rows");
    }
    if (batch && !given_.reportOptions.empty()) {
      return fail("--batch cannot be combined with " + given_.reportOptions.front() +
                  ": a batch writes no report");
    }
    // The format is Text unless set, so given_.format is needed to tell an explicit "--format
    // text" from a batch without --format, which is allowed and writes CSV.
    if (batch && given_.format && command.format == AnswerFormat::Text) {
      return fail("--batch writes csv or json; it cannot be combined with --format text");
    }
    if (command.within && !command.mostField) {
      return fail("--within goes with --most: the amount the answer must stay within");
    }
    // A batch may do without --within, as its rows can bring their own amounts in a column. For a
    // single answer this check is what lets the runner read the amount without testing for it.
    if (command.mostField && !command.within && !batch) {
      return fail("--most needs --within: the amount the answer must stay within");
    }
    if (command.mostField) {
      const std::string most = "--" + std::string(parameterName(*command.mostField));
      // "--most users" together with "--users=5" is refused, since the search would replace the 5.
      // The recorded spellings are full names, so a shortened option is found too.
      if (std::find(given_.parameters.begin(), given_.parameters.end(), most) !=
          given_.parameters.end()) {
        return fail("--most " + most.substr(2) + " finds the value of " + most.substr(2) +
                    "; it cannot be combined with " + most);
      }
    }
    if (command.reportFile == "-" && command.format != AnswerFormat::Text) {
      return fail(
          "--report - writes the report to standard output; it cannot be combined with --format");
    }
    if (command.reportFile == "-" && command.explain) {
      return fail(
          "--report - writes the report to standard output; it cannot be combined with --explain");
    }
  }

  std::span<const std::string_view> arguments_;
  std::size_t next_ = 0;
  bool finished_ = false;
  Given given_;
  ParsedCommandLine result_;
};

constexpr std::size_t kHelpColumn = 22;

// Pads to 22 characters, or adds a single blank when the text is already that long: 11 characters
// become 22, and 25 become 26.
std::string column(std::string text) {
  text.resize(std::max(kHelpColumn, text.size() + 1), ' ');
  return text;
}

// An option and its description, the description's further lines indented.
std::string helpEntry(std::string_view option, std::initializer_list<std::string_view> lines) {
  std::string entry = "  ";
  entry += option;
  entry = column(std::move(entry));
  bool first = true;
  for (const std::string_view line : lines) {
    if (!first) entry += std::string(kHelpColumn, ' ');
    entry += line;
    entry += '\n';
    first = false;
  }
  return entry;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  return Parser(arguments).parse();
}

std::string helpText() {
  // Both arrays follow the order of the form's fields. With a larger kNumberFieldCount they would
  // still compile, the new entries being null pointers, so a new field needs its text in each.
  const char* descriptions[kNumberFieldCount] = {
      "network users",
      "workstations",
      "network interface cards",
      "size of the server drive(s) in megabytes",
      "network operating system size in kilobytes",
      "cache block size in K",
      "directory entries",
  };
  const char* metavariables[kNumberFieldCount] = {"N", "N", "N", "MB", "KB", "K", "N"};
  // A default profile, the same one the parser starts from, so the start values shown are those
  // that apply to parameters not given.
  ServerProfile start;
  std::string text =
      "Usage: quobex [OPTION]...\n"
      "Estimate the RAM a LAN file server needs.\n"
      "\n"
      "Without arguments, the full-screen form starts. With options, the answer\n"
      "is printed at once, without the form; the parameters not given take the\n"
      "form's start values, and every value must be one the form can reach.\n"
      "\n";
  for (int field = 0; field < kNumberFieldCount; ++field) {
    std::string accepted = "(";
    accepted += acceptedValuesText(field);
    accepted += "; start value ";
    accepted += std::to_string(numberFieldValue(start, field));
    accepted += ')';
    std::string option = "--";
    option += parameterName(field);
    option += '=';
    option += metavariables[field];
    text += helpEntry(option, {descriptions[field], accepted});
  }
  text += helpEntry("--format=FORMAT", {"the answer as text (the default), json or csv"});
  text += helpEntry("--explain", {"also the nine terms of the sum, in kilobytes"});
  std::string parameters = parameterList();
  parameters.insert(parameters.begin(), '(');
  parameters += ')';
  text += helpEntry("--most=PARAMETER",
                    {"the largest value of PARAMETER that keeps the answer",
                     "within the amount of --within, the others as given", parameters});
  text += helpEntry("--within=AMOUNT", {"the amount for --most: kilobytes (1500), or",
                                        "megabytes with the unit (1.5MB)"});
  text += helpEntry("--report=FILE", {"also write the report to FILE (- for standard",
                                      "output, in place of the answer)"});
  text += helpEntry("--print[=DEST]", {"also print the report, on the CUPS destination DEST",
                                       "or else the user's default one"});
  text += helpEntry("--name=NAME", {"the customer's name on the report"});
  text += helpEntry("--batch=FILE", {"answer every row of the CSV file FILE (- for",
                                     "standard input), whose header names parameters;",
                                     "one row out for each row in, as csv or json"});
  text += helpEntry("--help", {"display this help and exit"});
  text += helpEntry("--version", {"output version information and exit"});
  text +=
      "\n"
      "Exit status: 0 when every answer was given; 1 when a batch had bad rows or\n"
      "nothing fitted --within; 2 for a command line that is refused; the\n"
      "failure's number when a file, the printer or standard output failed (for\n"
      "example 61 \"Disk full\"); 141 when standard output's reader has gone.\n";
  return text;
}

std::string versionText() {
  return "quobex " QUOBEX_VERSION
         "\n"
         "Copyright (C) 2026 the QUOBEX developers\n";
}

}  // namespace quobex
