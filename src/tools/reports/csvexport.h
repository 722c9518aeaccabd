#pragma once

#include "tools/model/kosten.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The CSV files of the reports: ";" between cells, CR LF after every row, a byte order mark in
// front, and every cell guarded so that a spreadsheet never reads it as a formula.
namespace CSVExport {

// Line breaks become spaces; a cell beginning "=", "+", "-" or "@" that is no number gets a
// leading "'"; a cell with ";" or a double quote is quoted.
QString csvZelle(const QString &text);
QString csvText(const QList<QStringList> &zeilen);
// "129,90", "-1,50", "1000000,00": no grouping.
QString csvBetrag(qint64 cent);
QString kostenCSV(const QList<Kostenposten> &kosten);
QString berichtCSV(const Bericht &bericht);
// The UTF-8 bytes that go into the file.
QByteArray csvDatei(const QString &text);

} // namespace CSVExport
