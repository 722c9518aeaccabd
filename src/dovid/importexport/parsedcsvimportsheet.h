#pragma once

#include "dovid/importexport/csvimportsheet.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>

// An import sheet over one parser's result: runs the parser on the reading thread, keeps the
// result, finds a row by its line and answers the sheet's questions about the file. `Result`
// holds `rows` (each with its line as `id` and `isValid()`, in file order), `recognizedColumns`,
// `ignoredColumns` and `fileError`; `columnTitle` names a recognised column.
template <typename Result, auto columnTitle> class ParsedCSVImportSheet : public CSVImportSheet {
public:
  const std::optional<Result> &result() const { return m_result; }

protected:
  using CSVImportSheet::CSVImportSheet;
  using Parser = std::function<Result(QByteArray utf8, CSVParseControl &control)>;

  using Row = typename decltype(Result::rows)::value_type;

  // The parse of a file's text; it runs on the reading thread, so it holds copies of whatever
  // it checks against.
  virtual Parser parser() const = 0;
  // The cell of one of the sheet's own columns, between the status and the hint.
  virtual CSVPreviewCell fieldCell(const Row &row, int column) const = 0;
  // The template file's text.
  virtual QString templateText() const = 0;

  // Every sheet starts with the line and the status, and ends with the hint.
  CSVPreviewCell cell(int rowIndex, int column) const final {
    const Row &row = m_result->rows[rowIndex];
    if (column == 0)
      return {QString::number(row.id), std::nullopt, QString(), QString(), true, true};
    if (column == 1) return statusCell(row.id, !row.isValid());
    if (column >= previewModel()->columnCount() - 1) return hintCell(row.id, row.issues);
    return fieldCell(row, column);
  }
  // With a byte order mark, so that spreadsheets read the template as UTF-8.
  QByteArray templateBytes() const final {
    return QByteArrayLiteral("\xEF\xBB\xBF") + templateText().toUtf8();
  }

  CSVFileReading::Check fileCheck() override {
    return [parse = parser(), this](QByteArray utf8, CSVParseControl &control) {
      auto result = std::make_shared<Result>(parse(std::move(utf8), control));
      // Run on the interface thread, and only while the sheet and its reading live.
      return std::function<void()>([this, result] { keepResult(std::move(*result)); });
    };
  }

  void keepResult(Result result) {
    m_result = std::move(result);
    m_validLines.clear();
    for (const auto &row : m_result->rows)
      if (row.isValid()) m_validLines << row.id;
  }
  const auto &rowOfLine(int line) const { return m_result->rows[rowIndexOfLine(line)]; }
  int rowIndexOfLine(int line) const override {
    // Rows keep the file's order, so their lines ascend.
    const auto &rows = m_result->rows;
    const auto found =
        std::lower_bound(rows.begin(), rows.end(), line,
                         [](const auto &row, int wanted) { return row.id < wanted; });
    return static_cast<int>(found - rows.begin());
  }

  void clearResult() override {
    m_result.reset();
    m_validLines.clear();
  }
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
  const QList<int> &validLines() const override { return m_validLines; }

private:
  std::optional<Result> m_result;
  QList<int> m_validLines;
};
