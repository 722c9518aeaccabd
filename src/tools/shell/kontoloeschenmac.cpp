/*
 * Guards an irreversible deletion with several gates: the service's preview fixes what is deleted
 * and which word must be typed, loeschenMoeglich decides whether the form may proceed, a final
 * question asks again, and a coroutine sends the request. The static functions work on the preview
 * alone, so they also answer while none has arrived. The form is derived in aktualisieren from the
 * preview, the typed text, the error and m_loescht. Both coroutines may resume after the dialog is
 * gone, so after a wait they touch members only behind a check.
 */
#include "tools/shell/kontoloeschenmac.h"

#include "designkit/buttons.h"
#include "platform/strictjson.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

// Gives nothing for a missing preview, a missing key and a value that is not a string alike, so
// callers need only one fallback.
std::optional<QString> textMitglied(const std::optional<QJsonObject> &vorschau, const char *key) {
  if (!vorschau) return std::nullopt;
  const QJsonValue value = vorschau->value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

qint64 zahlMitglied(const QJsonObject &vorschau, const char *key, qint64 sonst) {
  const QJsonValue value = vorschau.value(QLatin1String(key));
  if (!value.isDouble()) return sonst;
  return platform::json::wholeNumber(value).value_or(sonst);
}

} // namespace

// A missing preview or scope compares unequal to the word, so anything but an explicit "account"
// counts as the personal access.
bool KontoLoeschenMac::istFirmenkonto(const std::optional<QJsonObject> &vorschau) {
  return textMitglied(vorschau, "scope") == QStringLiteral("account");
}

QString KontoLoeschenMac::bestaetigungsWort(const std::optional<QJsonObject> &vorschau) {
  return textMitglied(vorschau, "confirmation").value_or(QStringLiteral("LÖSCHEN"));
}

// Example: scope "account", 3 other active users, no ends_subscription and no retention_years give
// the company sentence, "3 weitere Benutzer …", nothing about a subscription, and the retention
// sentence with its default of 10 years.
QString KontoLoeschenMac::umfangText(const std::optional<QJsonObject> &vorschau) {
  if (!vorschau) return QStringLiteral("Umfang der Löschung wird geprüft …");
  const QString name =
      textMitglied(vorschau, "account_name").value_or(QStringLiteral("dein Konto"));
  if (!istFirmenkonto(vorschau))
    return QStringLiteral("Gelöscht wird nur dein persönlicher Zugang. Das Firmenkonto „") + name +
           QStringLiteral("“ bleibt für die anderen Benutzer erhalten.");
  QString text = QStringLiteral("Gelöscht wird das gesamte Firmenkonto „") + name +
                 QStringLiteral("“ mit Dovid und Tools (Werkzeuge, Koffer, Ausgaben, Prüfungen, "
                                "Fahrzeuge, Fahrten).");
  const qint64 andere = zahlMitglied(*vorschau, "other_active_users", 0);
  if (andere >= 1)
    text += QStringLiteral(" ") + QString::number(andere) +
            QStringLiteral(" weitere Benutzer verlieren ihren Zugang.");
  const QJsonValue abo = vorschau->value(QStringLiteral("ends_subscription"));
  if (abo.isBool() && abo.toBool())
    text += QStringLiteral(" Das laufende Abonnement wird beendet.");
  text += QStringLiteral(" Gesetzlich aufzubewahrende Daten bleiben gesperrt bis zu ") +
          QString::number(zahlMitglied(*vorschau, "retention_years", 10)) +
          QStringLiteral(" Jahre gespeichert.");
  return text;
}

// Without a preview the answer is false, whatever has been typed. With the default word, "löschen"
// becomes "LÖSCHEN" and matches, while "löschen " with a trailing space does not.
bool KontoLoeschenMac::loeschenMoeglich(const std::optional<QJsonObject> &vorschau,
                                        const QString &passwort, const QString &bestaetigung,
                                        bool loescht) {
  // The word is compared without regard to case, on both sides: the service may send it in
  // lower case. QString::toUpper maps fully and without regard to the locale ("ß" → "SS").
  return vorschau && !passwort.isEmpty() &&
         bestaetigung.toUpper() == bestaetigungsWort(vorschau).toUpper() && !loescht;
}

KontoLoeschenMac::KontoLoeschenMac(ToolsAnmeldung &anmeldung, QWidget *parent)
    : VerwaltungsDialog(
          QStringLiteral("Konto löschen"), QStringLiteral("Meinen Zugang löschen …"), true,
          [this] { done(QDialog::Rejected); }, [this] { nachfragen(); }, parent),
      m_anmeldung(&anmeldung) {
  setObjectName(QStringLiteral("KontoLoeschenMac"));
  m_spinner = new ActivitySpinner(18, this);
  felder()->addRow(m_spinner);
  felder()->setAlignment(m_spinner, Qt::AlignHCenter);
  m_passwort = new QLineEdit(this);
  m_passwort->setEchoMode(QLineEdit::Password);
  m_passwort->setAccessibleName(QStringLiteral("Passwort"));
  felder()->addRow(QStringLiteral("Passwort *"), m_passwort);
  m_bestaetigung = new QLineEdit(this);
  m_bestaetigung->setAccessibleName(QStringLiteral("Bestätigung"));
  felder()->addRow(QStringLiteral("Bestätigung *"), m_bestaetigung);
  connect(m_passwort, &QLineEdit::textChanged, this, &KontoLoeschenMac::aktualisieren);
  connect(m_bestaetigung, &QLineEdit::textChanged, this, &KontoLoeschenMac::aktualisieren);
  // Dereferences the spinner and both fields, so it must follow their creation. It puts the form
  // into its waiting state: spinner visible, fields hidden.
  aktualisieren();
}

