#pragma once

#include <QTest>
#include <QtGlobal>

namespace telmokar::test {

// Keychain tests read, write and delete the app's real service names. Outside the throwaway
// keyring of scripts/with-keyring they would hit the keyring of whoever runs them (a plain
// `ctest` on a desktop deletes that person's fleet key), so there they do not run.
inline bool inKeyringSession() {
  return qgetenv("TELMOKAR_KEYRING_SESSION") == "1";
}

} // namespace telmokar::test

// At the start of initTestCase: skips every test of the program outside the private session.
#define TELMOKAR_REQUIRE_KEYRING_SESSION()                                                         \
  do {                                                                                             \
    if (!telmokar::test::inKeyringSession())                                                       \
      QSKIP("uses the real keychain items: runs only inside scripts/with-keyring");                \
  } while (false)
