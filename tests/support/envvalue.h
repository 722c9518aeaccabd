#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class EnvValue {
public:
  EnvValue(const char *name, const QByteArray &value) : m_name(name), m_saved(qgetenv(name)) {
    qputenv(name, value);
  }
  ~EnvValue() { qputenv(m_name, m_saved); }
  EnvValue(const EnvValue &) = delete;
  EnvValue &operator=(const EnvValue &) = delete;

private:
  const char *m_name;
  QByteArray m_saved;
};
