/*
 * Builds the tool form in code, keeps its contents in one input value and sends that value to the
 * tools service. An edit runs eingabeGeaendert(), which copies the widgets into m_eingabe and
 * calls anzeigen(); that method derives messages, counter and button state from the members, so a
 * change of those members shows only after a call to it. speichern() checks the input and the
 * user's rights, then awaits the request as a coroutine. A success goes to the owner's callback
 * and closes the dialog, while most failures come back as text above the buttons.
 */
#include "tools/inventory/werkzeuganlegenview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/inventarzugang.h"
#include "tools/inventory/werkzeugauswahl.h"
#include "tools/model/fieldreader.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using Feld = WerkzeugEingabe::Feld;
using formularteile::blattTrennlinie;
using formularteile::feldFehlerLabel;

WerkzeugAnlegenView::WerkzeugAnlegenView(std::optional<Werkzeug> vorhanden,
                                         ToolsAnmeldung &anmeldung,
                                         std::function<void(const Werkzeug &)> onAngelegt,
                                         QWidget *parent)
    : QDialog(parent), m_vorhanden(std::move(vorhanden)), m_anmeldung(anmeldung),
      m_onAngelegt(std::move(onAngelegt)) {
  const bool bearbeiten = m_vorhanden.has_value();
  const QString titel =
      bearbeiten ? QStringLiteral("Werkzeug bearbeiten") : QStringLiteral("Werkzeug hinzufügen");
  formularteile::blattEinrichten(this, QStringLiteral("WerkzeugAnlegenView"), titel, {480, 520},
                                 {520, 560});

  auto *column = columnLayout(this, 0);
  column->addWidget(new ToolsSeitenkopf(
      titel,
      bearbeiten ? QStringLiteral("QR-Kennung, Beacon und Historie bleiben unverändert.")
                 : QStringLiteral("Die QR-Kennung wird automatisch erzeugt."),
      {}));
  column->addWidget(blattTrennlinie());

  auto *formular = columnLayout(nullptr, 12, {24, 16, 24, 16});
  struct Zeile {
    Feld feld;
    QString label;
    QString platzhalter;
  };
  const QList<Zeile> zeilen{
      {Feld::name, QStringLiteral("Name (Pflicht)"), QStringLiteral("z. B. Akku-Bohrhammer")},
      {Feld::typ, QStringLiteral("Typ"), QStringLiteral("z. B. Bohrhammer")},
      {Feld::hersteller, QStringLiteral("Hersteller"), QStringLiteral("optional")},
      {Feld::seriennummer, QStringLiteral("Seriennummer"), QStringLiteral("optional")},
  };
  // A QPointer turns null when the dialog is destroyed, so the save handlers test it before they
  // read a member.
  QPointer<WerkzeugAnlegenView> self(this);
  for (const Zeile &zeile : zeilen) {
    auto *gruppe = new QVBoxLayout;
    gruppe->setSpacing(4);
    auto *label = new QLabel(zeile.label);
    auto *eingabe = new QLineEdit;
    eingabe->setPlaceholderText(zeile.platzhalter);
    eingabe->setAccessibleName(zeile.label);
    label->setBuddy(eingabe);
    // textEdited fires for typing but not for setText(), so code that fills a line edit must have
    // eingabeGeaendert() run afterwards, as the end of this constructor does.
    connect(eingabe, &QLineEdit::textEdited, this, [this] { eingabeGeaendert(); });
    // Return saves, but never a second time while a save runs.
    connect(eingabe, &QLineEdit::returnPressed, this, [self] {
      if (self && !self->m_speichert) self->speichern();
    });
    QLabel *meldung = feldFehlerLabel();
    gruppe->addWidget(label);
    gruppe->addWidget(eingabe);
    gruppe->addWidget(meldung);
    formular->addLayout(gruppe);
    m_felder.insert(zeile.feld, eingabe);
    m_meldungen.insert(zeile.feld, meldung);
  }

  auto *notizKopf = new QHBoxLayout;
  auto *notizLabel = new QLabel(QStringLiteral("Notiz"));
  notizKopf->addWidget(notizLabel);
  notizKopf->addStretch(1);
  m_zaehler = new QLabel;
  m_zaehler->setFont(AppTheme::textStyle(TextStyle::caption));
  setPaletteColor(m_zaehler, QPalette::WindowText, AppTheme::Colors::secondary().color());
  notizKopf->addWidget(m_zaehler);
  formular->addLayout(notizKopf);
  m_notiz = new QPlainTextEdit;
  m_notiz->setAccessibleName(QStringLiteral("Notiz"));
  m_notiz->setMinimumHeight(80);
  m_notiz->setTabChangesFocus(true);
  notizLabel->setBuddy(m_notiz);
  // Unlike textEdited above, textChanged also fires for setPlainText(). Prefilling the note
  // therefore runs eingabeGeaendert() at once, which needs the error row and the save button to
  // exist already; keep the prefill after all widgets are built.
  connect(m_notiz, &QPlainTextEdit::textChanged, this, [this] { eingabeGeaendert(); });
  formular->addWidget(m_notiz);
  QLabel *notizMeldung = feldFehlerLabel();
  formular->addWidget(notizMeldung);
  m_meldungen.insert(Feld::notiz, notizMeldung);
  formular->addStretch(1);
  column->addLayout(formular, 1);

  m_fehlerZeile = new QWidget;
  auto *fehlerRow = rowLayout(m_fehlerZeile, 6, {24, 0, 24, 8});
  auto *symbol = Symbols::label(QStringLiteral("exclamationmark.triangle"),
                                AppTheme::Colors::red().color(), 14);
  fehlerRow->addWidget(symbol, 0, Qt::AlignTop);
  m_fehler = new QLabel;
  m_fehler->setObjectName(QStringLiteral("werkzeugFormFehler"));
  m_fehler->setTextFormat(Qt::PlainText);
  m_fehler->setWordWrap(true);
  setPaletteColor(m_fehler, QPalette::WindowText, AppTheme::Colors::red().color());
  fehlerRow->addWidget(m_fehler, 1);
  m_fehlerZeile->hide();
  column->addWidget(m_fehlerZeile);
  column->addWidget(blattTrennlinie());

  auto *knoepfe = rowLayout(nullptr, 10, {24, 24, 24, 24});
  knoepfe->addStretch(1);
  knoepfe->addWidget(formularteile::blattAbbrechenKnopf(this, this));
  const QString speichernTitel =
      bearbeiten ? QStringLiteral("Änderungen speichern") : QStringLiteral("Werkzeug anlegen");
  m_speichern = new TelmokarButton(
      speichernTitel, std::nullopt, TelmokarButton::Kind::primary,
      [self] {
        if (self && !self->m_speichert) self->speichern();
      },
      this);
  m_speichern->setAccessibleName(speichernTitel);
  // QDialog clicks an auto-default button on Return. The line edits already start the save through
  // returnPressed, so the button must not react to the same key.
  m_speichern->setAutoDefault(false);
  knoepfe->addWidget(m_speichern);
  column->addLayout(knoepfe);

  // Edit mode starts from the tool's values; nothing typed is ever overwritten.
  if (m_vorhanden) {
    m_felder[Feld::name]->setText(m_vorhanden->name);
    m_felder[Feld::typ]->setText(m_vorhanden->typ.value_or(QString()));
    m_felder[Feld::hersteller]->setText(m_vorhanden->hersteller.value_or(QString()));
    m_felder[Feld::seriennummer]->setText(m_vorhanden->seriennummer.value_or(QString()));
    m_notiz->setPlainText(m_vorhanden->notiz.value_or(QString()));
  }
  // Needed in create mode too, where nothing is prefilled: it sets the counter, hides the empty
  // messages and disables saving until there is a name.
  eingabeGeaendert();
  m_felder[Feld::name]->setFocus();
}