void KontoLoeschenMac::showEvent(QShowEvent *event) {
  VerwaltungsDialog::showEvent(event);
  // exchange returns the old value and sets the flag in one step, so only the first show asks for
  // the preview.
  if (std::exchange(m_geladen, true)) return;
  vorschauLaden();
}

QCoro::Task<> KontoLoeschenMac::vorschauLaden() {
  if (!m_anmeldung) co_return;
  QPointer<KontoLoeschenMac> self(this);
  // The request belongs to the session; the dialog is looked up again after the answer.
  const ToolsAPI dienst = m_anmeldung->api(toolsToken());
  auto aufgabe = dienst.kontoLoeschVorschau();
  const auto antwort = co_await std::move(aufgabe);
  if (!self) co_return;
  if (antwort)
    m_vorschau = *antwort;
  else
    setFehler(antwort.error().meldung());
  aktualisieren();
}

void KontoLoeschenMac::aktualisieren() {
  const bool firmenkonto = istFirmenkonto(m_vorschau);
  setHinweis(umfangText(m_vorschau));
  setSpeichernTitel(firmenkonto ? QStringLiteral("Firmenkonto löschen …")
                                : QStringLiteral("Meinen Zugang löschen …"));
  setSpeichernAktiv(
      loeschenMoeglich(m_vorschau, m_passwort->text(), m_bestaetigung->text(), m_loescht));
  // Spins only while neither a preview nor an error has arrived. After a failed load the fields
  // stay hidden and the error stands alone.
  m_spinner->setVisible(!m_vorschau && !fehler());
  const bool felderSichtbar = m_vorschau.has_value();
  for (QWidget *feld :
       {static_cast<QWidget *>(m_passwort), static_cast<QWidget *>(m_bestaetigung)}) {
    feld->setVisible(felderSichtbar);
    // The caption is a widget of its own in the form layout and would stay behind without its
    // field.
    if (QWidget *label = felder()->labelForField(feld)) label->setVisible(felderSichtbar);
  }
  m_bestaetigung->setPlaceholderText(QStringLiteral("„") + bestaetigungsWort(m_vorschau) +
                                     QStringLiteral("“ eingeben"));
  groesseAnpassen();
}

void KontoLoeschenMac::nachfragen() {
  if (!loeschenMoeglich(m_vorschau, m_passwort->text(), m_bestaetigung->text(), m_loescht)) return;
  const bool firmenkonto = istFirmenkonto(m_vorschau);
  const QString titel = firmenkonto ? QStringLiteral("Firmenkonto endgültig löschen?")
                                    : QStringLiteral("Zugang endgültig löschen?");
  // The alert's title is its bold main text; the window title repeats it.
  auto *frage = new QMessageBox(QMessageBox::Warning, titel, titel, QMessageBox::NoButton, this);
  frage->setInformativeText(QStringLiteral("Das lässt sich nicht rückgängig machen."));
  frage->setAttribute(Qt::WA_DeleteOnClose);
  frage->setWindowModality(Qt::WindowModal);
  QPushButton *endgueltig =
      frage->addButton(QStringLiteral("Endgültig löschen"), QMessageBox::DestructiveRole);
  QPushButton *abbrechen = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  // Abbrechen is both the default and the escape button, so a Return or Escape pressed by reflex
  // does not delete.
  frage->setDefaultButton(abbrechen);
  frage->setEscapeButton(abbrechen);
  connect(endgueltig, &QPushButton::clicked, this, &KontoLoeschenMac::loeschen);
  m_nachfrage = frage;
  frage->open();
}

void KontoLoeschenMac::loeschen() {
  if (!loeschenMoeglich(m_vorschau, m_passwort->text(), m_bestaetigung->text(), m_loescht)) return;
  // Set before the request starts: loeschenMoeglich is false from here on, so a second call
  // returns at the check above until the answer resets the flag.
  m_loescht = true;
  aktualisieren();
  // Sends the service's own spelling of the word, not the typed one, which may differ in case.
  loeschenAusfuehren(m_passwort->text(), bestaetigungsWort(m_vorschau), istFirmenkonto(m_vorschau));
}

QCoro::Task<> KontoLoeschenMac::loeschenAusfuehren(QString passwort, QString wort,
                                                   bool firmenkonto) {
  // Not tied to the dialog: closing it does not stop the deletion, and a success still signs
  // the session out. The dialog is only touched while it exists.
  QPointer<KontoLoeschenMac> self(this);
  QPointer<ToolsAnmeldung> anmeldung = m_anmeldung;
  if (!anmeldung) co_return;
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto loeschung = api.kontoLoeschen(passwort, wort);
  const auto ergebnis = co_await std::move(loeschung);
  if (ergebnis) {
    if (self) {
      m_passwort->clear();
      done(QDialog::Accepted);
    }
    if (anmeldung)
      anmeldung->kontoGeloescht(firmenkonto
                                    ? QStringLiteral("Dein TELMOKAR-Konto wurde gelöscht.")
                                    : QStringLiteral("Dein TELMOKAR-Zugang wurde gelöscht."));
    // Checked again because done and kontoGeloescht may have led to the dialog's destruction.
    if (self) m_loescht = false;
    co_return;
  }
  if (!self) co_return;
  // The request carries the password, so a refusal for lack of permission is shown as a wrong
  // password.
  setFehler(ergebnis.error().art == ToolsAPIFehler::Art::keineBerechtigung
                ? QStringLiteral("Das Passwort ist nicht korrekt.")
                : ergebnis.error().meldung());
  // Released before aktualisieren so that the button can become active again; the typed password
  // and word are still there for another try.
  m_loescht = false;
  aktualisieren();
}
