#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A message of a form's input check and the field it is about, so a form can show it there.
template <typename Feld> struct FeldMeldung {
  Feld feld;
  QString text;

  bool operator==(const FeldMeldung &) const = default;
};

// The texts of the messages, in their order.
template <typename Feld> QStringList meldungsTexte(const QList<FeldMeldung<Feld>> &meldungen) {
  QStringList texte;
  for (const FeldMeldung<Feld> &meldung : meldungen)
    texte << meldung.text;
  return texte;
}
