/*
 * Offers what can be done with one recorded execution: open or attach its PDF protocol, cancel it,
 * or correct it by cancelling it and recording it anew. A cancelled execution shows only a mark.
 * Cancelling and correcting both pass through StornoGrundDialog, which collects a reason and
 * awaits an action handed in by the row; that action carries copies of what it needs, so it can
 * finish after row and dialog are gone. The protocol transfers are coroutines that lock the row
 * through setArbeitet() and test a QPointer after the wait before they touch it again.
 */
#include "tools/maintenance/durchfuehrungaktionen.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/modaldialogs.h"
#include "platform/privatetemp.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/damages/schadenteile.h"
#include "tools/maintenance/durchfuehrungformular.h"
#include "tools/model/fieldreader.h"
#include "tools/model/serverdatum.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

namespace {

const QString kNichtGeoeffnet = QStringLiteral("Das Protokoll konnte nicht geöffnet werden.");

// A picked protocol file: its bytes, or the reason it is not sent (empty: unreadable, which
// says nothing).
struct ProtokollDatei {
  // Filled only when fehler has no value, so callers have to look at fehler first.
  QByteArray daten;
  std::optional<QString> fehler;
};

// Reads at most one byte more than allowed, so an oversized file is told without reading all of
// it; only a PDF is sent.
ProtokollDatei protokollLesen(const QString &pfad) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return {{}, QString()};
  // The extra byte tells the two cases apart: a file of exactly the limit yields that many bytes
  // and passes, a larger one yields one more and is refused.
  const qint64 grenze = DurchfuehrungAktionen::kProtokollHoechstBytes;
  const QByteArray daten = datei.read(grenze + 1);
  // A read that breaks off returns the bytes it got so far; without this test a truncated protocol
  // could be sent.
  if (datei.error() != QFileDevice::NoError) return {{}, QString()};
  if (daten.size() > grenze)
    return {{}, QStringLiteral("Das Protokoll darf höchstens 10 MB groß sein.")};
  // Compares just the first five bytes. An empty file fails here too and gets the same message.
  if (!daten.startsWith("%PDF-"))
    return {{}, QStringLiteral("Die gewählte Datei ist kein PDF-Dokument.")};
  return {daten, std::nullopt};
}

// Free functions, so the request outlives the dialog and the row that started it.
QCoro::Task<std::optional<ToolsAPIFehler>> stornieren(ToolsAPI api, qint64 id, QString grund,
                                                      std::function<void()> danach) {
  // The parameters are taken by value, so they live in the coroutine itself across the wait.
  auto aufgabe = api.durchfuehrungStornieren(id, grund);
  const auto ergebnis = co_await std::move(aufgabe);
  // The result is inverted compared with the API call: a value is the error, an empty optional
  // means success.
  if (!ergebnis) co_return ergebnis.error();
  // Runs only after a successful cancellation and before the awaiting dialog resumes, so that
  // dialog is still open at this moment.
  if (danach) danach();
  co_return std::nullopt;
}

// Writes the protocol atomically into our private temporary folder and hands it on; only a
// file that is a PDF leaves the program.
bool protokollZeigen(qint64 id, const QByteArray &daten,
                     const std::function<bool(const QUrl &)> &oeffner) {
  if (!daten.startsWith("%PDF-")) return false;
  const QString pfad = DurchfuehrungAktionen::protokollPfad(id);
  // An empty path means that there is no private base folder; nothing is written elsewhere
  // instead.
  if (pfad.isEmpty()) return false;
  // Our folder inside the private base may not exist yet; it stays readable by us alone.
  const QString ordner = QFileInfo(pfad).absolutePath();
  // mkpath() also succeeds when the folder already exists.
  if (!QDir().mkpath(ordner)) return false;
  QFile::setPermissions(ordner,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QSaveFile datei(pfad);
  if (!datei.open(QIODevice::WriteOnly)) return false;
  // On a short write the temporary file is dropped, so an earlier copy of the protocol stays
  // whole. Only commit() below puts the new one in its place.
  if (datei.write(daten) != daten.size()) {
    datei.cancelWriting();
    return false;
  }
  if (!datei.commit()) return false;
  if (oeffner)
    oeffner(QUrl::fromLocalFile(pfad));
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(pfad));
  return true;
}

} // namespace

