/*
 * Builds the sheet for returning one issued tool and carries its input from the widgets to the
 * server request. Every change to the condition or the remark runs eingabeLesen, which copies the
 * widgets into m_eingabe and then refreshes hints and foot through anzeigen. The button leads to
 * pruefen, which stops on faulty input and otherwise asks for confirmation, and only a confirmed
 * answer starts speichern. The request, the hints and the confirmation text read m_eingabe, not
 * the widgets.
 */
#include "tools/issuing/ausgaberueckgabeview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/inventory/objektbildview.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"

#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace dialogteile;
using Fehler = RueckgabeEingabe::Fehler;

namespace {
// The order links the segments to their values: the titles are built from this list and
// eingabeLesen looks the chosen index up in it, so index 1 is beschaedigt in both places.
const QList<RueckgabeZustand> kZustaende{RueckgabeZustand::einwandfrei,
                                         RueckgabeZustand::beschaedigt, RueckgabeZustand::defekt};
}

// Keeps its own copy of the issue, because the confirmation text and the request need it long
// after the constructor has returned.
AusgabeRueckgabeView::AusgabeRueckgabeView(const Ausgabe &ausgabe, ToolsAnmeldung &anmeldung,
                                           std::function<void(const Ausgabe &)> onZurueckgenommen,
                                           QWidget *parent)
    : AusgabeBlatt(anmeldung, QStringLiteral("AusgabeRueckgabeView"),
                   QStringLiteral("Werkzeug zurücknehmen"), {520, 520}, {560, 600}, false, parent),
      m_ausgabe(ausgabe), m_onZurueckgenommen(std::move(onZurueckgenommen)) {
  kopfBauen(QStringLiteral("Das Rückgabedatum wird beim Speichern automatisch gesetzt."));

  QVBoxLayout *form = angabenSpalte();
  form->addWidget(abschnittTitel(QStringLiteral("Ausgabe")));
  auto *kopf = new QHBoxLayout;
  kopf->setSpacing(12);
  kopf->addWidget(
      new WerkzeugBildView(ausgabe.werkzeug.id, ObjektBildView::Groesse::vorschau, anmeldung));
  auto *namen = new QVBoxLayout;
  namen->setSpacing(2);
  auto *name = new QLabel(ausgabe.werkzeug.name);
  name->setFont(AppTheme::textStyle(TextStyle::headline));
  name->setTextFormat(Qt::PlainText);
  namen->addWidget(name);
  namen->addWidget(nebenText(QStringLiteral("Zustand bei Ausgabe: ") +
                             ausgabetexte::zustandLabel(ausgabe.zustandAusgabe)));
  kopf->addLayout(namen, 1);
  form->addLayout(kopf);
  form->addLayout(rueckgabeDaten(
      this, ausgabetexte::personText(ausgabe.mitarbeiter.name, ausgabe.mitarbeiter.personalnummer),
      ausgabe.ausgegebenAm, ausgabe.faelligAm));

  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Zustand bei Rückgabe")));
  QStringList titelListe;
  for (const RueckgabeZustand z : kZustaende)
    titelListe << ausgabetexte::rueckgabeLabel(z);
  m_zustand = new SegmentAuswahl(QStringLiteral("Zustand"), titelListe);
  form->addWidget(m_zustand);
  m_zustandHinweis = feldFehlerLabel();
  form->addWidget(m_zustandHinweis);

  m_bemerkung = bemerkungAbschnitt(form, QStringLiteral("optional, z. B. Akku schwach"));
  form->addStretch(1);
  spalte()->addLayout(form, 1);
  fussBauen(QStringLiteral("Zurücknehmen …"), [this] { pruefen(); });

  connect(m_zustand, &SegmentAuswahl::geaendert, this, [this] { eingabeLesen(); });
  m_bemerkung.verbinden(this, [this] { eingabeLesen(); });
  // Must come last: it reads m_zustand and m_bemerkung and writes to the hint labels, and
  // m_zustand and m_zustandHinweis hold no valid pointer until they are created above.
  eingabeLesen();
}

QWidget *AusgabeRueckgabeView::zuruecknehmenKnopf() const {
  return knopf()->knopf();
}

// Stays empty until the first press of the button sets m_versucht, so a freshly opened sheet does
// not complain about a condition nobody could have chosen yet. Afterwards each edit updates the
// hint.
std::optional<QString> AusgabeRueckgabeView::fehlerHinweis(Fehler fehler) const {
  if (!m_versucht || !m_eingabe.fehler().contains(fehler)) return std::nullopt;
  return meldung(fehler);
}

QString AusgabeRueckgabeView::bestaetigungsText() const {
  const QString zustand =
      m_eingabe.zustand ? ausgabetexte::rueckgabeLabel(*m_eingabe.zustand) : QStringLiteral("–");
  return m_ausgabe.werkzeug.name + QStringLiteral(" von ") + m_ausgabe.mitarbeiter.name +
         QStringLiteral(" – Zustand: ") + zustand +
         QStringLiteral(". Die Rückgabe wird mit dem aktuellen Zeitpunkt gespeichert.");
}

void AusgabeRueckgabeView::eingabeLesen() {
  const int index = m_zustand->auswahl();
  // A negative index means that no segment is chosen; it becomes an empty condition instead of an
  // invalid list access.
  m_eingabe.zustand =
      index >= 0 ? std::optional<RueckgabeZustand>(kZustaende.at(index)) : std::nullopt;
  m_eingabe.notiz = m_bemerkung.feld->toPlainText();
  anzeigen();
}

void AusgabeRueckgabeView::anzeigen() {
  zeigen(m_zustandHinweis, fehlerHinweis(Fehler::zustandFehlt));
  zeigen(m_bemerkung.fehler, fehlerHinweis(Fehler::notizZuLang));
  m_bemerkung.zeigen(m_eingabe.notiz);
  fussZeigen(speichert() ? QStringLiteral("Die Rückgabe wird gespeichert.") : QString());
}

void AusgabeRueckgabeView::pruefen() {
  eingabeLesen();
  m_versucht = true;
  // eingabeLesen has already refreshed the display, but on the first attempt that was before
  // m_versucht was set, so the hints only appear with this second call.
  anzeigen();
  if (!m_eingabe.fehler().isEmpty()) return;
  bestaetigen(QStringLiteral("Rückgabe speichern?"), bestaetigungsText(),
              QStringLiteral("Rückgabe speichern"), [this] { speichern(); });
}

QCoro::Task<> AusgabeRueckgabeView::speichern() {
  speichernBeginnen();
  const ToolsAPI api = dienst();
  const qint64 id = m_ausgabe.id;
  // The id and the input are copied into locals, which live in the coroutine until it ends, so
  // later edits to the sheet do not change what is being sent.
  const RueckgabeEingabe eingabe = m_eingabe;
  auto anfrage = api.zuruecknehmen(id, eingabe);
  auto abschluss = speichernAbwarten(std::move(anfrage), m_onZurueckgenommen);
  // No member is touched after this wait, so the code here does not depend on the sheet still
  // existing once the answer has come.
  co_await std::move(abschluss);
}
