/*
 * Shows the settings page as four cards: account data, the self-withdrawal switch, help, and
 * account deletion. The constructor builds every widget once, and from then on zeigen() writes the
 * page's state into them. Each show event starts a load that fetches profile and settings, stores
 * values or errors in members and calls zeigen() again; a change of the sign-in state does so
 * without a load. Saving, loading and the password link run as coroutines that check after each
 * await whether the page still exists before they touch a member.
 */
#include "tools/shell/einstellungenmac.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/macpage.h"
#include "designkit/monospaceddigits.h"
#include "designkit/palettecolor.h"
#include "designkit/switchcontrol.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/model/toolsrolle.h"
#include "tools/shell/kontoloeschenmac.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// These texts are both the visible row labels and the keys of m_werte. zeigen() looks its labels
// up by the same literals, so a row must be renamed in both places.
const QStringList kZeilen{QStringLiteral("Name"), QStringLiteral("E-Mail"), QStringLiteral("Firma"),
                          QStringLiteral("Rolle in Tools"), QStringLiteral("Kontoart")};

// Only a missing value turns into the dash; a present but empty string stays empty.
QString oderStrich(const std::optional<QString> &wert) {
  return wert ? *wert : QStringLiteral("–");
}

TelmokarButton *knopf(const QString &titel, std::function<void()> aktion,
                      TelmokarButton::Kind art = TelmokarButton::Kind::secondary) {
  auto *button = new TelmokarButton(titel, std::nullopt, art, std::move(aktion));
  button->setAccessibleName(titel);
  return button;
}

// The colour is asked for at each paint instead of being stored, so a changed theme colour shows
// with the next repaint.
class Hintergrund : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::windowBackground().color());
  }
};

} // namespace

// "1.2" and "34" give "1.2 (34)"; a missing part becomes a dash, so with neither known the text is
// "– (–)".
QString EinstellungenMac::versionsText(const std::optional<QString> &kurz,
                                       const std::optional<QString> &build) {
  return oderStrich(kurz) + QStringLiteral(" (") + oderStrich(build) + QStringLiteral(")");
}

QUrl EinstellungenMac::supportLink(const QString &adresse) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(adresse);
  // StrictMode expects a query that is already percent-encoded, which is why the space is written
  // as %20. A raw space here would be rejected and the subject lost.
  url.setQuery(QStringLiteral("subject=TELMOKAR%20Tools"), QUrl::StrictMode);
  return url;
}