// Asks for a reason and runs the given action with it. The dialog deletes itself on closing, so
// nobody else may delete it. The two button callbacks capture this before the members are set up,
// which works because they run only on a click.
StornoGrundDialog::StornoGrundDialog(ToolsAnmeldung &anmeldung, const QString &titel,
                                     const QString &text, const QString &speichernTitel,
                                     const QString &vorbelegt, Aktion aktion, QWidget *parent)
    : VerwaltungsDialog(
          titel, speichernTitel, true, [this] { done(QDialog::Rejected); },
          [this] {
            if (!m_arbeitet) speichern();
          },
          parent),
      m_anmeldung(anmeldung), m_vorbelegt(vorbelegt), m_aktion(std::move(aktion)) {
  setObjectName(QStringLiteral("StornoGrundDialog"));
  setAccessibleName(titel);
  setAttribute(Qt::WA_DeleteOnClose);
  setHinweis(text);
  m_grund = new QPlainTextEdit;
  m_grund->setObjectName(QStringLiteral("grundFeld"));
  m_grund->setPlaceholderText(QStringLiteral("z. B. falsches Datum erfasst"));
  m_grund->setAccessibleName(QStringLiteral("Begründung"));
  // Tab leaves the field instead of being typed into it, so the buttons stay reachable by
  // keyboard.
  m_grund->setTabChangesFocus(true);
  const int zeile = m_grund->fontMetrics().lineSpacing();
  // The field stays between two and three text lines high: a line spacing of 16 gives 44 to 60
  // pixels.
  m_grund->setMinimumHeight(2 * zeile + 12);
  m_grund->setMaximumHeight(3 * zeile + 12);
  m_grund->setPlainText(m_vorbelegt);
  // Typing continues after the prefilled text instead of in front of it.
  m_grund->moveCursor(QTextCursor::End);
  felder()->addRow(QStringLiteral("Begründung *"), m_grund);
  m_grundMeldung = new FieldMessage(m_grund);
  m_grundMeldung->setObjectName(QStringLiteral("grundMeldung"));
  felder()->addRow(QString(), m_grundMeldung);
  connect(m_grund, &QPlainTextEdit::textChanged, this, [this] { aktualisieren(); });
  // The prefilled text was set before the signal was connected, so the first state of button and
  // hint has to be set by hand.
  aktualisieren();
}

// Both the length check and the text that is sent use this trimmed form, so blanks at either end
// never count.
QString StornoGrundDialog::grund() const {
  return m_grund->toPlainText().trimmed();
}

// Derives the save button, its explanation and the hint under the field from the reason and
// m_arbeitet.
void StornoGrundDialog::aktualisieren() {
  // The prefilled text does not count as a reason: if it counts 10 characters, 13 are required, so
  // leaving it unchanged is not enough.
  const qsizetype mindestens = sichtbareZeichen(m_vorbelegt) + 3;
  const bool lang = sichtbareZeichen(grund()) >= mindestens;
  setSpeichernAktiv(!m_arbeitet && lang);
  const QString warum = m_arbeitet ? QStringLiteral("Wird gespeichert …")
                        : lang     ? QString()
                                   : QStringLiteral("Bitte eine Begründung mit mindestens %1 "
                                                        "Zeichen eingeben.")
                                     .arg(mindestens);
  speichernKnopf()->setToolTip(warum);
  speichernKnopf()->setAccessibleDescription(warum);
  // What the reason still needs stands under it, not only on the disabled button.
  m_grundMeldung->setMessage(lang || m_arbeitet ? std::nullopt : std::optional<QString>(warum),
                             FieldMessage::Tone::hint);
}

// Runs the action once and closes the dialog on success. On an ordinary failure the dialog stays
// open with the reason kept, so the user can try again.
QCoro::Task<> StornoGrundDialog::speichern() {
  if (m_arbeitet) co_return;
  // Set before the wait, so a second click or call returns at once while the request is running.
  m_arbeitet = true;
  aktualisieren();
  QPointer<StornoGrundDialog> self(this);
  // Action and text are copied into the coroutine because the dialog, and its members with it, can
  // be deleted during the wait.
  const Aktion aktion = m_aktion;
  const QString text = grund();
  auto aufgabe = aktion(text);
  const std::optional<ToolsAPIFehler> fehler = co_await std::move(aufgabe);
  // Gone with its page, the sheet has no session left to ask.
  if (!self) co_return;
  // An expired sign-in ends the tools session, as on every tools page.
  if (fehler && m_anmeldung.expireOnRefusal(*fehler)) {
    // Ending the session may take the page and this dialog along, hence the second test of self.
    if (self) self->done(QDialog::Rejected);
    co_return;
  }
  m_arbeitet = false;
  if (!fehler) {
    // Emitted before done(), while the dialog is still open; an expired sign-in ends without this
    // signal.
    Q_EMIT fertig();
    done(QDialog::Accepted);
    co_return;
  }
  setFehler(fehler->meldung());
  aktualisieren();
  Q_EMIT fertig();
}

