#pragma once

#include <QString>
#include <QStringList>
#include <expected>

// Why a JSON record did not decode: what went wrong and where (the coding path of keys).
struct DecodeError {
  enum class Kind { ValueNotFound, DataCorrupted, TypeMismatch, KeyNotFound };

  Kind kind = Kind::DataCorrupted;
  QStringList codingPath;
  QString debugDescription;

  bool operator==(const DecodeError &) const = default;
};

template <typename T> using Decoded = std::expected<T, DecodeError>;
