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
const QList<RueckgabeZustand> kZustaende{RueckgabeZustand::einwandfrei,
                                         RueckgabeZustand::beschaedigt, RueckgabeZustand::defekt};
}

AusgabeRueckgabeView::AusgabeRueckgabeView(const Ausgabe &ausgabe, ToolsAnmeldung &anmeldung,
                                           std::function<void(const Ausgabe &)> onZurueckgenommen,
                                           QWidget *parent)
    : QDialog(parent), m_ausgabe(ausgabe), m_anmeldung(anmeldung),
      m_onZurueckgenommen(std::move(onZurueckgenommen)) {
  const QString titel = QStringLiteral("Werkzeug zurücknehmen");
  setObjectName(QStringLiteral("AusgabeRueckgabeView"));
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(520, 520);
  resize(560, 600);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ToolsSeitenkopf(
      titel, QStringLiteral("Das Rückgabedatum wird beim Speichern automatisch gesetzt."), {}));
  column->addWidget(trennlinie());

  auto *form = new QVBoxLayout;
  form->setContentsMargins(24, 16, 24, 16);
  form->setSpacing(8);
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
  m_zustandHinweis = hinweisLabel();
  form->addWidget(m_zustandHinweis);

  form->addSpacing(8);
  m_zaehler = bemerkungsKopf(form);
  m_notiz = bemerkungsFeld(QStringLiteral("optional, z. B. Akku schwach"));
  form->addWidget(m_notiz);
  m_notizHinweis = hinweisLabel();
  form->addWidget(m_notizHinweis);
  form->addStretch(1);
  column->addLayout(form, 1);

  m_fehlerZeile = new FehlerZeile;
  column->addWidget(m_fehlerZeile);
  column->addWidget(trennlinie());

  QPointer<AusgabeRueckgabeView> self(this);
  m_knopf = new ArbeitsKnopf(QStringLiteral("Zurücknehmen …"), [self] {
    if (self && !self->m_speichert) self->pruefen();
  });
  column->addLayout(knopfLeiste(this, m_knopf));

  connect(m_zustand, &SegmentAuswahl::geaendert, this, [this] { eingabeLesen(); });
  connect(m_notiz, &QPlainTextEdit::textChanged, this, [this] { eingabeLesen(); });
  eingabeLesen();
}

QWidget *AusgabeRueckgabeView::zuruecknehmenKnopf() const {
  return m_knopf->knopf();
}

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
  m_eingabe.zustand =
      index >= 0 ? std::optional<RueckgabeZustand>(kZustaende.at(index)) : std::nullopt;
  m_eingabe.notiz = m_notiz->toPlainText();
  anzeigen();
}

void AusgabeRueckgabeView::anzeigen() {
  zeigen(m_zustandHinweis, fehlerHinweis(Fehler::zustandFehlt));
  zeigen(m_notizHinweis, fehlerHinweis(Fehler::notizZuLang));
  zaehlerZeigen(m_zaehler, m_eingabe.notiz);
  m_fehlerZeile->setText(m_serverFehler);
  m_knopf->setArbeitet(m_speichert);
  m_knopf->knopf()->setEnabled(!m_speichert);
  grundSetzen(m_knopf->knopf(),
              m_speichert ? QStringLiteral("Die Rückgabe wird gespeichert.") : QString());
}

void AusgabeRueckgabeView::pruefen() {
  eingabeLesen();
  m_versucht = true;
  anzeigen();
  if (!m_eingabe.fehler().isEmpty() || m_bestaetigung) return;
  QPointer<AusgabeRueckgabeView> self(this);
  auto *frage = bestaetigungsFrage(this, QStringLiteral("Rückgabe speichern?"), bestaetigungsText(),
                                   QStringLiteral("Rückgabe speichern"), [self] {
                                     if (self && !self->m_speichert) self->speichern();
                                   });
  m_bestaetigung = frage;
  frage->open();
}

QCoro::Task<> AusgabeRueckgabeView::speichern() {
  m_serverFehler.reset();
  m_speichert = true;
  anzeigen();
  QPointer<AusgabeRueckgabeView> self(this);
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const auto onZurueckgenommen = m_onZurueckgenommen;
  const ToolsAPI api = anmeldung.api(toolsToken());
  const qint64 id = m_ausgabe.id;
  const RueckgabeEingabe eingabe = m_eingabe;
  auto anfrage = api.zuruecknehmen(id, eingabe);
  const auto ergebnis = co_await std::move(anfrage);
  speichernAbschliessen(
      self.data(), anmeldung, ergebnis, onZurueckgenommen, [this] { m_speichert = false; },
      [this](const QString &meldung) {
        m_serverFehler = meldung;
        anzeigen();
      });
}
