#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A "multipart/form-data" body: the text fields in order, then exactly one file. Written byte
// for byte by hand; only the file name is cleaned (quotes and line breaks removed).
QByteArray makeMultipartBody(const QString &boundary, const QList<QPair<QString, QString>> &fields,
                             const QString &fileFieldName, const QString &fileName,
                             const QString &mimeType, const QByteArray &fileBytes);

// "Boundary-" and a fresh upper-case UUID; every request gets its own.
QString makeMultipartBoundary();
