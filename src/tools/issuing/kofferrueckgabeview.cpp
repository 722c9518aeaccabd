/*
 * Takes an issued case back in two steps within one sheet: a check page with a result picker and a
 * remark for every tool still out, then a summary whose button sends the request. laden() fetches
 * the employee's issues, splits them into open and settled parts and builds the check page. Each
 * edit runs through eingabeLesen(), which copies the widgets into m_eingabe and ends in
 * anzeigen(). That method alone derives the visible page, titles, hints and buttons from the state
 * flags, so a change of state has to be followed by a call to it.
 */
#include "tools/issuing/kofferrueckgabeview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/macpage.h"
#include "designkit/palettecolor.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/objektbildview.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace dialogteile;
using FehlerArt = KofferRueckgabeEingabe::Fehler::Art;

namespace {

// The position in this list doubles as the segment index of the pickers: kontrolleBauen() takes
// the labels from it and eingabeLesen() maps the chosen index back through it.
const QList<KofferKontrolle> &kontrollen() {
  static const QList<KofferKontrolle> alle = KofferKontrolle::alle();
  return alle;
}

// A missing tool is settled before the switch because the switch dereferences zustand; every other
// control has to carry a condition.
QColor kontrollFarbe(const std::optional<KofferKontrolle> &k) {
  if (!k) return AppTheme::Colors::secondary().color();
  if (k->istFehlt()) return AppTheme::Colors::red().color();
  switch (*k->zustand) {
  case RueckgabeZustand::einwandfrei:
    return AppTheme::Colors::green().color();
  case RueckgabeZustand::beschaedigt:
    return AppTheme::Colors::orange().color();
  case RueckgabeZustand::defekt:
    return AppTheme::Colors::red().color();
  }
  // Covers a value outside the three cases, so that each path returns a colour.
  return AppTheme::Colors::secondary().color();
}

QString anzahl(qsizetype n) {
  return ausgabetexte::werkzeugAnzahl(n, QStringLiteral("e"));
}

} // namespace

// Builds the frame that does not depend on loaded data: both headers, the placeholder pages and
// the footer. The check page is added by laden() and the summary by weiter(), which is why their
// pointers can still be null in anzeigen().
KofferRueckgabeView::KofferRueckgabeView(
    const AusgegebenerKoffer &koffer, ToolsAnmeldung &anmeldung,
    std::function<void(const KofferRueckgabeErgebnis &)> onZurueckgenommen, QWidget *parent)
    : AusgabeBlatt(anmeldung, QStringLiteral("KofferRueckgabeView"),
                   QStringLiteral("Koffer zurücknehmen"), {640, 600}, {700, 700}, true, parent),
      m_koffer(koffer), m_onZurueckgenommen(std::move(onZurueckgenommen)) {
  const QString untertitel = koffer.koffer.name + QStringLiteral(" · ") + koffer.mitarbeiter.name;
  m_kopfKontrolle = new ToolsSeitenkopf(QStringLiteral("Koffer zurücknehmen"), untertitel, {});
  m_kopfZusammenfassung =
      new ToolsSeitenkopf(QStringLiteral("Rückgabe bestätigen"), untertitel, {});
  kopfBauen({m_kopfKontrolle, m_kopfZusammenfassung});

  // anzeigen() addresses the first two pages by number, 0 for loading and 1 for the blank one, so
  // they must stay first. Later pages are appended and addressed by pointer.
  m_stapel = new QStackedWidget;
  m_stapel->addWidget(ladeAnzeige(QStringLiteral("Ausgegebene Werkzeuge werden geladen …"), 300));
  m_stapel->addWidget(new QWidget); // a failed load shows nothing
  spalte()->addWidget(m_stapel, 1);

  QPointer<KofferRueckgabeView> self(this);
  m_zurueck = new TelmokarButton(QStringLiteral("Zurück zur Kontrolle"), std::nullopt,
                                 TelmokarButton::Kind::secondary, [self] {
                                   if (self) self->zurueckZurKontrolle();
                                 });
  m_zurueck->setAccessibleName(QStringLiteral("Zurück zur Kontrolle"));
  m_zurueck->setAutoDefault(false);
  // One footer button serves both steps. The flag is read at the click, not when the button is
  // built, so the same callback first leads to the summary and then saves.
  fussBauen(
      QStringLiteral("Weiter zur Zusammenfassung"),
      [this] {
        if (m_zusammenfassung)
          speichern();
        else
          weiter();
      },
      m_zurueck);
  // Has to come last, since it touches the headers, the stack, the back button and the footer
  // button created above.
  anzeigen();
}

