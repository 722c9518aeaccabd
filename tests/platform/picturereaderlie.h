#pragma once

// What the lying test reader (picturereader_liar.cpp) answers to a request whose bytes are
// "lie:" followed by this: the header as given, but for its number, as often as asked.
#include "platform/imaging/picturereaderwire.h"

#include <QByteArray>
#include <cstring>

struct PictureReaderLie {
  platform::picturewire::AnswerHeader header;
  // Added to the request's number: 0 answers the question asked.
  qint64 numberChange = 0;
  quint32 answers = 1;
  // Sent after each header: the byte at offset i is i % 251.
  quint64 rowBytes = 0;
  // Ends the reader once the lie is told.
  quint32 thenEnd = 0;

  QByteArray request() const {
    return QByteArray("lie:") + QByteArray(reinterpret_cast<const char *>(this), sizeof *this);
  }
  static bool read(const QByteArray &bytes, PictureReaderLie &lie) {
    if (!bytes.startsWith("lie:") || bytes.size() != qsizetype(4 + sizeof lie)) return false;
    std::memcpy(&lie, bytes.constData() + 4, sizeof lie);
    return true;
  }
};
