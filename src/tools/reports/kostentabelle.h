#pragma once

#include "tools/model/kosten.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class ActivitySpinner;

namespace KostenTabelle {

// The loaded items narrowed by the search text (trimmed of spaces and tabs), matched without
// regard to case against tool, kind label, supplier, note and damage title.
QList<Kostenposten> gefilterteKosten(const QList<Kostenposten> &kosten, const QString &suche);

// The first description line: supplier and note joined by " · ", "–" without either.
QString beschreibung(const Kostenposten &posten);

// The tool, the kind, the amount and the date, joined by " · ".
QString zusammenfassung(const Kostenposten &posten);

// A cancellation may be sent: a reason that is not only blanks, at most 500 characters.
bool grundGueltig(const QString &grund);

struct Aktionen {
  std::function<void(bool)> stornierteWaehlen; // the chips "Gültig" (false), "Storniert" (true)
  std::function<void(const Kostenposten &)> stornieren;
};

// What the card knows about its items beyond the items themselves.
struct Stand {
  bool geladen = true;            // items were loaded at least once
  std::optional<QString> fehler;  // the last load failed: what is shown instead, and why
  std::optional<QString> hinweis; // the items shown are not those of the chosen period or chip
  std::function<void()> erneut;   // "Erneut laden"
};

// The table card of the cost items with its two chips, the rows or the empty text; before the
// first load its progress or its failure, never "no items".
QWidget *karte(const QList<Kostenposten> &kosten, const QString &suche, bool stornierte,
               const Aktionen &aktionen, const Stand &stand = {});

} // namespace KostenTabelle

// The dialog that cancels one cost item with a required reason.
class StornoDialog : public QDialog {
  Q_OBJECT

public:
  StornoDialog(const Kostenposten &posten, std::function<void(QString)> bestaetigen,
               QWidget *parent = nullptr);

  const Kostenposten &posten() const { return m_posten; }
  void setArbeitet(bool arbeitet);
  QPlainTextEdit *grundFeld() const { return m_grund; }
  QPushButton *stornierenKnopf() const { return m_stornieren; }

private:
  void knopfAnpassen();

  Kostenposten m_posten;
  std::function<void(QString)> m_bestaetigen;
  bool m_arbeitet = false;
  QPlainTextEdit *m_grund;
  QPushButton *m_stornieren;
  ActivitySpinner *m_spinner;
};
