#pragma once

#include "platform/apikey.h"
#include "support/keyringsession.h"

// For a case that needs no fleet key at all, with the environment key blank: the key is then
// read from the keychain. Outside the private keyring session that keychain is the user's, so
// the case skips; inside it, the fleet key another test may have left is removed first. The
// test must be registered KEYRING, so that no other keychain test runs meanwhile.
#define TELMOKAR_REQUIRE_NO_STORED_KEY()                                                           \
  do {                                                                                             \
    if (!telmokar::test::inKeyringSession())                                                       \
      QSKIP("falls back to the keychain: only inside scripts/with-keyring");                       \
    QVERIFY2(storeAPIKey(QString()), "could not remove the stored fleet key");                     \
  } while (false)
