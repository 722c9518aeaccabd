/*
 * Builds the form of the sheet and carries its input to the service. An edit in either field goes
 * through eingabeGeaendert() to anzeigen(), which derives the save button, its tooltip, the field
 * messages and the error row from the two texts, m_speichert and m_fehler. speichern() checks the
 * same rules again, holds m_speichert while the request runs, and hands a saved case to the
 * opener's callback before it closes the sheet. The sheet can be destroyed during the request, so
 * after the co_await its members may be touched only once the QPointer has been tested.
 */
#include "tools/cases/kofferbearbeitenview.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/fieldmessage.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/model/fieldreader.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The label has no parent yet; the layout it is added to hands it to the dialog.
QLabel *grauerText(const QString &text, TextStyle stil) {
  auto *label = new QLabel(text);
  label->setFont(AppTheme::textStyle(stil));
  label->setWordWrap(true);
  setPaletteColor(label, QPalette::WindowText, AppTheme::Colors::secondary().color());
  label->setAccessibleName(text);
  return label;
}

// The description field grows with its text between two and four lines.
class BeschreibungFeld : public QPlainTextEdit {
public:
  BeschreibungFeld() {
    // Otherwise Tab would type a tab character and the keyboard could not leave the field with it.
    setTabChangesFocus(true);
    // sizeHint() depends on the text, so the layout must be told to ask for it again.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
  }
  QSize sizeHint() const override {
    const int zeile = fontMetrics().lineSpacing();
    // The document of a QPlainTextEdit gives its height in lines, not pixels: one line counts as
    // 2, three stay 3, seven become 4 and the rest scrolls.
    const int zeilen = std::clamp(int(document()->size().height()), 2, 4);
    const int rand = int(document()->documentMargin() * 2) + frameWidth() * 2;
    return {QPlainTextEdit::sizeHint().width(), zeilen * zeile + rand};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

KofferBearbeitenView::KofferBearbeitenView(
    std::optional<KofferUebersicht> vorhanden, ToolsAnmeldung &anmeldung,
    std::function<void(const KofferUebersicht &)> onGespeichert, QWidget *parent)
    : QDialog(parent), m_vorhanden(std::move(vorhanden)), m_anmeldung(anmeldung),
      m_onGespeichert(std::move(onGespeichert)) {
  // Here the mode only picks the wording; speichern() looks at m_vorhanden itself to choose
  // between changing and creating.
  const bool bearbeiten = m_vorhanden.has_value();
  const QString titel =
      bearbeiten ? QStringLiteral("Koffer bearbeiten") : QStringLiteral("Koffer anlegen");
  setObjectName(QStringLiteral("KofferBearbeitenView"));
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  // Closing deletes the sheet, so it must live on the heap, and whatever may run later holds it by
  // QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(460);

  auto *column = columnLayout(this, 16, {24, 24, 24, 24});
  // The dialog follows the layout's size hint, so it grows and shrinks with the description field.
  column->setSizeConstraint(QLayout::SetFixedSize);

  auto *kopf = new QLabel(titel);
  kopf->setFont(AppTheme::textStyle(TextStyle::title2, QFont::Bold));
  kopf->setAccessibleName(titel);
  column->addWidget(kopf);

  auto *formular = new QFormLayout;
  formular->setLabelAlignment(Qt::AlignLeft);
  m_name = new QLineEdit;
  m_name->setPlaceholderText(QStringLiteral("z. B. Koffer Elektro"));
  m_name->setAccessibleName(QStringLiteral("Name"));
  m_name->setMinimumWidth(320);
  formular->addRow(QStringLiteral("Name"), m_name);
  m_nameMeldung = new FieldMessage(m_name);
  formular->addRow(QString(), m_nameMeldung);
  m_beschreibung = new BeschreibungFeld;
  m_beschreibung->setPlaceholderText(QStringLiteral("optional, z. B. Standort oder Zweck"));
  m_beschreibung->setAccessibleName(QStringLiteral("Beschreibung"));
  formular->addRow(QStringLiteral("Beschreibung"), m_beschreibung);
  m_beschreibungMeldung = new FieldMessage(m_beschreibung);
  formular->addRow(QString(), m_beschreibungMeldung);
  column->addLayout(formular);

  // When a case is edited m_hinweis stays null, so users of hinweis() must expect that.
  if (!bearbeiten) {
    m_hinweis = grauerText(QStringLiteral("Die QR-Kennung vergibt TELMOKAR automatisch. Werkzeuge "
                                          "fügst du danach über „Inhalt“ hinzu."),
                           TextStyle::footnote);
    column->addWidget(m_hinweis);
  }

  // Sets m_fehlerText through the pointer, so it has to run before the label is used.
  m_fehlerZeile = formularteile::fehlerZeile(&m_fehlerText);
  m_fehlerText->setObjectName(QStringLiteral("kofferFormFehler"));
  column->addWidget(m_fehlerZeile);

  QPointer<KofferBearbeitenView> self(this);
  auto *knoepfe = new QHBoxLayout;
  knoepfe->setSpacing(10);
  knoepfe->addStretch(1);
  // Cancelling leaves a running save alone: its answer is still handled.
  m_abbrechen = new TelmokarButton(QStringLiteral("Abbrechen"), std::nullopt,
                                   TelmokarButton::Kind::secondary, [self] {
                                     if (self) self->close();
                                   });
  m_abbrechen->setAccessibleName(QStringLiteral("Abbrechen"));
  // An auto-default button could be pressed by Return in a QDialog; keyPressEvent() decides about
  // Return instead.
  m_abbrechen->setAutoDefault(false);
  knoepfe->addWidget(m_abbrechen);
  const QString speichernTitel =
      bearbeiten ? QStringLiteral("Speichern") : QStringLiteral("Anlegen");
  m_speichern =
      new TelmokarButton(speichernTitel, std::nullopt, TelmokarButton::Kind::primary, [self] {
        if (self && self->m_speichern->isEnabled()) self->speichern();
      });
  m_speichern->setAccessibleName(speichernTitel);
  m_speichern->setAutoDefault(false);
  knoepfe->addWidget(m_speichern);
  column->addLayout(knoepfe);

  // Filled before the signals are connected, so the prefill does not count as an edit; anzeigen()
  // then sets the first state once, when all the widgets it uses exist.
  if (m_vorhanden) {
    m_name->setText(m_vorhanden->name);
    m_beschreibung->setPlainText(m_vorhanden->beschreibung.value_or(QString()));
  }
  connect(m_name, &QLineEdit::textChanged, this, [this] { eingabeGeaendert(); });
  connect(m_beschreibung, &QPlainTextEdit::textChanged, this, [this] { eingabeGeaendert(); });
  anzeigen();
  m_name->setFocus();
}

QString KofferBearbeitenView::name() const {
  return m_name->text();
}
QString KofferBearbeitenView::beschreibung() const {
  return m_beschreibung->toPlainText();
}

// The name is judged first and without outer blanks: "   " counts as empty, 190 characters pass,
// 191 do not. The description may be empty and is counted as typed, untrimmed.
std::optional<QString> KofferBearbeitenView::eingabeProblem(const QString &name,
                                                            const QString &beschreibung) {
  const qsizetype laenge = sichtbareZeichen(name.trimmed());
  if (laenge == 0) return QStringLiteral("Bitte einen Namen eingeben.");
  if (laenge > 190) return QStringLiteral("Der Name darf höchstens 190 Zeichen lang sein.");
  if (sichtbareZeichen(beschreibung) > 500)
    return QStringLiteral("Die Beschreibung darf höchstens 500 Zeichen lang sein.");
  return std::nullopt;
}

void KofferBearbeitenView::anzeigen() {
  const std::optional<QString> problem = eingabeProblem(name(), beschreibung());
  // A running save outranks an input problem in the reason below; with neither, the reason is
  // empty and clears the old tooltip.
  m_speichern->setEnabled(!problem && !m_speichert);
  // A disabled button says why.
  const QString warum =
      m_speichert ? QStringLiteral("Der Koffer wird gespeichert …") : problem.value_or(QString());
  m_speichern->setToolTip(warum);
  m_speichern->setAccessibleDescription(warum);
  // The same reason beside the field it concerns, on screen.
  const qsizetype laenge = sichtbareZeichen(name().trimmed());
  const auto wenn = [](bool bedingung, const QString &text) {
    return bedingung ? std::optional<QString>(text) : std::nullopt;
  };
  // Limits and texts repeat those of eingabeProblem() and must change with them. A name of 191
  // characters fills the first slot, an empty one the second; an empty description is allowed,
  // hence its nullopt.
  formularteile::feldGruendeZeigen(
      {{m_nameMeldung,
        wenn(laenge > 190, QStringLiteral("Der Name darf höchstens 190 Zeichen lang sein.")),
        wenn(laenge == 0, QStringLiteral("Bitte einen Namen eingeben."))},
       {m_beschreibungMeldung,
        wenn(sichtbareZeichen(beschreibung()) > 500,
             QStringLiteral("Die Beschreibung darf höchstens 500 Zeichen lang sein.")),
        std::nullopt}});
  formularteile::fehlerZeigen(m_fehlerZeile, m_fehlerText, m_fehler);
}

void KofferBearbeitenView::eingabeGeaendert() {
  // The service's refusal was about the input as it was sent; once it changes, the refusal no
  // longer stands for it.
  if (!m_speichert) m_fehler.reset();
  // Also runs during a save, so the field messages keep up with typing while the button stays off.
  anzeigen();
}

void KofferBearbeitenView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // In the description Return belongs to the text. Elsewhere it is used up here even when saving
  // is not possible, so QDialog does not act on it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !m_beschreibung->hasFocus()) {
    if (m_speichern->isEnabled()) speichern();
    return;
  }
  QDialog::keyPressEvent(event);
}

