#pragma once

#include <QLibrary>
#include <QString>

namespace platform {

// A library the program loads only when it first needs it, and the functions it takes from
// it. The library stays loaded for the rest of the process.
class LaterLibrary {
public:
  LaterLibrary(const QString &name, int version) : m_library(name, version) {
    m_loaded = m_library.load();
  }

  // Points `function` at the library's `symbol`; false when the library or the symbol is
  // missing.
  template <typename Function> bool resolve(Function &function, const char *symbol) {
    function = m_loaded ? reinterpret_cast<Function>(m_library.resolve(symbol)) : nullptr;
    return function != nullptr;
  }

private:
  QLibrary m_library;
  bool m_loaded = false;
};

} // namespace platform