// Builds the row once from the given state; nothing here turns an attach button into an open
// button later. The buttons' callbacks do the work through the methods below.
DurchfuehrungAktionen::DurchfuehrungAktionen(ToolsAnmeldung &anmeldung, Durchfuehrung durchfuehrung,
                                             bool darfVerwalten, std::optional<WartungsPlan> plan,
                                             std::function<void()> onGeaendert, QWidget *parent)
    : QWidget(parent), m_anmeldung(anmeldung), m_durchfuehrung(std::move(durchfuehrung)),
      m_darfVerwalten(darfVerwalten), m_plan(std::move(plan)),
      m_onGeaendert(std::move(onGeaendert)) {
  setObjectName(QStringLiteral("DurchfuehrungAktionen"));
  auto *row = rowLayout(this, 6);
  // A cancelled execution ends the constructor early with a mark and its explanation. It gets no
  // buttons, which is why setArbeitet() tests each one before use.
  if (m_durchfuehrung.storniertAm) {
    QString hinweis =
        QStringLiteral("Storniert am ") + zeitpunktAnzeige(*m_durchfuehrung.storniertAm);
    if (m_durchfuehrung.stornoGrund) hinweis += QStringLiteral(": ") + *m_durchfuehrung.stornoGrund;
    auto *symbol =
        new SymbolBild(QStringLiteral("xmark.circle"), AppTheme::Colors::secondary(), 12);
    auto *label = new QLabel(QStringLiteral("Storniert"));
    label->setObjectName(QStringLiteral("storniertMarke"));
    label->setFont(AppTheme::textStyle(TextStyle::caption));
    label->setStyleSheet(
        QStringLiteral("color: %1").arg(AppTheme::Colors::secondary().color().name()));
    label->setToolTip(hinweis);
    label->setAccessibleName(QStringLiteral("Storniert"));
    label->setAccessibleDescription(hinweis);
    symbol->setToolTip(hinweis);
    row->addWidget(symbol);
    row->addWidget(label);
    row->addStretch(1);
    return;
  }
  // An unknown state counts as no protocol.
  const bool hatProtokoll = m_durchfuehrung.hatProtokoll.value_or(false);
  // With a protocol everyone gets the open button. Without one only a manager gets a button, the
  // one for attaching. A manager is not offered a replacement for an existing protocol.
  if (hatProtokoll || m_darfVerwalten) {
    QPointer<DurchfuehrungAktionen> self(this);
    m_protokollKnopf = new TelmokarButton(
        hatProtokoll ? QStringLiteral("PDF öffnen") : QStringLiteral("PDF hinterlegen"),
        std::nullopt, TelmokarButton::Kind::secondary, [self, hatProtokoll] {
          if (!self) return;
          if (hatProtokoll)
            self->protokollOeffnen();
          else
            self->protokollHinterlegen();
        });
    m_protokollKnopf->setObjectName(QStringLiteral("protokollKnopf"));
    m_protokollKnopf->setAccessibleName(m_protokollKnopf->text() + QStringLiteral(": ") +
                                        m_durchfuehrung.titel);
    // Keeps Enter in a surrounding dialog from pressing this button.
    m_protokollKnopf->setAutoDefault(false);
    row->addWidget(m_protokollKnopf);
  }
  if (m_darfVerwalten) {
    // The menu opens on a press, as a button with a menu does.
    m_aendern = new TelmokarButton(QStringLiteral("Ändern"), std::nullopt,
                                   TelmokarButton::Kind::secondary, {});
    m_aendern->setObjectName(QStringLiteral("aendernMenue"));
    m_aendern->setAccessibleName(QStringLiteral("Ändern: ") + m_durchfuehrung.titel);
    m_aendern->setAutoDefault(false);
    m_aendern->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *menue = new QMenu(m_aendern);
    menue->setAccessibleName(QStringLiteral("Ändern"));
    // Correcting ends in a new recording, and that form needs the plan; without one only
    // cancelling is offered.
    if (m_plan) menue->addAction(QStringLiteral("Korrigieren …"), this, [this] { korrigieren(); });
    menue->addAction(QStringLiteral("Stornieren …"), this, [this] { stornieren(); });
    m_aendern->setMenu(menue);
    row->addWidget(m_aendern);
  }
  row->addStretch(1);
}