QCoro::Task<> KofferBearbeitenView::speichern() {
  // Callers can get here without the button, so the check is repeated; a second call during a
  // request could create the case twice.
  if (m_speichert || eingabeProblem(name(), beschreibung())) co_return;
  m_speichert = true;
  anzeigen();
  // The fields stay editable during the request; what is sent is the text of this moment.
  const QString name = this->name().trimmed();
  const QString beschreibung = this->beschreibung().trimmed();
  // The request belongs to the session, so closing the sheet does not cancel it; the opener's
  // callback is kept here, because the sheet may be gone when the answer comes.
  QPointer<KofferBearbeitenView> self(this);
  // The reference m_anmeldung would not show that the session has gone, and it goes away with the
  // sheet.
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const std::function<void(const KofferUebersicht &)> onGespeichert = m_onGespeichert;
  const std::optional<qint64> id =
      m_vorhanden ? std::optional<qint64>(m_vorhanden->id) : std::nullopt;
  const ToolsAPI api = anmeldung->api(toolsToken());
  QCoro::Task<ToolsAPI::Ergebnis<KofferUebersicht>> aufgabe =
      id ? api.kofferAendern(*id, name, beschreibung) : api.kofferAnlegen(name, beschreibung);
  const ToolsAPI::Ergebnis<KofferUebersicht> ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  if (ergebnis) {
    // Called before the sheet is tested, so the opener learns of the saved case even when the
    // sheet was closed meanwhile. The test after it also covers a callback that destroys the
    // sheet.
    if (onGespeichert) onGespeichert(*ergebnis);
    if (!self) co_return;
    // close() only schedules the deletion, so the member can still be written afterwards.
    close();
    m_speichert = false;
    co_return;
  }
  // The session is asked first, with or without a sheet. If it takes the refusal as its own, no
  // new message is set here.
  if (anmeldung->expireOnRefusal(ergebnis.error())) {
    if (!self) co_return;
  } else {
    if (!self) co_return;
    m_fehler = ergebnis.error().meldung();
  }
  // Without this reset the button would stay off and the check at the top would turn away a second
  // try.
  m_speichert = false;
  anzeigen();
}
