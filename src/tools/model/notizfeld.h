#pragma once

#include <QJsonObject>
#include <QString>

// The free-text note of a Tools input: the service keeps at most 500 visible characters of it,
// counted without the blanks at its ends, which are never sent.

// Whether `notiz` is longer than the service keeps.
bool notizZuLang(const QString &notiz);

// Puts the trimmed note into `body` as "notiz"; a note of nothing but blanks is left out.
void notizEinfuegen(QJsonObject &body, const QString &notiz);