// Nothing is requested here: the page starts with dashes, and data arrives only after it is first
// shown.
EinstellungenMac::EinstellungenMac(ToolsAnmeldung &anmeldung, ToolsUmgebung umgebung,
                                   QWidget *parent)
    : QWidget(parent), m_anmeldung(&anmeldung), m_umgebung(std::move(umgebung)) {
  setObjectName(QStringLiteral("EinstellungenMac"));
  auto *aussen = new QVBoxLayout(this);
  aussen->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Einstellungen"));
  // Lets the content follow the viewport's width; otherwise it would keep its own size and the
  // texts could not use the room of a wider window.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  aussen->addWidget(scroll);
  auto *inhalt = new Hintergrund;
  auto *zeile = new QHBoxLayout(inhalt);
  zeile->setContentsMargins(24, 24, 24, 24);
  auto *spalte = new QVBoxLayout;
  spalte->setSpacing(16);
  auto *breite = new QWidget;
  // Caps the cards' width so that lines stay readable in a wide window; the room beyond it stays
  // empty on the right.
  breite->setMaximumWidth(760);
  breite->setLayout(spalte);
  zeile->addWidget(breite, 1, Qt::AlignTop | Qt::AlignLeft);
  zeile->addStretch(0);
  scroll->setWidget(inhalt);

  // Konto
  auto *konto = new QWidget;
  auto *kontoSpalte = columnLayout(konto, 6);
  auto *raster = new QGridLayout;
  raster->setHorizontalSpacing(24);
  raster->setVerticalSpacing(8);
  for (int i = 0; i < kZeilen.size(); ++i) {
    auto *label = new QLabel(kZeilen.at(i));
    setPaletteColor(label, QPalette::WindowText, AppTheme::Colors::secondary().color());
    raster->addWidget(label, i, 0, Qt::AlignRight);
    auto *wert = new QLabel(QStringLiteral("–"));
    // The values come from the service, so they are shown as plain text. With QLabel's automatic
    // detection, a name containing something like markup would be rendered as rich text.
    wert->setTextFormat(Qt::PlainText);
    wert->setTextInteractionFlags(Qt::TextSelectableByMouse);
    wert->setAccessibleName(kZeilen.at(i));
    label->setBuddy(wert);
    raster->addWidget(wert, i, 1, Qt::AlignLeft);
    // zeigen() and kontoWert() reach the value labels only through this map.
    m_werte.insert(kZeilen.at(i), wert);
  }
  // The empty third column takes the spare width, which keeps labels and values close together.
  raster->setColumnStretch(2, 1);
  kontoSpalte->addLayout(raster);
  m_kontoFehler = fehlerZeile(QStringLiteral("kontoFehler"));
  kontoSpalte->addWidget(m_kontoFehler);
  auto *kontoKnoepfe = new QHBoxLayout;
  kontoKnoepfe->setSpacing(10);
  auto *passwort = knopf(QStringLiteral("Passwort ändern …"), [this] { passwortLinkSenden(); });
  passwort->setToolTip(QStringLiteral(
      "Sendet einen Link zum Festlegen eines neuen Passworts an deine E-Mail-Adresse"));
  kontoKnoepfe->addWidget(passwort);
  kontoKnoepfe->addWidget(knopf(QStringLiteral("Abmelden"), [this] { abmeldenFragen(); }));
  kontoKnoepfe->addStretch(1);
  kontoSpalte->addLayout(kontoKnoepfe);
  spalte->addWidget(new MacAbschnittKarte(QStringLiteral("Konto"), konto));

  // Ausgabe
  auto *ausgabe = new QWidget;
  auto *ausgabeSpalte = columnLayout(ausgabe, 6);
  auto *schalterZeile = new QHBoxLayout;
  m_schalter = new TelmokarSwitch;
  m_schalter->setObjectName(QStringLiteral("selbstentnahmeSchalter"));
  m_schalter->setAccessibleName(QStringLiteral("Selbstentnahme erlauben"));
  schalterZeile->addWidget(m_schalter, 0, Qt::AlignTop);
  // While the setting is not known the switch gives way to "–": off would be a guess.
  m_schalterUnbekannt = new DesignText(QStringLiteral("–"), AppTheme::textStyle(TextStyle::body),
                                       AppTheme::Colors::secondary());
  m_schalterUnbekannt->setObjectName(QStringLiteral("selbstentnahmeUnbekannt"));
  m_schalterUnbekannt->setAccessibleName(QStringLiteral("Selbstentnahme: nicht bekannt"));
  schalterZeile->addWidget(m_schalterUnbekannt, 0, Qt::AlignTop);
  auto *schalterTexte = new QVBoxLayout;
  schalterTexte->setSpacing(2);
  schalterTexte->addWidget(new DesignText(QStringLiteral("Selbstentnahme erlauben"),
                                          AppTheme::textStyle(TextStyle::body, QFont::Medium),
                                          AppTheme::Colors::textPrimary()));
  auto *erklaerung = new DesignText(
      QStringLiteral("Mitarbeiter mit App-Zugang dürfen Werkzeuge an sich selbst ausgeben. "
                     "Rückgaben bleiben nachvollziehbar protokolliert."),
      AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  erklaerung->setLineLimit(0);
  schalterTexte->addWidget(erklaerung);
  schalterZeile->addLayout(schalterTexte, 1);
  ausgabeSpalte->addLayout(schalterZeile);
  m_schalterHinweis =
      new DesignText(QStringLiteral("Nur der Inhaber kann diese Einstellung ändern."),
                     AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::secondary());
  m_schalterHinweis->setObjectName(QStringLiteral("selbstentnahmeHinweis"));
  ausgabeSpalte->addWidget(m_schalterHinweis);
  m_einstellungenFehler = fehlerZeile(QStringLiteral("einstellungenFehler"));
  ausgabeSpalte->addWidget(m_einstellungenFehler);
  // The switch shows the service's value until an answer confirms a change.
  connect(m_schalter, &QCheckBox::clicked, this, [this](bool gewuenscht) {
    // The click has already flipped the switch, so it is set back first. With a known value of
    // false, a click delivers true, the switch returns to false and true is sent; it moves only
    // when zeigen() runs after a successful save. setChecked() does not emit clicked, so this
    // causes no second save.
    m_schalter->setChecked(m_selbstentnahme.value_or(false));
    selbstentnahmeSpeichern(gewuenscht);
  });
  spalte->addWidget(new MacAbschnittKarte(QStringLiteral("Ausgabe"), ausgabe));

  // Hilfe und Support
  auto *hilfe = new QWidget;
  auto *hilfeZeile = rowLayout(hilfe, 10);
  hilfeZeile->addWidget(knopf(QStringLiteral("Hilfe öffnen"), [this] {
    // The opener is a callback from the environment and may be empty; the click then does nothing.
    if (m_umgebung.openURL) m_umgebung.openURL(m_umgebung.webseite);
  }));
  hilfeZeile->addWidget(knopf(QStringLiteral("Support kontaktieren"), [this] {
    if (m_umgebung.openURL) m_umgebung.openURL(supportLink(m_umgebung.supportAdresse));
  }));
  hilfeZeile->addStretch(1);
  const QFont ziffern = AppTheme::monospacedDigits(AppTheme::textStyle(TextStyle::caption));
  auto *version = new DesignText(QStringLiteral("Version ") +
                                     versionsText(m_umgebung.kurzVersion, m_umgebung.build),
                                 ziffern, AppTheme::Colors::secondary());
  version->setObjectName(QStringLiteral("toolsVersion"));
  hilfeZeile->addWidget(version);
  spalte->addWidget(new MacAbschnittKarte(QStringLiteral("Hilfe und Support"), hilfe));

  // Konto löschen
  auto *loeschen = new QWidget;
  auto *loeschenSpalte = columnLayout(loeschen, 10);
  auto *loeschenText = new DesignText(
      QStringLiteral("Löscht deinen TELMOKAR-Zugang – unabhängig davon, ob Dovid gebucht ist. "
                     "Vor dem Löschen siehst du, was entfernt wird."),
      AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
  loeschenText->setLineLimit(0);
  loeschenSpalte->addWidget(loeschenText);
  loeschenSpalte->addWidget(knopf(
                                QStringLiteral("Konto löschen …"),
                                [this] { kontoLoeschenOeffnen(); },
                                TelmokarButton::Kind::destructive),
                            0, Qt::AlignLeft);
  spalte->addWidget(new MacAbschnittKarte(QStringLiteral("Konto löschen"), loeschen));
  spalte->addStretch(1);

  connect(&anmeldung, &ToolsAnmeldung::zustandChanged, this, &EinstellungenMac::zeigen);
  // Must stay last, since zeigen() uses the labels, the switch and both error lines without
  // checking that they exist.
  zeigen();
}

// Coming back to the page refreshes it. Until the answers arrive, the values of the previous load
// stay visible.
void EinstellungenMac::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  laden();
}

// An unknown row gives an empty string, whereas a known row without a value gives the dash it
// shows.
QString EinstellungenMac::kontoWert(const QString &zeile) const {
  const QLabel *wert = m_werte.value(zeile);
  return wert ? wert->text() : QString();
}

// Puts the whole state into the widgets and requests nothing, so it can be called after any
// change. Role and rights come from the session, the other rows from the loaded profile, and a
// session object that is gone counts as signed out.
void EinstellungenMac::zeigen() {
  const ToolsAnmeldung::Zustand zustand =
      m_anmeldung ? m_anmeldung->zustand() : ToolsAnmeldung::Zustand::abgemeldet();
  // The account is tested as well because the role and the rights below are read from it.
  const bool angemeldet = zustand.art == ToolsAnmeldung::Zustand::Art::angemeldet && zustand.konto;
  // The row's label names the value for a reader, and the value is what it reads after it.
  const auto wertZeigen = [this](const QString &zeile, const QString &wert) {
    QLabel *label = m_werte.value(zeile);
    label->setText(wert);
    label->setAccessibleDescription(wert == QStringLiteral("–") ? QStringLiteral("nicht bekannt")
                                                                : wert);
  };
  wertZeigen(QStringLiteral("Name"), m_profil ? m_profil->anzeigeName() : QStringLiteral("–"));
  // A missing profile and a profile without this field look the same here: both give the dash.
  wertZeigen(QStringLiteral("E-Mail"), oderStrich(m_profil ? m_profil->email : std::nullopt));
  wertZeigen(QStringLiteral("Firma"), oderStrich(m_profil ? m_profil->firma : std::nullopt));
  wertZeigen(QStringLiteral("Rolle in Tools"),
             angemeldet ? rollenText(zustand.konto->rolle) : QStringLiteral("–"));
  // Only the exact key "privat" reads as private; any other type of a loaded profile reads as
  // "Firma".
  wertZeigen(QStringLiteral("Kontoart"), !m_profil ? QStringLiteral("–")
                                         : m_profil->kontoTyp == QStringLiteral("privat")
                                             ? QStringLiteral("Privat")
                                             : QStringLiteral("Firma"));
  // Two things decide about the switch: the right to change it and whether its value is known.
  // Without the right but with a known true, it is on, disabled and accompanied by the hint. With
  // the right but no known value, it is hidden behind the dash and the hint is absent.
  const bool darf = angemeldet && zustand.konto->rechte.rollenVerwalten;
  m_schalter->setChecked(m_selbstentnahme.value_or(false));
  m_schalter->setEnabled(darf && m_selbstentnahme.has_value());
  m_schalter->setVisible(m_selbstentnahme.has_value());
  m_schalterUnbekannt->setVisible(!m_selbstentnahme.has_value());
  m_schalterHinweis->setVisible(!darf);
  // These two lines report failed loads only; a failed save or password request opens a message
  // box instead.
  fehlerZeigen(m_kontoFehler, m_profilFehler,
               QStringLiteral("Die Kontodaten konnten nicht geladen werden: "));
  fehlerZeigen(m_einstellungenFehler, m_einstellungenLadeFehler,
               QStringLiteral("Die Einstellung konnte nicht geladen werden: "));
}

DesignText *EinstellungenMac::fehlerZeile(const QString &name) {
  auto *zeile =
      new DesignText(QString(), AppTheme::textStyle(TextStyle::caption), AppTheme::Colors::red());
  zeile->setObjectName(name);
  zeile->setLineLimit(0);
  // Hiding it explicitly keeps the line hidden when the page around it is shown; without this it
  // would appear along with its parent.
  zeile->hide();
  return zeile;
}

// Text, accessible name and visibility change together, so clearing an error leaves no old wording
// behind for a screen reader.
void EinstellungenMac::fehlerZeigen(DesignText *zeile, const std::optional<QString> &fehler,
                                    const QString &einleitung) {
  zeile->setText(fehler ? einleitung + *fehler : QString());
  zeile->setAccessibleName(zeile->text());
  zeile->setVisible(fehler.has_value());
}

void EinstellungenMac::laden() {
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  ladenAusfuehren();
}

// Loads the profile and then the settings, showing each as soon as its answer is there. A failure
// of the first does not stop the second, so the account rows can show an error while the switch
// works.
QCoro::Task<> EinstellungenMac::ladenAusfuehren() {
  if (!m_anmeldung) co_return;
  QPointer<EinstellungenMac> self(this);
  // The requests belong to the session; the page is looked up again after each answer.
  const ToolsAPI api = m_anmeldung->api(toolsToken());
  // Path, member name and decoder are named locals, which live in the coroutine's frame until it
  // ends. They therefore outlast the await even where the request refers to them.
  const QString profilPfad = QStringLiteral("tools/v1/profil");
  const QString profilMitglied = QStringLiteral("profil");
  const auto dekodieren = ToolsAPI::satz<ToolsProfil>();
  auto aufgabe = api.huelleLaden<ToolsProfil>(profilPfad, profilMitglied, dekodieren);
  const auto profil = co_await std::move(aufgabe);
  if (!self) co_return;
  // Value and error exclude each other: a failed load also drops an earlier profile, so the rows
  // fall back to dashes beside the error text instead of showing old data.
  m_profil = profil ? std::optional<ToolsProfil>(*profil) : std::nullopt;
  m_profilFehler = profil ? std::nullopt : std::optional<QString>(profil.error().meldung());
  zeigen();
  const QString einstellungenPfad = QStringLiteral("tools/v1/einstellungen");
  const QString einstellungenMitglied = QStringLiteral("einstellungen");
  const auto einstellungenDekodieren = ToolsAPI::satz<ToolsEinstellungen>();
  auto einstellungenLesen = api.huelleLaden<ToolsEinstellungen>(
      einstellungenPfad, einstellungenMitglied, einstellungenDekodieren);
  const auto einstellungen = co_await std::move(einstellungenLesen);
  if (!self) co_return;
  // After a failed load the setting counts as unknown, and zeigen() replaces the switch with the
  // dash.
  m_selbstentnahme =
      einstellungen ? std::optional<bool>(einstellungen->selbstentnahme) : std::nullopt;
  m_einstellungenLadeFehler =
      einstellungen ? std::nullopt : std::optional<QString>(einstellungen.error().meldung());
  zeigen();
  // Emitted once both answers are in, whether they succeeded or failed.
  Q_EMIT aktualisiert();
}

void EinstellungenMac::passwortLinkSenden() {
  // The address is taken from the loaded profile, so there is nothing to send to before that has
  // arrived or when it has no address.
  if (!m_profil || !m_profil->email) return;
  passwortLinkAusfuehren(*m_profil->email);
}

// The address is passed by value because the message needs it after the await, and a load running
// in the meantime can replace or clear m_profil.
QCoro::Task<> EinstellungenMac::passwortLinkAusfuehren(QString email) {
  if (!m_anmeldung) co_return;
  QPointer<EinstellungenMac> self(this);
  const ToolsAPI dienst = m_anmeldung->api(toolsToken());
  auto aufgabe = dienst.passwortVergessen(email);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  if (ergebnis)
    meldungZeigen({QStringLiteral("E-Mail versendet"),
                   QStringLiteral("Wir haben einen Link zum Ändern deines Passworts an ") + email +
                       QStringLiteral(" gesendet.")});
  else
    meldungZeigen({QStringLiteral("Nicht möglich"), ergebnis.error().meldung()});
}

void EinstellungenMac::selbstentnahmeSpeichern(bool wert) {
  speichernAusfuehren(wert);
}

// On failure only the message is shown. The click handler had already put the switch back to the
// service's value, so nothing has to be undone here.
QCoro::Task<> EinstellungenMac::speichernAusfuehren(bool wert) {
  if (!m_anmeldung) co_return;
  QPointer<EinstellungenMac> self(this);
  const ToolsAPI dienst = m_anmeldung->api(toolsToken());
  auto aufgabe = dienst.einstellungenSpeichern(wert);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!self) co_return;
  if (ergebnis) {
    m_selbstentnahme = ergebnis->selbstentnahme; // the service's answer, not the request
    zeigen();
    Q_EMIT aktualisiert();
  } else {
    meldungZeigen({QStringLiteral("Nicht möglich"), ergebnis.error().meldung()});
  }
}