QString KofferRueckgabeView::titel() const {
  return m_zusammenfassung ? QStringLiteral("Rückgabe bestätigen")
                           : QStringLiteral("Koffer zurücknehmen");
}

QWidget *KofferRueckgabeView::weiterKnopf() const {
  return knopf()->knopf();
}

// Returns null for an index outside the list, which includes every index before the check page is
// built.
SegmentAuswahl *KofferRueckgabeView::ergebnisAuswahl(int index) const {
  return m_ergebnisse.value(index);
}

QLineEdit *KofferRueckgabeView::teilNotiz(int index) const {
  return m_teilNotizen.value(index);
}

// Fetches the issues of the employee and turns those of this case into the input. geladen() is
// emitted after a success and after a failure that leaves the sheet open.
QCoro::Task<> KofferRueckgabeView::laden() {
  m_laedt = true;
  anzeigen();
  QPointer<KofferRueckgabeView> self(this);
  // The client and the filter values are locals of the coroutine, so they outlast the wait even if
  // the sheet is deleted meanwhile.
  const ToolsAPI api = dienst();
  const AusgabeFilter alle = AusgabeFilter::alle;
  const std::optional<qint64> mitarbeiterID = m_koffer.mitarbeiter.id;
  auto lesen = api.ausgaben(alle, mitarbeiterID);
  const auto ausgaben = co_await std::move(lesen);
  // The sheet can be gone after the wait; no member may be touched before this test.
  if (!self) co_return;
  m_laedt = false;
  if (ausgaben) {
    // The request is narrowed by employee only, so the id of this case issue is passed along to
    // pick out its parts.
    const auto [offen, rest] = KofferRueckgabeEingabe::teileVorbereiten(*ausgaben, m_koffer.id);
    KofferRueckgabeEingabe eingabe;
    eingabe.kofferAusgabeID = m_koffer.id;
    for (const Ausgabe &a : offen)
      eingabe.teile << KofferRueckgabeEingabe::Teil{a, std::nullopt, {}};
    m_eingabe = eingabe;
    m_erledigt = rest;
    kontrolleBauen();
  } else if (ladenFehlgeschlagen(ausgaben.error())) {
    // A true result ends here without a redraw or signal. Otherwise a first load leaves m_eingabe
    // empty, and anzeigen() shows the blank page with the reason in the footer.
    co_return;
  }
  anzeigen();
  Q_EMIT geladen();
}

