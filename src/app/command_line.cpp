#include "app/command_line.h"

#include <array>
#include <vector>

#include "app/form.h"
#include "app/form_grid.h"
#include "app/shown_text.h"

#ifndef QUOBEX_VERSION
#define QUOBEX_VERSION "unknown"
#endif

namespace quobex {

namespace {

enum class OptionId { Help, Version, Parameter, Report, Print, Name, Format, Batch };
enum class Argument { None, Required, Optional };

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
  return options;
}

const std::vector<OptionSpec>& options() {
  static const std::vector<OptionSpec> table = optionTable();
  return table;
}

std::string optionList() {
  std::string list;
  for (const OptionSpec& option : options()) {
    if (!list.empty()) list += ", ";
    list += "--" + std::string(option.name);
  }
  return list;
}

// The option a name stands for, exact or an unambiguous beginning.
struct Lookup {
  const OptionSpec* option = nullptr;
  std::string error;
};

Lookup findOption(std::string_view name) {
  std::vector<const OptionSpec*> candidates;
  for (const OptionSpec& option : options()) {
    if (option.name == name) return {&option, {}};
    if (!name.empty() && option.name.substr(0, name.size()) == name) candidates.push_back(&option);
  }
  if (candidates.size() == 1) return {candidates[0], {}};
  const std::string given = quoted("--" + std::string(name));
  if (candidates.empty()) {
    return {nullptr, "unrecognized option " + given + "; the options are " + optionList()};
  }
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

// What the options asked for, and which of them were given, for the checks
// that look at the whole command line.
struct Given {
  std::vector<std::string> answerOptions;  // parameters, --report, --print, --name
  bool format = false;
  bool batch = false;
};

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  ParsedCommandLine parse() {
    if (arguments_.empty()) return result_;
    result_.command.action = CommandAction::Answer;
    while (next_ < arguments_.size() && result_.error.empty() && !finished_) {
      step(arguments_[next_++]);
    }
    if (result_.error.empty() && !finished_) checkCombination();
    return result_;
  }

 private:
  void fail(std::string message) {
    if (result_.error.empty()) result_.error = std::move(message);
  }

  void step(std::string_view argument) {
    if (argument == "--") {
      if (next_ < arguments_.size()) fail("unexpected argument " + quoted(arguments_[next_]));
      return;
    }
    if (argument.substr(0, 2) != "--") {
      if (argument.size() > 1 && argument.front() == '-') {
        fail("unrecognized option " + quoted(argument) + "; the options are " + optionList());
      } else {
        fail("unexpected argument " + quoted(argument) + "; the options are " + optionList());
      }
      return;
    }
    argument.remove_prefix(2);
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Lookup lookup = findOption(name);
    if (!lookup.option) return fail(lookup.error);
    const OptionSpec& option = *lookup.option;
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    if (option.argument == Argument::None && value) {
      return fail("option '--" + std::string(option.name) + "' takes no value");
    }
    if (option.argument == Argument::Required && !value) {
      if (next_ >= arguments_.size()) {
        return fail("option '--" + std::string(option.name) + "' needs a value" +
                    valueHint(option));
      }
      value = arguments_[next_++];
    }
    apply(option, value);
  }

  static std::string valueHint(const OptionSpec& option) {
    switch (option.id) {
      case OptionId::Parameter:
        return " (the form takes " + acceptedValuesText(option.field) + ")";
      case OptionId::Format:
        return ": text, json or csv";
      case OptionId::Report:
        return ": a file name, or - for standard output";
      case OptionId::Batch:
        return ": a file name, or - for standard input";
      default:
        return {};
    }
  }

  void apply(const OptionSpec& option, std::optional<std::string_view> value) {
    CommandLine& command = result_.command;
    const std::string spelled = "--" + std::string(option.name);
    switch (option.id) {
      case OptionId::Help:
      case OptionId::Version:
        command.action = option.id == OptionId::Help ? CommandAction::Help : CommandAction::Version;
        finished_ = true;
        return;
      case OptionId::Parameter: {
        if (value->empty()) return fail(spelled + " needs a value" + valueHint(option));
        const ParameterValue read = readParameterValue(option.field, *value);
        if (!read.error.empty()) return fail(spelled + " " + read.error);
        numberFieldValue(command.profile, option.field) = read.value;
        given_.answerOptions.push_back(spelled);
        return;
      }
      case OptionId::Report:
        if (value->empty()) return fail(spelled + " needs a value" + valueHint(option));
        command.reportFile = std::string(*value);
        given_.answerOptions.push_back(spelled);
        return;
      case OptionId::Print:
        if (value && value->empty()) return fail("--print= names no destination");
        command.print = true;
        command.printDestination = value ? std::string(*value) : std::string();
        given_.answerOptions.push_back(spelled);
        return;
      case OptionId::Name:
        command.customerName = std::string(*value);
        given_.answerOptions.push_back(spelled);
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
        if (value->empty()) return fail(spelled + " needs a value" + valueHint(option));
        command.batchFile = std::string(*value);
        command.action = CommandAction::Batch;
        given_.batch = true;
        return;
    }
  }

  void checkCombination() {
    const CommandLine& command = result_.command;
    if (given_.batch) {
      if (!given_.answerOptions.empty()) {
        return fail("--batch cannot be combined with " + given_.answerOptions.front() +
                    ": a batch takes its profiles from its rows");
      }
      if (given_.format && command.format != AnswerFormat::Csv) {
        return fail("--batch writes csv; it cannot be combined with another --format");
      }
      return;
    }
    if (command.reportFile == "-" && given_.format) {
      return fail(
          "--report - writes the report to standard output; it cannot be combined with --format");
    }
  }

  std::span<const std::string_view> arguments_;
  std::size_t next_ = 0;
  bool finished_ = false;
  Given given_;
  ParsedCommandLine result_;
};

std::string column(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size() + 1), ' ');
  return text;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  return Parser(arguments).parse();
}

std::string helpText() {
  constexpr std::size_t kWidth = 22;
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
    text += column("  --" + std::string(parameterName(field)) + "=" + metavariables[field], kWidth);
    text += std::string(descriptions[field]) + "\n";
    text += std::string(kWidth, ' ') + "(" + acceptedValuesText(field) + "; start value " +
            std::to_string(numberFieldValue(start, field)) + ")\n";
  }
  text += column("  --format=FORMAT", kWidth) + "the answer as text (the default), json or csv\n";
  text += column("  --report=FILE", kWidth) + "also write the report to FILE (- for standard\n";
  text += std::string(kWidth, ' ') + "output, in place of the answer)\n";
  text +=
      column("  --print[=DEST]", kWidth) + "also print the report, on the CUPS destination DEST\n";
  text += std::string(kWidth, ' ') + "or else the user's default one\n";
  text += column("  --name=NAME", kWidth) + "the customer's name on the report\n";
  text += column("  --batch=FILE", kWidth) + "answer every profile of the CSV file FILE (- for\n";
  text += std::string(kWidth, ' ') + "standard input); its header names the parameters\n";
  text += column("  --help", kWidth) + "display this help and exit\n";
  text += column("  --version", kWidth) + "output version information and exit\n";
  text +=
      "\n"
      "Exit status: 0 when every answer was given; 1 when a batch had bad rows or\n"
      "could not be read or written; 2 for a command line that is refused; the\n"
      "failure's number when the report could not be written or printed.\n";
  return text;
}

std::string versionText() { return "quobex " QUOBEX_VERSION "\n"; }

}  // namespace quobex