void EinstellungenMac::meldungZeigen(Meldung meldung) {
  m_meldung = meldung;
  if (m_meldungsFenster) m_meldungsFenster->close();
  // The alert's title is its bold main text; the window title repeats it.
  auto *fenster = new QMessageBox(QMessageBox::Information, meldung.titel, meldung.titel,
                                  QMessageBox::Ok, this);
  fenster->setInformativeText(meldung.text);
  // open() returns at once instead of waiting for the user, so the box has to delete itself when
  // it closes.
  fenster->setAttribute(Qt::WA_DeleteOnClose);
  fenster->setWindowModality(Qt::WindowModal);
  fenster->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  QPointer<QMessageBox> dieses(fenster);
  connect(fenster, &QDialog::finished, this, [this, dieses] {
    // A later message replaces an earlier one; only the shown one clears it.
    if (m_meldungsFenster == dieses) m_meldung.reset();
  });
  m_meldungsFenster = fenster;
  fenster->open();
}

void EinstellungenMac::abmeldenFragen() {
  const QString titel = QStringLiteral("Von TELMOKAR abmelden?");
  auto *frage = new QMessageBox(QMessageBox::Question, titel, titel, QMessageBox::NoButton, this);
  frage->setAttribute(Qt::WA_DeleteOnClose);
  frage->setWindowModality(Qt::WindowModal);
  QPushButton *abmelden =
      frage->addButton(QStringLiteral("Abmelden"), QMessageBox::DestructiveRole);
  QPushButton *abbrechen = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Escape and Return both land on "Abbrechen", so signing out takes a deliberate choice of the
  // other button.
  frage->setEscapeButton(abbrechen);
  frage->setDefaultButton(abbrechen);
  QPointer<ToolsAnmeldung> anmeldung = m_anmeldung;
  connect(abmelden, &QPushButton::clicked, this, [anmeldung] {
    // The session decides what the window shows next; this page may be gone by then.
    if (anmeldung) anmeldung->abmelden();
  });
  m_abmeldenFrage = frage;
  frage->open();
}

void EinstellungenMac::kontoLoeschenOeffnen() {
  // The dialog takes the session by reference, so there must be one. While m_loeschen is set, a
  // further click opens no second dialog.
  if (!m_anmeldung || m_loeschen) return;
  auto *dialog = new KontoLoeschenMac(*m_anmeldung, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  m_loeschen = dialog;
  dialog->open();
}