// Needs m_eingabe to be set. Creates one picker and one remark field per open part, lists the
// settled parts as plain text and closes with the remark for the whole case.
void KofferRueckgabeView::kontrolleBauen() {
  auto *inhalt = new QWidget;
  QVBoxLayout *form = angabenSpalte(inhalt);

  form->addLayout(rueckgabeDaten(
      this,
      ausgabetexte::personText(m_koffer.mitarbeiter.name, m_koffer.mitarbeiter.personalnummer),
      m_koffer.ausgegebenAm, m_koffer.faelligAm));

  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Ausgegebene Werkzeuge kontrollieren")));
  QStringList titel;
  for (const KofferKontrolle &k : kontrollen())
    titel << ausgabetexte::kontrolleLabel(k);
  if (m_eingabe->teile.isEmpty())
    form->addWidget(
        nebenText(QStringLiteral("Für diese Kofferausgabe sind keine Werkzeuge mehr offen.")));
  for (int i = 0; i < m_eingabe->teile.size(); ++i) {
    const Ausgabe &a = m_eingabe->teile.at(i).ausgabe;
    auto *teil = new QWidget;
    auto *teilSpalte = columnLayout(teil, 8, {0, 4, 0, 4});
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    const QString beiAusgabe =
        QStringLiteral("Bei Ausgabe: ") + ausgabetexte::zustandLabel(a.zustandAusgabe);
    werkzeugBildUndName(row, a.werkzeug.id, a.werkzeug.name, beiAusgabe, anmeldung());
    auto *ergebnis = new SegmentAuswahl(QStringLiteral("Ergebnis ") + a.werkzeug.name, titel);
    ergebnis->setFixedWidth(330);
    row->addWidget(ergebnis);
    teilSpalte->addLayout(row);
    auto *notiz = new QLineEdit;
    notiz->setAccessibleName(QStringLiteral("Bemerkung ") + a.werkzeug.name);
    notiz->setPlaceholderText(QStringLiteral("optional"));
    teilSpalte->addWidget(notiz);
    teil->setAccessibleName(a.werkzeug.name + QStringLiteral(", ") + beiAusgabe);
    form->addWidget(teil);
    // Both lists grow in the order of m_eingabe->teile, because eingabeLesen() pairs part, picker
    // and field by index alone.
    m_ergebnisse << ergebnis;
    m_teilNotizen << notiz;
    // The handler also reads m_kofferNotiz, which is created further down, so no picker or field
    // may change its value between here and there.
    connect(ergebnis, &SegmentAuswahl::geaendert, this, [this] { eingabeLesen(); });
    connect(notiz, &QLineEdit::textChanged, this, [this] { eingabeLesen(); });
  }
  m_kontrollHinweis = feldFehlerLabel();
  form->addWidget(m_kontrollHinweis);

  if (!m_erledigt.isEmpty()) {
    form->addSpacing(8);
    form->addWidget(abschnittTitel(QStringLiteral("Bereits vorher zurückgegeben")));
    for (const Ausgabe &a : m_erledigt) {
      auto *zeile = new QWidget;
      auto *row = new QHBoxLayout(zeile);
      row->setContentsMargins(0, 0, 0, 0);
      auto *name = new QLabel(a.werkzeug.name);
      name->setTextFormat(Qt::PlainText);
      row->addWidget(name, 1);
      // A cancelled issue has no return condition to show, so the status is decided before
      // zustandRueckgabe is read.
      const QString status =
          a.status == Ausgabe::Status::storniert
              ? QStringLiteral("Storniert")
              : QStringLiteral("Zurück · ") + ausgabetexte::zustandLabel(a.zustandRueckgabe);
      row->addWidget(new MacStatus(status, AppTheme::Colors::secondary()));
      zeile->setAccessibleName(a.werkzeug.name + QStringLiteral(", ") + status);
      form->addWidget(zeile);
    }
  }

  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Bemerkung zum Koffer")));
  m_kofferNotiz = bemerkungsFeld(QStringLiteral("optional"), 3);
  // The field may shrink to one text line plus 12 pixels: a line spacing of 16 gives a minimum
  // height of 28.
  const int zeile = m_kofferNotiz->fontMetrics().lineSpacing();
  m_kofferNotiz->setMinimumHeight(zeile + 12);
  form->addWidget(m_kofferNotiz);
  connect(m_kofferNotiz, &QPlainTextEdit::textChanged, this, [this] { eingabeLesen(); });
  m_notizHinweis = feldFehlerLabel();
  form->addWidget(m_notizHinweis);
  form->addStretch(1);

  m_kontrollSeite = angabenBereich(inhalt);
  m_stapel->addWidget(m_kontrollSeite);
}

// Rereads the whole form on every change instead of tracking single fields, so m_eingabe matches
// the widgets afterwards. Without a loaded input there are no widgets to read.
void KofferRueckgabeView::eingabeLesen() {
  if (!m_eingabe) return;
  for (int i = 0; i < m_eingabe->teile.size(); ++i) {
    auto &teil = m_eingabe->teile[i];
    // A negative index means that no segment is chosen. The control then stays empty, which keeps
    // an unchecked tool distinct from a missing one.
    const int index = m_ergebnisse.at(i)->auswahl();
    teil.kontrolle =
        index >= 0 ? std::optional<KofferKontrolle>(kontrollen().at(index)) : std::nullopt;
    teil.notiz = m_teilNotizen.at(i)->text();
    // Changing the placeholder emits no textChanged, so this does not call the method again.
    m_teilNotizen.at(i)->setPlaceholderText(
        teil.kontrolle && teil.kontrolle->istFehlt()
            ? QStringLiteral("optional, z. B. auf Baustelle vergessen")
            : QStringLiteral("optional"));
  }
  m_eingabe->notiz = m_kofferNotiz->toPlainText();
  anzeigen();
}

