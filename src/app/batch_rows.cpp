// How a batch's rows are written: CSV cells, or JSON Lines objects.
#include "app/batch.h"
#include "app/form.h"
#include "app/form_grid.h"

namespace quobex {

namespace {

void appendStartValue(std::string& out, int field) {
  out += std::to_string(numberFieldValue(ServerProfile{}, field));
}

}  // namespace

// A field as it was written where that is good CSV, else its text quoted
// whole, so that no quote it holds spills into the cells after it.
void appendCsvField(std::string& out, const CsvField& field) {
  if (isWellFormed(field)) {
    out += field.raw;
  } else {
    appendCsvText(out, field.raw);
  }
}

// "columns": the copied columns by their names, where there are any.
void BatchProcessor::appendJsonColumns(std::string& rows) const {
  if (copiedNames_.empty()) return;
  rows += "\"columns\":{";
  for (std::size_t i = 0; i < copiedNames_.size(); ++i) {
    if (i > 0) rows += ',';
    appendJsonString(rows, copiedNames_[i]);
    rows += ':';
    appendJsonString(rows, i < row_.copied.size() ? csvValueText(row_.copied[i]) : "");
  }
  rows += "},";
}

void BatchProcessor::writeGoodRow(const Answer& answer, std::string& rows) const {
  if (options_.json) {
    rows += '{';
    appendJsonColumns(rows);
    appendJsonMembers(rows, answer);
    rows += "}\n";
    return;
  }
  for (const CsvField& field : row_.copied) {
    appendCsvField(rows, field);
    rows += ',';
  }
  appendCsvCells(rows, answer, answerColumns_);
  rows += ",\n";
}

void BatchProcessor::writeBadRow(std::string& rows) const {
  const std::string error = row_.cellWhere.empty() ? row_.what : row_.cellWhere + ": " + row_.what;
  if (options_.json) {
    rows += '{';
    appendJsonColumns(rows);
    rows += "\"given\":{";
    bool first = true;
    for (int field = 0; field < kNumberFieldCount; ++field) {
      if (!row_.hasGiven[field]) continue;
      if (!first) rows += ',';
      first = false;
      appendJsonString(rows, parameterName(field));
      rows += ':';
      appendJsonString(rows, csvValueText(row_.given[field]));
    }
    rows += "},\"error\":";
    appendJsonString(rows, error);
    rows += "}\n";
    return;
  }
  for (std::size_t i = 0; i < copiedNames_.size(); ++i) {
    if (i < row_.copied.size()) appendCsvField(rows, row_.copied[i]);
    rows += ',';
  }
  for (int field = 0; field < kNumberFieldCount; ++field) {
    if (field == options_.mostField) {
      // Not found: left empty.
    } else if (row_.hasGiven[field]) {
      appendCsvField(rows, row_.given[field]);
    } else if (!named_[field]) {
      appendStartValue(rows, field);
    }
    rows += ',';
  }
  if (answerColumns_.within) {
    if (namesWithin_) {
      appendCsvField(rows, row_.withinGiven);
    } else if (options_.within) {
      rows += options_.within->text;
    }
    rows += ',';
  }
  rows += ',';  // kilobytes and megabytes
  if (answerColumns_.terms) rows.append(static_cast<std::size_t>(kRamTermCount), ',');
  rows += ',';
  appendCsvText(rows, error);
  rows += '\n';
}

}  // namespace quobex