// Serves both the check before the request and the service's own refusal, so the user reads the
// same sentence in either case.
QString WerkzeugAnlegenView::rechteText() const {
  return m_vorhanden ? QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge bearbeiten.")
                     : QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge anlegen.");
}

// Twelve counted characters give "12/500". The 500 is plain label text here; whether a note is
// refused is decided by fehler() of the input, so the two have to agree.
QString WerkzeugAnlegenView::notizZaehler() const {
  return QString::number(sichtbareZeichen(m_eingabe.notiz)) + QStringLiteral("/500");
}

std::optional<QString> WerkzeugAnlegenView::feldMeldung(Feld feld) const {
  // A blank form should not open with an error, so the name's message waits for the first save
  // attempt. The other fields report while the user types.
  if (feld == Feld::name && !m_versucht) return std::nullopt;
  const auto fehler = m_eingabe.fehler();
  if (!fehler.contains(feld)) return std::nullopt;
  return fehler.value(feld);
}

void WerkzeugAnlegenView::eingabeGeaendert() {
  m_eingabe.name = m_felder[Feld::name]->text();
  m_eingabe.typ = m_felder[Feld::typ]->text();
  m_eingabe.hersteller = m_felder[Feld::hersteller]->text();
  m_eingabe.seriennummer = m_felder[Feld::seriennummer]->text();
  m_eingabe.notiz = m_notiz->toPlainText();
  anzeigen();
}

