#pragma once

#include "dovid/importexport/csvimportsheet.h"

#include <QHash>
#include <QStringList>
#include <optional>

// An import sheet over one parser's result: keeps the result, finds a row by its line and
// answers the sheet's questions about the file. `Result` holds `rows` (each with its line as
// `id` and `isValid()`), `recognizedColumns`, `ignoredColumns` and `fileError`; `columnTitle`
// names a recognised column.
template <typename Result, auto columnTitle> class ParsedCSVImportSheet : public CSVImportSheet {
public:
  const std::optional<Result> &result() const { return m_result; }

protected:
  using CSVImportSheet::CSVImportSheet;

  void keepResult(Result result) {
    m_result = std::move(result);
    m_rowOfLine.clear();
    for (qsizetype row = 0; row < m_result->rows.size(); ++row)
      m_rowOfLine.insert(m_result->rows[row].id, row);
  }
  const auto &rowOfLine(int line) const { return m_result->rows[m_rowOfLine.value(line)]; }

  void clearResult() override { m_result.reset(); }
  bool hasResult() const override { return m_result.has_value(); }
  std::optional<QString> fileError() const override {
    return m_result ? m_result->fileError : std::nullopt;
  }
  QStringList recognizedColumnTitles() const override {
    QStringList titles;
    if (m_result)
      for (const auto field : m_result->recognizedColumns)
        titles << columnTitle(field);
    return titles;
  }
  QStringList ignoredColumns() const override {
    return m_result ? m_result->ignoredColumns : QStringList();
  }
  int rowCount() const override { return m_result ? static_cast<int>(m_result->rows.size()) : 0; }
  QList<int> validLines() const override {
    QList<int> lines;
    if (m_result)
      for (const auto &row : m_result->rows)
        if (row.isValid()) lines << row.id;
    return lines;
  }

private:
  std::optional<Result> m_result;
  QHash<int, qsizetype> m_rowOfLine;
};