// The name depends on the id alone, so opening the same protocol again replaces its file instead
// of adding another. Id 42 gives Pruefprotokoll-42.pdf. The result is empty when there is no
// private base folder.
QString DurchfuehrungAktionen::protokollPfad(qint64 id) {
  const QString basis = platform::privateTempBase();
  if (basis.isEmpty()) return {};
  return QDir(basis).filePath(QStringLiteral("Pruefprotokoll-%1.pdf").arg(id));
}

// Disabling the row disables both buttons with it. The flag is kept as well, because the
// coroutines test it when they are called directly.
void DurchfuehrungAktionen::setArbeitet(bool arbeitet) {
  m_arbeitet = arbeitet;
  setEnabled(!arbeitet);
  const QString warum = arbeitet ? QStringLiteral("Das Protokoll wird übertragen …") : QString();
  setToolTip(warum);
  if (m_protokollKnopf) m_protokollKnopf->setAccessibleDescription(warum);
  if (m_aendern) m_aendern->setAccessibleDescription(warum);
}

void DurchfuehrungAktionen::melden(const ToolsAPIFehler &fehler) {
  // An expired sign-in ends the tools session, as on every tools page.
  if (m_anmeldung.expireOnRefusal(fehler)) return;
  melden(fehler.meldung());
}

// Shows one message at a time by closing the previous one. open() returns at once, and the box
// deletes itself when closed.
void DurchfuehrungAktionen::melden(const QString &text) {
  if (m_meldung) m_meldung->close();
  auto *meldung = new QMessageBox(QMessageBox::Warning, QStringLiteral("Aktion nicht möglich"),
                                  text, QMessageBox::Ok, sheetHost());
  meldung->setAttribute(Qt::WA_DeleteOnClose);
  meldung->setWindowModality(Qt::WindowModal);
  m_meldung = meldung;
  meldung->open();
}

// Fetches the protocol and hands it to the viewer. Each later step that needs the row comes after
// the test of self.
QCoro::Task<> DurchfuehrungAktionen::protokollOeffnen() {
  if (m_arbeitet) co_return;
  setArbeitet(true);
  QPointer<DurchfuehrungAktionen> self(this);
  // Id and opener are copied up front, since the protocol is shown even when the row, and its
  // members with it, is gone.
  const qint64 id = m_durchfuehrung.id;
  const auto oeffner = m_oeffner;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.protokoll(id);
  const auto datei = co_await std::move(aufgabe);
  // The user asked for the protocol: it opens even when the history was redrawn meanwhile.
  const bool gezeigt = datei && protokollZeigen(id, datei->daten, oeffner);
  if (!self) co_return;
  if (!datei)
    melden(datei.error());
  else if (!gezeigt)
    melden(kNichtGeoeffnet);
  // Reached after success and failure alike, so the row does not stay locked.
  setArbeitet(false);
  Q_EMIT fertig();
}

// Lets the user pick a PDF, checks it locally and uploads it.
QCoro::Task<> DurchfuehrungAktionen::protokollHinterlegen() {
  if (m_arbeitet) co_return;
  QPointer<DurchfuehrungAktionen> self(this);
  // The panel belongs to the row: a history reload while it is open deletes both, and nothing
  // is picked. A copy of the chooser, since it lives in the row.
  const DateiWahl wahl = m_dateiWahl;
  const std::optional<QString> pfad =
      wahl ? wahl(this)
           : chooseFileToOpen(this,
                              {QStringLiteral("Prüfprotokoll (PDF, höchstens 10 MB) auswählen"),
                               QStringLiteral("PDF-Dokumente (*.pdf)"),
                               {},
                               {},
                               {}});
  // self comes first, as the row can vanish while the panel is open. A cancelled panel and an
  // empty path both end without a message.
  if (!self || !pfad || pfad->isEmpty()) co_return;
  const ProtokollDatei datei = protokollLesen(*pfad);
  if (datei.fehler) {
    if (!datei.fehler->isEmpty()) melden(*datei.fehler);
    co_return;
  }
  // Locked only now, so the early returns above have nothing to unlock.
  setArbeitet(true);
  // Copied before the wait: the page has to learn of the new protocol even if this row was deleted
  // meanwhile.
  const auto onGeaendert = m_onGeaendert;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.protokollHochladen(m_durchfuehrung.id, datei.daten);
  const auto ergebnis = co_await std::move(aufgabe);
  // The callback can redraw the history and delete this row, so self is tested after it, not
  // before.
  if (ergebnis && onGeaendert) onGeaendert();
  if (!self) co_return;
  if (!ergebnis) melden(ergebnis.error());
  setArbeitet(false);
  Q_EMIT fertig();
}