// Stays silent until the first weiter() sets m_versucht, so a fresh form shows no complaint. From
// then on it follows every edit. With „Säge“ and „Bohrer“ unchecked, the text ends in "Säge,
// Bohrer".
std::optional<QString> KofferRueckgabeView::kontrollHinweis() const {
  if (!m_versucht || !m_eingabe) return std::nullopt;
  for (const auto &f : m_eingabe->fehler())
    if (f.art == FehlerArt::nichtKontrolliert)
      return QStringLiteral("Bitte jedes Werkzeug kontrollieren: ") +
             f.namen.join(QStringLiteral(", "));
  return std::nullopt;
}

// Follows the same rule as kontrollHinweis(). The first matching error is enough, so the text
// appears once however many remarks are too long.
std::optional<QString> KofferRueckgabeView::notizHinweis() const {
  if (!m_versucht || !m_eingabe) return std::nullopt;
  for (const auto &f : m_eingabe->fehler())
    if (f.art == FehlerArt::notizZuLang)
      return QStringLiteral("Bemerkungen dürfen höchstens 500 Zeichen lang sein.");
  return std::nullopt;
}

// Does not wait for m_versucht, since it describes a valid choice and not an error. The summary
// page takes its warning from here.
std::optional<QString> KofferRueckgabeView::fehltWarnung() const {
  if (!m_eingabe || m_eingabe->fehlendeTeile().isEmpty()) return std::nullopt;
  return QStringLiteral("Fehlende Werkzeuge werden nicht zurückgebucht. Sie bleiben bei ") +
         m_koffer.mitarbeiter.name +
         QStringLiteral(" als ausgegeben und können später einzeln zurückgenommen werden.");
}

// Builds the page anew on each call, because the labels are fixed texts and would not follow a
// later change on the check page.
void KofferRueckgabeView::zusammenfassungBauen() {
  if (m_zusammenfassungSeite) {
    // removeWidget() only takes the page out of the stack and does not delete it, hence the
    // separate deleteLater().
    m_stapel->removeWidget(m_zusammenfassungSeite);
    m_zusammenfassungSeite->deleteLater();
  }
  auto *inhalt = new QWidget;
  QVBoxLayout *form = angabenSpalte(inhalt);
  auto *werte = new QFormLayout;
  const auto wert = [werte](const QString &label, const QString &text,
                            std::optional<QColor> farbe = std::nullopt) {
    auto *feld = new QLabel(text);
    feld->setTextFormat(Qt::PlainText);
    feld->setAccessibleName(label + QStringLiteral(": ") + text);
    if (farbe) {
      setPaletteColor(feld, QPalette::WindowText, *farbe);
    }
    werte->addRow(label, feld);
  };
  const qsizetype zurueck = m_eingabe->zurueckgegebeneTeile().size();
  const qsizetype fehlend = m_eingabe->fehlendeTeile().size();
  wert(QStringLiteral("Koffer"), m_koffer.koffer.name);
  wert(QStringLiteral("Mitarbeiter"), m_koffer.mitarbeiter.name);
  wert(QStringLiteral("Zurück"), anzahl(zurueck));
  wert(QStringLiteral("Fehlend"), anzahl(fehlend),
       fehlend > 0 ? std::optional<QColor>(AppTheme::Colors::red().color()) : std::nullopt);
  form->addLayout(werte);

  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Kontrolle")));
  for (const auto &teil : m_eingabe->teile) {
    auto *zeile = new QWidget;
    auto *row = new QHBoxLayout(zeile);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texte = new QVBoxLayout;
    texte->setSpacing(2);
    auto *name = new QLabel(teil.ausgabe.werkzeug.name);
    name->setTextFormat(Qt::PlainText);
    texte->addWidget(name);
    // A remark made only of blanks gets no line here. The trimming is for display; m_eingabe keeps
    // the text as typed.
    const QString notiz = teil.notiz.trimmed();
    if (!notiz.isEmpty()) texte->addWidget(nebenText(notiz));
    row->addLayout(texte, 1);
    const QString status =
        teil.kontrolle ? ausgabetexte::kontrolleLabel(*teil.kontrolle) : QStringLiteral("–");
    row->addWidget(new MacStatus(status, ThemeColor::fixed(kontrollFarbe(teil.kontrolle))), 0,
                   Qt::AlignTop);
    QStringList name11y{teil.ausgabe.werkzeug.name, status};
    if (!notiz.isEmpty()) name11y << notiz;
    zeile->setAccessibleName(name11y.join(QStringLiteral(", ")));
    form->addWidget(zeile);
  }
  if (const auto warnung = fehltWarnung()) {
    form->addSpacing(8);
    form->addWidget(symbolText(QStringLiteral("exclamationmark.triangle"),
                               AppTheme::Colors::orange().color(), *warnung));
  }
  form->addStretch(1);
  m_zusammenfassungSeite = angabenBereich(inhalt);
  m_stapel->addWidget(m_zusammenfassungSeite);
}

