/*
 * Collects a name, an address, a role and an optional staff record, and sends them as an
 * invitation. Each input change runs aktualisieren(), which takes a snapshot through einladung()
 * and derives the send button, its reason and the field messages from it. senden() works on such a
 * snapshot too, so typing during the request does not change what is sent. An accepted invitation
 * closes the sheet if its e-mail went out; otherwise the sheet stays open and m_angenommen blocks
 * the same input. After a refusal the same input can be sent again.
 */
#include "tools/staff/einladendialog.h"

#include "designkit/accessibility.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/fieldmessage.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/model/fieldreader.h"
#include "tools/staff/stammfilter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// The order of the steps matters: aktualisieren() reads all inputs and message lines, so no
// connected signal may fire before they exist. The call at the end sets the first state.
EinladenDialog::EinladenDialog(ToolsAnmeldung &anmeldung, QList<Mitarbeiter> stamm,
                               std::function<void()> onFertig, QWidget *parent)
    : VerwaltungsDialog(
          QStringLiteral("Zur App einladen"), QStringLiteral("Einladung senden"), false,
          [this] { done(QDialog::Rejected); }, [this] { senden(); }, parent),
      m_anmeldung(&anmeldung), m_onFertig(std::move(onFertig)) {
  setObjectName(QStringLiteral("EinladenDialog"));
  setHinweis(QStringLiteral(
      "Die Person erhält eine E-Mail, um ihr Passwort festzulegen, und meldet sich danach mit "
      "TELMOKAR Tools an. Mitarbeiter sehen nur eigene Ausgaben; Verwalter dürfen Werkzeuge und "
      "Ausgaben verwalten."));
  const auto textFeld = [this](const QString &name) {
    auto *feld = new QLineEdit;
    feld->setAccessibleName(name);
    connect(feld, &QLineEdit::textChanged, this, &EinladenDialog::aktualisieren);
    return feld;
  };
  m_vorname = textFeld(QStringLiteral("Vorname"));
  m_nachname = textFeld(QStringLiteral("Nachname"));
  m_email = textFeld(QStringLiteral("E-Mail"));
  m_email->setPlaceholderText(QStringLiteral("vorname.nachname@firma.de"));

  auto *rollen = new QWidget;
  rollen->setAccessibleName(QStringLiteral("Rolle"));
  auto *rollenZeile = rowLayout(rollen, 0);
  m_rollen = new QButtonGroup(this);
  m_rollen->setExclusive(true);
  // The first value is the visible title; the second is stored in the "rolle" property and is what
  // rolle() returns and the service receives.
  for (const auto &[titel, wert] : {std::pair{QStringLiteral("Mitarbeiter"), "mitarbeiter"},
                                    std::pair{QStringLiteral("Verwalter"), "verwalter"}}) {
    // The kit's segment fills the chosen one with the accent colour, in light and dark alike.
    auto *knopf = new SegmentButton(titel);
    knopf->setAccessibleName(QStringLiteral("Rolle ") + titel);
    knopf->setProperty("rolle", QString::fromLatin1(wert));
    m_rollen->addButton(knopf);
    rollenZeile->addWidget(knopf);
  }
  // Checked before buttonToggled is connected, because aktualisieren() would otherwise read
  // m_stamm before it is created.
  m_rollen->buttons().constFirst()->setChecked(true);
  DesignAccessibility::setExclusiveChoices(m_rollen);
  connect(m_rollen, &QButtonGroup::buttonToggled, this, &EinladenDialog::aktualisieren);
  rollenZeile->addStretch(1);

  m_stamm = new QComboBox;
  m_stamm->setAccessibleName(QStringLiteral("Mitarbeiterstamm"));
  m_stamm->addItem(QStringLiteral("Neuen Eintrag anlegen"), QVariant());
  for (const Mitarbeiter &person : einladbareMitarbeiter(stamm))
    m_stamm->addItem(person.name, person.id);
  // Connected after filling: the first addItem() moves the index from -1 to 0 and would call
  // aktualisieren() while the message lines are still unset.
  connect(m_stamm, &QComboBox::currentIndexChanged, this, &EinladenDialog::aktualisieren);

  // Adds two rows, the labelled field and below it an unlabelled one with its message.
  const auto mitMeldung = [this](const QString &label, QLineEdit *feld) {
    felder()->addRow(label, feld);
    auto *meldung = new FieldMessage(feld);
    felder()->addRow(QString(), meldung);
    return meldung;
  };
  m_vornameMeldung = mitMeldung(QStringLiteral("Vorname *"), m_vorname);
  m_nachnameMeldung = mitMeldung(QStringLiteral("Nachname *"), m_nachname);
  m_emailMeldung = mitMeldung(QStringLiteral("E-Mail *"), m_email);
  felder()->addRow(QStringLiteral("Rolle *"), rollen);
  felder()->addRow(QStringLiteral("Mitarbeiterstamm"), m_stamm);
  aktualisieren();
}

// Returns null for a role without a button, so callers have to test the result.
QAbstractButton *EinladenDialog::rollenKnopf(const QString &rolle) const {
  for (QAbstractButton *knopf : m_rollen->buttons())
    if (knopf->property("rolle").toString() == rolle) return knopf;
  return nullptr;
}

// Falls back to "mitarbeiter", the role with fewer rights, if no button is checked.
QString EinladenDialog::rolle() const {
  QAbstractButton *gewaehlt = m_rollen->checkedButton();
  return gewaehlt ? gewaehlt->property("rolle").toString() : QStringLiteral("mitarbeiter");
}