// Prefers the given host as parent, so that a dialog can outlive a redraw of the row. Without one,
// dialogs belong to the row and go with it.
QWidget *DurchfuehrungAktionen::sheetHost() {
  return m_sheetHost ? m_sheetHost.data() : this;
}

// Only one reason dialog is open per row; a new one closes the one before. open() does not block,
// so the outcome arrives through the action and not here.
void DurchfuehrungAktionen::dialogZeigen(StornoGrundDialog *dialog) {
  if (m_dialog) m_dialog->close();
  m_dialog = dialog;
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

// Everything the action needs is captured by value and nothing refers to the row, so the
// cancellation completes and reports even after a redraw.
void DurchfuehrungAktionen::stornieren() {
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const qint64 id = m_durchfuehrung.id;
  const auto onGeaendert = m_onGeaendert;
  // Both placeholders are filled in one pass, so a title that itself contains "%2" is left as it
  // is.
  const QString text =
      QStringLiteral("„%1“ vom %2 gilt danach als nicht erfolgt. War es die letzte Durchführung, "
                     "gilt wieder die vorherige Fälligkeit.")
          .arg(m_durchfuehrung.titel, datumAnzeige(m_durchfuehrung.datum));
  dialogZeigen(new StornoGrundDialog(
      m_anmeldung, QStringLiteral("Durchführung stornieren"), text, QStringLiteral("Stornieren"),
      QString(),
      [api, id, onGeaendert](QString grund) {
        // The leading :: reaches the free coroutine above; the bare name would find this class's
        // own method.
        return ::stornieren(api, id, std::move(grund), onGeaendert);
      },
      sheetHost()));
}

// Cancels with a reason and then opens the form for a new recording. There is no edit in place:
// the old entry stays cancelled.
void DurchfuehrungAktionen::korrigieren() {
  if (!m_plan) return;
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  const qint64 id = m_durchfuehrung.id;
  ToolsAnmeldung *anmeldung = &m_anmeldung;
  const WartungsPlan plan = *m_plan;
  const auto onGeaendert = m_onGeaendert;
  // The form belongs to the page rather than the row, because the row may be redrawn before the
  // form opens. If the page is gone, no form is opened.
  QPointer<QWidget> seite(sheetHost());
  QPointer<DurchfuehrungAktionen> self(this);
  // After the cancellation the execution is recorded anew, from the defaults of a new one.
  const auto neuErfassen = [anmeldung, plan, onGeaendert, seite, self] {
    if (!seite) return;
    // The callback runs while the reason dialog is still open. Deferring to the next turn of the
    // event loop lets that dialog close first, and with the page as context the timer does nothing
    // once the page is deleted.
    QTimer::singleShot(0, seite, [anmeldung, plan, onGeaendert, seite, self] {
      auto *formular = new DurchfuehrungFormular(*anmeldung, plan, onGeaendert, seite);
      formular->open();
      // The signal belongs to the row, so it is sent only if the row still exists; the form opens
      // either way.
      if (self) Q_EMIT self->neuErfassen(formular);
    });
  };
  dialogZeigen(new StornoGrundDialog(
      m_anmeldung, QStringLiteral("Durchführung korrigieren"),
      QStringLiteral("Die fehlerhafte Erfassung wird mit Begründung storniert. Anschließend "
                     "erfasst du die Durchführung neu."),
      QStringLiteral("Weiter"), QStringLiteral("Korrektur: "),
      [api, id, neuErfassen](QString grund) {
        // The follow-up is passed as the step after success, so a refused cancellation opens no
        // form and leaves its error in the dialog.
        return ::stornieren(api, id, std::move(grund), neuErfassen);
      },
      sheetHost()));
}