// Can be called at any time after construction and changes no input. Call it after changing
// m_speichert, m_versucht or m_serverFehler, since nothing else brings those to the screen.
void WerkzeugAnlegenView::anzeigen() {
  for (auto it = m_meldungen.cbegin(); it != m_meldungen.cend(); ++it) {
    const auto meldung = feldMeldung(it.key());
    it.value()->setText(meldung.value_or(QString()));
    it.value()->setVisible(meldung.has_value());
  }
  m_zaehler->setText(notizZaehler());
  m_zaehler->setAccessibleName(QStringLiteral("Zeichen der Notiz: ") + notizZaehler());
  m_fehler->setText(m_serverFehler.value_or(QString()));
  m_fehlerZeile->setVisible(m_serverFehler.has_value());
  m_fehlerZeile->setAccessibleName(m_serverFehler.value_or(QString()));

  // A name made of spaces alone counts as missing. This blocks only the button: Return in a line
  // edit still reaches speichern(), which then shows the name's message and moves the focus there.
  const bool ohneName = ohneRandLeerzeichen(m_eingabe.name).isEmpty();
  m_speichern->setEnabled(!m_speichert && !ohneName);
  // A running save takes precedence over a missing name, because the fields stay editable while
  // the request is under way.
  const QString warum = m_speichert ? QStringLiteral("Wird gespeichert …")
                        : ohneName  ? QStringLiteral("Bitte zuerst einen Namen eingeben.")
                                    : QString();
  m_speichern->setToolTip(warum);
  m_speichern->setAccessibleDescription(warum);
  const QString titel =
      m_vorhanden ? QStringLiteral("Änderungen speichern") : QStringLiteral("Werkzeug anlegen");
  m_speichern->setText(m_speichert ? QStringLiteral("Speichert …") : titel);
}

// Follows the order of the form from top to bottom. The note comes last and separately because it
// is a QPlainTextEdit and so has no entry in m_felder.
void WerkzeugAnlegenView::fokusAufErstenFehler() {
  const auto fehler = m_eingabe.fehler();
  for (const Feld feld : {Feld::name, Feld::typ, Feld::hersteller, Feld::seriennummer}) {
    if (fehler.contains(feld)) {
      m_felder[feld]->setFocus();
      return;
    }
  }
  if (fehler.contains(Feld::notiz)) m_notiz->setFocus();
}

// Start it only while m_speichert is false, as the Return and button handlers do; the method
// itself does not test the flag. The part before the first co_await runs directly inside the
// caller.
QCoro::Task<> WerkzeugAnlegenView::speichern() {
  // Reads the widgets once more, so that text set by code rather than typed is saved as well.
  eingabeGeaendert();
  m_versucht = true;
  m_serverFehler.reset();
  if (!m_eingabe.fehler().isEmpty()) {
    anzeigen();
    fokusAufErstenFehler();
    co_return;
  }
  // Asked at each save and not just on opening, since the session's rights can change while the
  // sheet is open.
  if (!inventar::darfVerwalten(m_anmeldung)) {
    m_serverFehler = rechteText();
    anzeigen();
    co_return;
  }
  // Set before the request starts, so that a second Return or click during the wait is ignored.
  m_speichert = true;
  anzeigen();

  // The request belongs to the session; the sheet may be closed before the answer.
  QPointer<WerkzeugAnlegenView> self(this);
  // m_anmeldung is a plain reference and cannot tell whether the session still exists after the
  // wait; this pointer can.
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = anmeldung->api(toolsToken());
  // The service object, the input and the id are locals of the coroutine, so the request does not
  // depend on members of a dialog that may be gone by then.
  const WerkzeugEingabe eingabe = m_eingabe;
  const std::optional<qint64> id =
      m_vorhanden ? std::optional<qint64>(m_vorhanden->id) : std::nullopt;
  // Only a starting value for the variable; both branches below overwrite it.
  ToolsAPI::Ergebnis<Werkzeug> ergebnis = std::unexpected(ToolsAPIFehler{});
  if (id)
    ergebnis = co_await api.werkzeugAendern(*id, eingabe);
  else
    ergebnis = co_await api.werkzeugAnlegen(eingabe);
  // Both tests must come before the first use of a member: once the coroutine resumes, the session
  // or this dialog may have been destroyed.
  if (!anmeldung) co_return;
  if (!self) co_return;
  m_speichert = false;
  if (ergebnis) {
    // The owner's callback runs foreign code that may delete this dialog, hence the second test of
    // self before accept().
    if (m_onAngelegt) m_onAngelegt(*ergebnis);
    if (self) accept();
    co_return;
  }
  // When this returns true the session has dealt with the error itself, so the sheet closes
  // without a message of its own.
  if (anmeldung->expireOnRefusal(ergebnis.error())) {
    if (self) reject();
    co_return;
  }
  // From here on the sheet stays open with everything typed, and the closing anzeigen() enables
  // the button again for another try.
  switch (ergebnis.error().art) {
  case ToolsAPIFehler::Art::keineBerechtigung:
    m_serverFehler = rechteText();
    break;
  case ToolsAPIFehler::Art::nichtGefunden:
    m_serverFehler =
        QStringLiteral("Das Werkzeug wurde nicht gefunden. Bitte die Liste neu laden.");
    break;
  default:
    m_serverFehler = ergebnis.error().meldung();
  }
  anzeigen();
}