// No value means that a new staff record is to be created, as the first entry carries an invalid
// QVariant.
std::optional<qint64> EinladenDialog::mitarbeiterID() const {
  const QVariant wert = m_stamm->currentData();
  if (!wert.isValid()) return std::nullopt;
  return wert.toLongLong();
}

// Returns the texts exactly as typed. The form for sending is made in senden().
EinladenDialog::Einladung EinladenDialog::einladung() const {
  return {m_vorname->text(), m_nachname->text(), m_email->text(), rolle(), mitarbeiterID()};
}

void EinladenDialog::aktualisieren() {
  const Einladung jetzt = einladung();
  const bool vollstaendig = einladungVollstaendig(jetzt.vorname, jetzt.nachname, jetzt.email);
  // An empty optional equals no invitation, so this is false until one was accepted. Changing a
  // name, the address, the role or the staff record makes it false again and frees the button.
  const bool schonGesendet = m_angenommen == jetzt;
  setSpeichernAktiv(vollstaendig && !m_speichert && !schonGesendet);
  QString grund;
  if (m_speichert)
    grund = QStringLiteral("Die Einladung wird gesendet …");
  else if (!vollstaendig)
    grund = QStringLiteral("Vorname, Nachname und eine E-Mail-Adresse mit „@“ und „.“ angeben.");
  else if (schonGesendet)
    grund = QStringLiteral("Diese Einladung wurde bereits angenommen.");
  speichernKnopf()->setToolTip(grund);
  speichernKnopf()->setAccessibleDescription(grund);

  // The same beside the fields, on screen.
  const auto leer = [](const QString &text) { return ohneRandLeerzeichen(text).isEmpty(); };
  const bool emailLeer = leer(jetzt.email);
  const bool emailGeht =
      jetzt.email.contains(QLatin1Char('@')) && jetzt.email.contains(QLatin1Char('.'));
  const auto wenn = [](bool bedingung, const QString &text) {
    return bedingung ? std::optional<QString>(text) : std::nullopt;
  };
  // Each entry holds a message line, the reason its text is refused and the reason it is still
  // needed. Names are tested only for being empty, so their second value stays unset. For the
  // address "anna" fills the second value and an empty field the third, never both.
  formularteile::feldGruendeZeigen(
      {{m_vornameMeldung, std::nullopt,
        wenn(leer(jetzt.vorname), QStringLiteral("Bitte einen Vornamen eingeben."))},
       {m_nachnameMeldung, std::nullopt,
        wenn(leer(jetzt.nachname), QStringLiteral("Bitte einen Nachnamen eingeben."))},
       {m_emailMeldung,
        wenn(!emailLeer && !emailGeht,
             QStringLiteral("Bitte eine E-Mail-Adresse mit „@“ und „.“ angeben.")),
        wenn(emailLeer, QStringLiteral("Bitte eine E-Mail-Adresse eingeben."))}});
}

// Returns null for a field that is not one of the three text inputs.
FieldMessage *EinladenDialog::meldung(QLineEdit *feld) const {
  if (feld == m_vorname) return m_vornameMeldung;
  if (feld == m_nachname) return m_nachnameMeldung;
  if (feld == m_email) return m_emailMeldung;
  return nullptr;
}

QCoro::Task<> EinladenDialog::senden() {
  const Einladung daten = einladung();
  // The conditions of the button are tested again on the very snapshot that is sent, together with
  // the session, which may be gone.
  if (m_speichert || !m_anmeldung || m_angenommen == daten ||
      !einladungVollstaendig(daten.vorname, daten.nachname, daten.email))
    co_return;
  m_speichert = true;
  aktualisieren();
  // The invitation is the session's, not the sheet's: closing the sheet does not stop it, and
  // an accepted one still reloads the page.
  QPointer<EinladenDialog> self(this);
  QPointer<ToolsAnmeldung> anmeldung = m_anmeldung;
  const std::function<void()> onFertig = m_onFertig;
  const QString vorname = ohneRandLeerzeichen(daten.vorname);
  const QString nachname = ohneRandLeerzeichen(daten.nachname);
  const QString email = ohneRandLeerzeichen(daten.email).toLower();
  const ToolsAPI api = m_anmeldung->api(toolsToken());
  const auto ergebnis =
      co_await api.einladen(vorname, nachname, email, daten.rolle, daten.mitarbeiterID);
  if (ergebnis) {
    // Runs before the sheet is tested and also when the e-mail failed, since the access exists in
    // both cases and the list has to show it.
    if (onFertig) onFertig();
    if (!self) co_return;
    m_speichert = false;
    // The value inside a successful result tells whether the e-mail went out.
    if (*ergebnis) {
      done(QDialog::Accepted);
      co_return;
    }
    // Keeps the typed texts, not the adjusted ones that were sent, because aktualisieren()
    // compares with einladung(). It has to be set before that call, or the button would be enabled
    // again.
    m_angenommen = daten;
    setFehler(QStringLiteral("Der Zugang wurde angelegt, die E-Mail konnte aber nicht versendet "
                             "werden. Die Person kann „Passwort vergessen“ in der App nutzen."));
    aktualisieren();
    co_return;
  }
  // If the refusal ended the session, no message is set here. The session is told even when the
  // sheet is already closed.
  const bool abgelaufen = anmeldung && anmeldung->expireOnRefusal(ergebnis.error());
  if (!abgelaufen && self) setFehler(ergebnis.error().meldung());
  if (!self) co_return;
  m_speichert = false;
  aktualisieren();
}