// Brings every visible part in line with the state and can be called at any time after
// construction.
void KofferRueckgabeView::anzeigen() {
  setWindowTitle(titel());
  setAccessibleName(titel());
  m_kopfKontrolle->setVisible(!m_zusammenfassung);
  m_kopfZusammenfassung->setVisible(m_zusammenfassung);
  // The order matters: loading hides everything else, a missing input comes next, and the summary
  // wins over the check page only while its flag is set.
  if (m_laedt)
    m_stapel->setCurrentIndex(0);
  else if (!m_eingabe)
    m_stapel->setCurrentIndex(1);
  else if (m_zusammenfassung && m_zusammenfassungSeite)
    m_stapel->setCurrentWidget(m_zusammenfassungSeite);
  else if (m_kontrollSeite)
    m_stapel->setCurrentWidget(m_kontrollSeite);
  // The hint labels exist only once the check page has been built.
  if (m_kontrollHinweis) zeigen(m_kontrollHinweis, kontrollHinweis());
  if (m_notizHinweis) zeigen(m_notizHinweis, notizHinweis());

  m_zurueck->setVisible(m_zusammenfassung);
  // Going back is locked while a save is running.
  m_zurueck->setEnabled(!speichert());
  grundSetzen(m_zurueck,
              speichert() ? QStringLiteral("Die Rückgabe wird gespeichert.") : QString());
  knopf()->setTitel(m_zusammenfassung ? QStringLiteral("Rückgabe speichern")
                                      : QStringLiteral("Weiter zur Zusammenfassung"));
  // The first matching reason wins, with a running save ahead of loading and loading ahead of a
  // missing input. An empty text means that nothing stands in the way.
  const QString grund = speichert()  ? QStringLiteral("Die Rückgabe wird gespeichert.")
                        : m_laedt    ? QStringLiteral("Die ausgegebenen Werkzeuge werden geladen.")
                        : !m_eingabe ? QStringLiteral("Die ausgegebenen Werkzeuge konnten nicht "
                                                      "geladen werden.")
                                     : QString();
  fussZeigen(grund);
}

// Moves on to the summary only when the input has no errors; otherwise the check page stays and
// now shows its hints.
void KofferRueckgabeView::weiter() {
  m_versucht = true;
  if (!m_eingabe) {
    anzeigen();
    return;
  }
  eingabeLesen();
  if (m_eingabe->fehler().isEmpty()) {
    // The page has to exist before anzeigen() runs with the flag set, or the check page would stay
    // in front.
    zusammenfassungBauen();
    m_zusammenfassung = true;
  }
  anzeigen();
}

// The check page is kept in the stack, so its pickers and remarks reappear as they were left.
void KofferRueckgabeView::zurueckZurKontrolle() {
  m_zusammenfassung = false;
  anzeigen();
}

QCoro::Task<> KofferRueckgabeView::speichern() {
  if (!m_eingabe) co_return;
  speichernBeginnen();
  const ToolsAPI api = dienst();
  // Two ids are in play: this one names the case itself, while the id of its issue travels inside
  // the input as kofferAusgabeID.
  const qint64 kofferID = m_koffer.koffer.id;
  // The request works from a copy, so it neither depends on the sheet's member nor sees later
  // edits.
  const KofferRueckgabeEingabe eingabe = *m_eingabe;
  auto anfrage = api.kofferZuruecknehmen(kofferID, eingabe);
  auto abschluss = speichernAbwarten(std::move(anfrage), m_onZurueckgenommen);
  co_await std::move(abschluss);
}

// Only the flag falls back. The widgets and m_eingabe are left alone, so the next weiter() builds
// the summary from the same entries.
void KofferRueckgabeView::speichernGescheitert(const QString &meldung) {
  m_serverFehler = meldung;
  m_zusammenfassung = false;
  anzeigen();
}
