/*
 * Gives pages that list records a common way to load, draw and change their rows. Content is not
 * updated in place: inhaltBauen() builds it anew from the current members and swaps it into the
 * scroll area. A subclass calls einrichten() from its constructor, reports failed loads to
 * ladenFehlgeschlagen() and runs row changes through aendern(). m_arbeitetAn holds the record
 * being changed; the row helpers read it while building, so setting it shows only after a rebuild.
 */
#include "tools/staff/stammseite.h"

#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

KlickZeile::KlickZeile(const QString &name, const QString &hinweis, std::function<void()> oeffnen,
                       QWidget *parent)
    : ListenZeile(QString(), parent) {
  setAccessibleName(name);
  setAccessibleDescription(hinweis);
  setToolTip(hinweis);
  connect(this, &QAbstractButton::clicked, this, [oeffnen = std::move(oeffnen)] {
    if (oeffnen) oeffnen();
  });
}

namespace stammseite {

// The text is centred between two stretches: index 0 is a stretch, 1 the label, 2 a stretch.
// StandorteListeView::karten() casts this layout to QVBoxLayout and inserts a button at index 2,
// so the layout type and the order must stay.
QWidget *leerText(const QString &text, int mindestHoehe) {
  auto *feld = new QWidget;
  feld->setMinimumHeight(mindestHoehe);
  auto *column = new QVBoxLayout(feld);
  column->setSpacing(8);
  column->addStretch(1);
  auto *label =
      new DesignText(text, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
  label->setObjectName(QStringLiteral("leerText"));
  label->setAlignment(Qt::AlignCenter);
  label->setLineLimit(0);
  column->addWidget(label);
  column->addStretch(1);
  return feld;
}

QHBoxLayout *zeilenLayout(QWidget *zeile, int abstand) {
  auto *row = rowLayout(zeile, abstand, {16, 10, 16, 10});
  return row;
}

DesignText *zelle(const QString &text, const QFont &schrift, ThemeColor farbe) {
  auto *label = new DesignText(text, schrift, std::move(farbe));
  label->setLineLimit(1);
  return label;
}

QString zaehlerText(qsizetype gezeigt, std::optional<qint64> alle) {
  if (!alle) return QStringLiteral("–");
  return QStringLiteral("%1 von %2").arg(gezeigt).arg(*alle);
}

void inhaltErsetzen(QScrollArea *bereich, QWidget *neu) {
  // Read before the swap, since the swap can move the bar. The bar clamps the value to its range
  // when it is set back, so shorter content ends up at its own end.
  const int position = bereich->verticalScrollBar()->value();
  inhaltTauschen(bereich, neu);
  bereich->verticalScrollBar()->setValue(position);
}

} // namespace stammseite

using namespace stammseite;

StammListenSeite::StammListenSeite(ToolsAnmeldung &anmeldung, const QString &objektName,
                                   const QString &bereichName, LadeTexte ladeTexte, bool oben,
                                   QWidget *parent)
    : ListenSeite(objektName, bereichName, Laden::beimErstenZeigen, parent), m_anmeldung(anmeldung),
      m_ladeTexte(std::move(ladeTexte)), m_oben(oben) {
  rollbereich()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Must be called from the subclass's constructor, not from this class's: building the content
// calls pure virtual methods such as karten(), which cannot run before the subclass part exists.
void StammListenSeite::einrichten() {
  aufbauen();
  connect(&m_anmeldung, &ToolsAnmeldung::zustandChanged, this, [this] {
    kopfBauen();
    inhaltBauen();
  });
}

// Shows the first of three widgets that is not null: ohneRecht(), then the load's state, then
// karten(). So karten() runs only when the other two gave nothing, and someone without the right
// sees neither progress nor error.
void StammListenSeite::inhaltBauen() {
  zusammenfassungsZeile().anzeigen(zusammenfassungsLabel());
  QWidget *inhalt = ohneRecht();
  if (!inhalt) inhalt = ladeStand(nichtsGeladen(), m_ladeFehler.value_or(QString()), m_ladeTexte);
  if (!inhalt) inhalt = karten();
  auto *rand = new QWidget;
  auto *column = new QVBoxLayout(rand);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(inhalt);
  if (m_oben) column->addStretch(1);
  inhaltErsetzen(rollbereich(), rand);
}

ToolsAPI StammListenSeite::api() const {
  return m_anmeldung.api(toolsToken());
}

// laden() goes on although its task is dropped here, as QCoro starts a task at once and does not
// tie it to the returned object.
std::function<void()> StammListenSeite::neuLaden() {
  QPointer<StammListenSeite> self(this);
  return [self] {
    if (self) self->laden();
  };
}

void StammListenSeite::blattOeffnen(QDialog *blatt) {
  blatt->setAttribute(Qt::WA_DeleteOnClose);
  blatt->open();
}

// The session check comes first: if the refusal ended the session, neither the state nor the error
// text is touched. An empty `keineBerechtigung` falls back to the error's own message.
bool StammListenSeite::ladenFehlgeschlagen(const ToolsAPIFehler &fehler,
                                           const QString &keineBerechtigung) {
  if (m_anmeldung.expireOnRefusal(fehler)) return false;
  setZustand(Zustand::fehler);
  m_ladeFehler =
      fehler.art == ToolsAPIFehler::Art::keineBerechtigung && !keineBerechtigung.isEmpty()
          ? keineBerechtigung
          : fehler.meldung();
  return true;
}

KopfZusammenfassung StammListenSeite::zweiZahlen(std::optional<qint64> erste, const QString &mitte,
                                                 std::optional<qint64> zweite,
                                                 const QString &ende) {
  KopfZusammenfassung zeile;
  zeile.zahl(erste, AppTheme::Colors::textPrimary().color())
      .text(mitte)
      .zahl(zweite, AppTheme::Colors::accent().color())
      .text(ende);
  return zeile;
}

QWidget *StammListenSeite::chipLeiste(bool archiv, const std::function<void(bool)> &waehlen,
                                      const QString &text) {
  auto *leiste = new QWidget;
  auto *column = columnLayout(leiste, 0);
  auto *row = rowLayout(nullptr, 6, {12, 8, 12, 8});
  for (QWidget *chip : archivChips(archiv, waehlen))
    row->addWidget(chip);
  row->addStretch(1);
  if (!text.isEmpty())
    row->addWidget(new DesignText(text, AppTheme::textStyle(TextStyle::caption),
                                  AppTheme::Colors::secondary()));
  column->addLayout(row);
  column->addWidget(trennlinie(0));
  return leiste;
}

// Whether the button is locked is fixed when it is built, so aendern() rebuilds the content both
// after setting and after clearing m_arbeitetAn.
TelmokarTextAction *StammListenSeite::zeilenKnopf(const QString &titel, const QString &datensatz,
                                                  std::function<void()> aktion) {
  const bool gesperrt = m_arbeitetAn.has_value();
  auto *knopf = new TelmokarTextAction(titel, false, TelmokarTextAction::Tone::accent, std::nullopt,
                                       std::move(aktion));
  knopf->setAccessibleName(titel);
  knopf->setAccessibleDescription(gesperrt ? datensatz + QStringLiteral(" – ") + kGesperrt
                                           : datensatz);
  knopf->setToolTip(gesperrt ? kGesperrt : QString());
  knopf->setEnabled(!gesperrt);
  return knopf;
}

QWidget *StammListenSeite::aktionsZelle(qint64 id, const std::function<QList<QWidget *>()> &knoepfe,
                                        int abstand) {
  auto *zelle = new QWidget;
  auto *row = rowLayout(zelle, abstand);
  // An unset m_arbeitetAn equals no id. While record 7 is changed, row 7 gets the spinner and
  // `knoepfe` is not called; row 8 gets its buttons, which zeilenKnopf() disables.
  if (m_arbeitetAn == id) {
    auto *spinner = new ActivitySpinner(14);
    spinner->setAccessibleName(QStringLiteral("Änderung läuft"));
    row->addWidget(spinner);
  } else {
    for (QWidget *knopf : knoepfe())
      row->addWidget(knopf);
  }
  row->addStretch(1);
  return zelle;
}

// Does not check for a change already running. There is one slot for the id, so a second call
// would overwrite it and the first to end would clear it; callers test arbeitetAn() before, as
// StandorteListeView::archivieren() does.
QCoro::Task<> StammListenSeite::aendern(qint64 id,
                                        QCoro::Task<std::optional<ToolsAPIFehler>> anfrage,
                                        std::function<void(const ToolsAPIFehler &)> abgelehnt) {
  QPointer<StammListenSeite> self(this);
  m_arbeitetAn = id;
  inhaltBauen();
  const std::optional<ToolsAPIFehler> fehler = co_await std::move(anfrage);
  if (!self) co_return;
  if (fehler)
    abgelehnt(*fehler);
  else
    co_await laden();
  // laden() can wait too, so the page may have gone meanwhile. The id is cleared only after the
  // reload, which keeps the spinner and the locked buttons until then.
  if (!self) co_return;
  m_arbeitetAn.reset();
  inhaltBauen();
  Q_EMIT aktionBeendet();
}

void StammListenSeite::aenderungAbgelehnt(const ToolsAPIFehler &fehler,
                                          const QString &keineBerechtigung) {
  if (m_anmeldung.expireOnRefusal(fehler)) return;
  aenderungNichtMoeglich(fehler.art == ToolsAPIFehler::Art::keineBerechtigung ? keineBerechtigung
                                                                              : fehler.meldung());
}

// open() does not block, so aendern() goes on to free the rows while the alert is still up. As
// default and escape button, "OK" answers both Return and Escape.
void StammListenSeite::aenderungNichtMoeglich(const QString &meldung) {
  const QString titel = QStringLiteral("Änderung nicht möglich");
  auto *alert = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, this);
  alert->setObjectName(QStringLiteral("aenderungNichtMoeglich"));
  alert->setInformativeText(meldung);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  QPushButton *ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
  alert->setDefaultButton(ok);
  alert->setEscapeButton(ok);
  alert->open();
}
