#include "tools/maintenance/wartungsplanformular.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/toolsseite.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace formularteile;

namespace {

// The entry of the custom repetition in the choice.
constexpr int kIndividuell = -1;

} // namespace

QList<std::optional<qint64>> WartungsPlanFormular::festeIntervalle() {
  return {std::nullopt, 1, 3, 6, 12, 24, 36, 48, 60};
}

QString WartungsPlanFormular::intervallText(std::optional<qint64> monate) {
  WartungsPlan plan;
  plan.intervallMonate = monate;
  return plan.intervallText();
}

WartungsPlanFormular::WartungsPlanFormular(ToolsAnmeldung &anmeldung,
                                           std::optional<WartungsPlan> plan,
                                           std::function<void()> onFertig, QWidget *parent)
    : QDialog(parent), m_anmeldung(anmeldung), m_plan(std::move(plan)),
      m_onFertig(std::move(onFertig)) {
  const QString titel =
      istNeu() ? QStringLiteral("Plan anlegen") : QStringLiteral("Plan bearbeiten");
  blattEinrichten(this, QStringLiteral("WartungsPlanFormular"), titel, QSize(500, 520),
                  QSize(540, 600));
  if (m_plan) m_eingabe = WartungsPlanEingabe(*m_plan);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ToolsSeitenkopf(titel, std::nullopt, {}));
  auto *linie = new QFrame;
  linie->setFrameShape(QFrame::HLine);
  column->addWidget(linie);
  auto *formular = new QWidget;
  auto *felder = new QFormLayout(formular);
  felder->setContentsMargins(24, 16, 24, 8);
  felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  felder->setVerticalSpacing(10);

  felder->addRow(abschnittTitel(QStringLiteral("Was wird geprüft?")));
  if (istNeu()) {
    m_werkzeugWahl = new QComboBox;
    m_werkzeugWahl->setObjectName(QStringLiteral("werkzeugWahl"));
    m_werkzeugWahl->setAccessibleName(QStringLiteral("Werkzeug"));
    m_werkzeugWahl->addItem(QStringLiteral("Bitte wählen"), QVariant());
    felder->addRow(QStringLiteral("Werkzeug *"), m_werkzeugWahl);
  } else {
    auto *wert = new QLabel(m_plan->werkzeugName);
    wert->setAccessibleName(QStringLiteral("Werkzeug: ") + m_plan->werkzeugName);
    felder->addRow(QStringLiteral("Werkzeug"), wert);
  }
  auto *artZeile = new QWidget;
  auto *artRow = new QHBoxLayout(artZeile);
  artRow->setContentsMargins(0, 0, 0, 0);
  m_art = new QButtonGroup(this);
  for (const WartungsArt art : alleWartungsArten()) {
    auto *knopf = new QRadioButton(art == WartungsArt::pruefung ? QStringLiteral("Prüfung")
                                                                : QStringLiteral("Wartung"));
    knopf->setAccessibleName(QStringLiteral("Art: ") + knopf->text());
    m_art->addButton(knopf, int(art));
    artRow->addWidget(knopf);
  }
  artRow->addStretch(1);
  felder->addRow(QStringLiteral("Art *"), artZeile);
  m_titel = new QLineEdit;
  m_titel->setObjectName(QStringLiteral("titelFeld"));
  m_titel->setPlaceholderText(QStringLiteral("z. B. DGUV V3 Prüfung, Kalibrierung"));
  m_titel->setAccessibleName(QStringLiteral("Bezeichnung"));
  felder->addRow(QStringLiteral("Bezeichnung *"), m_titel);

  felder->addRow(abschnittTitel(QStringLiteral("Wann?")));
  m_intervall = new QComboBox;
  m_intervall->setObjectName(QStringLiteral("intervallWahl"));
  m_intervall->setAccessibleName(QStringLiteral("Wiederholung"));
  for (const std::optional<qint64> &monate : festeIntervalle())
    m_intervall->addItem(intervallText(monate), monate ? QVariant(*monate) : QVariant(qint64(0)));
  m_intervall->addItem(QStringLiteral("Individuell …"), QVariant(qint64(kIndividuell)));
  felder->addRow(QStringLiteral("Wiederholung *"), m_intervall);
  m_monateZeile = new QWidget;
  auto *monateRow = new QHBoxLayout(m_monateZeile);
  monateRow->setContentsMargins(0, 0, 0, 0);
  m_monateText = new QLabel;
  m_monate = new QSpinBox;
  m_monate->setObjectName(QStringLiteral("individuelleMonate"));
  m_monate->setRange(1, 120);
  m_monate->setValue(18);
  monateRow->addWidget(m_monateText, 1);
  monateRow->addWidget(m_monate);
  felder->addRow(m_monateZeile);
  m_datum = datumsEingabe(QStringLiteral("Nächste Fälligkeit"));
  m_datum->setObjectName(QStringLiteral("datumFeld"));
  felder->addRow(QStringLiteral("Nächste Fälligkeit *"), m_datum);
  auto *erinnerungZeile = new QWidget;
  auto *erinnerungRow = new QHBoxLayout(erinnerungZeile);
  erinnerungRow->setContentsMargins(0, 0, 0, 0);
  m_erinnerungText = new QLabel;
  m_erinnerung = new QSpinBox;
  m_erinnerung->setObjectName(QStringLiteral("erinnerungTage"));
  m_erinnerung->setRange(0, 365);
  erinnerungRow->addWidget(m_erinnerungText, 1);
  erinnerungRow->addWidget(m_erinnerung);
  felder->addRow(erinnerungZeile);
  felder->addRow(fussnote(QStringLiteral(
      "Nach jeder erfassten Durchführung berechnet TELMOKAR die nächste Fälligkeit aus der "
      "Wiederholung. Einmalige Pläne werden danach archiviert. Die Erinnerung erscheint ab diesem "
      "Zeitpunkt im Dashboard und als Mitteilung.")));
  m_notiz = mehrzeilenFeld(QStringLiteral("Notiz"), 2, 4);
  m_notiz->setObjectName(QStringLiteral("notizFeld"));
  m_notiz->setPlaceholderText(QStringLiteral("optional, z. B. Prüfer oder Vorgaben"));
  felder->addRow(QStringLiteral("Notiz"), m_notiz);
  felder->addRow(fussnote(QStringLiteral("* Pflichtfeld")));
  column->addWidget(formular);

  m_fehlerText = new FormularFehler;
  column->addWidget(m_fehlerText);
  column->addStretch(1);

  const QString speichernTitel = istNeu() ? QStringLiteral("Anlegen") : QStringLiteral("Speichern");
  const FormularLeiste leiste = formularLeiste(
      this, speichernTitel, [this] { speichern(); }, QMargins(16, 16, 16, 16));
  m_speichernKnopf = leiste.speichern;
  column->addLayout(leiste.layout);

  eingabeZeigen();
  connect(m_intervall, &QComboBox::currentIndexChanged, this, [this] { texteAktualisieren(); });
  connect(m_monate, &QSpinBox::valueChanged, this, [this] { texteAktualisieren(); });
  connect(m_erinnerung, &QSpinBox::valueChanged, this, [this] { texteAktualisieren(); });
}

void WartungsPlanFormular::eingabeZeigen() {
  m_art->button(int(m_eingabe.art))->setChecked(true);
  m_titel->setText(m_eingabe.titel);
  const auto feste = festeIntervalle();
  if (feste.contains(m_eingabe.intervallMonate)) {
    m_intervall->setCurrentIndex(int(feste.indexOf(m_eingabe.intervallMonate)));
  } else {
    m_intervall->setCurrentIndex(m_intervall->count() - 1);
    // A stored interval outside the stepper's range is kept as it is, and refused on saving.
    m_monate->setRange(std::min<qint64>(1, *m_eingabe.intervallMonate),
                       std::max<qint64>(120, *m_eingabe.intervallMonate));
    m_monate->setValue(int(*m_eingabe.intervallMonate));
  }
  m_datum->setDate(m_eingabe.naechsteFaelligkeit);
  m_erinnerung->setRange(std::min<qint64>(0, m_eingabe.erinnerungTage),
                         std::max<qint64>(365, m_eingabe.erinnerungTage));
  m_erinnerung->setValue(int(m_eingabe.erinnerungTage));
  m_notiz->setPlainText(m_eingabe.notiz);
  texteAktualisieren();
}

void WartungsPlanFormular::texteAktualisieren() {
  const bool individuell = m_intervall->currentData().toLongLong() == kIndividuell;
  m_monateZeile->setVisible(individuell);
  const int monate = m_monate->value();
  m_monateText->setText(QStringLiteral("Alle %1 Monat%2")
                            .arg(monate)
                            .arg(monate == 1 ? QString() : QStringLiteral("e")));
  m_monate->setAccessibleName(m_monateText->text());
  // The fields inside the boxes are what the keyboard reaches.
  if (auto *text = m_monate->findChild<QLineEdit *>())
    text->setAccessibleName(m_monateText->text());
  const int tage = m_erinnerung->value();
  m_erinnerungText->setText(tage == 0 ? QStringLiteral("Erinnerung am Fälligkeitstag")
                                      : QStringLiteral("Erinnerung %1 Tag%2 vorher")
                                            .arg(tage)
                                            .arg(tage == 1 ? QString() : QStringLiteral("e")));
  m_erinnerung->setAccessibleName(m_erinnerungText->text());
  if (auto *text = m_erinnerung->findChild<QLineEdit *>())
    text->setAccessibleName(m_erinnerungText->text());
}

void WartungsPlanFormular::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!m_vorbereitet) {
    m_vorbereitet = true;
    vorbereiten();
  }
}

QCoro::Task<> WartungsPlanFormular::vorbereiten() {
  if (!istNeu()) {
    Q_EMIT vorbereitet();
    co_return;
  }
  QPointer<WartungsPlanFormular> self(this);
  const ToolsAPI api = m_anmeldung.api(toolsToken());
  auto aufgabe = api.werkzeuge(false);
  const auto werkzeuge = co_await std::move(aufgabe);
  if (!self) co_return;
  if (werkzeuge)
    for (const Werkzeug &w : *werkzeuge)
      m_werkzeugWahl->addItem(w.name, w.id);
  Q_EMIT vorbereitet();
}

void WartungsPlanFormular::eingabeLesen() {
  if (m_werkzeugWahl) {
    const QVariant id = m_werkzeugWahl->currentData();
    m_eingabe.werkzeugID = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
  }
  m_eingabe.art = WartungsArt(m_art->checkedId());
  m_eingabe.titel = m_titel->text();
  const qint64 wahl = m_intervall->currentData().toLongLong();
  if (wahl == kIndividuell)
    m_eingabe.intervallMonate = m_monate->value();
  else
    m_eingabe.intervallMonate = wahl == 0 ? std::nullopt : std::optional<qint64>(wahl);
  m_eingabe.naechsteFaelligkeit = m_datum->date();
  m_eingabe.erinnerungTage = m_erinnerung->value();
  m_eingabe.notiz = m_notiz->toPlainText();
}

void WartungsPlanFormular::setFehler(const QStringList &fehler) {
  m_fehlerText->setFehler(fehler);
}

void WartungsPlanFormular::setSpeichert(bool speichert) {
  m_speichert = speichert;
  m_speichernKnopf->setSpeichert(speichert);
}

QCoro::Task<> WartungsPlanFormular::speichern() {
  if (m_speichert) co_return;
  eingabeLesen();
  const QStringList meldungen = m_eingabe.fehler();
  if (!meldungen.isEmpty()) {
    setFehler(meldungen);
    co_return;
  }
  setSpeichert(true);
  // The save finishes even when the sheet goes away meanwhile.
  QPointer<WartungsPlanFormular> self(this);
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const auto onFertig = m_onFertig;
  const WartungsPlanEingabe eingabe = m_eingabe;
  const ToolsAPI api = anmeldung.api(toolsToken());
  auto aufgabe = m_plan ? api.planAendern(m_plan->id, eingabe) : api.planAnlegen(eingabe);
  const auto ergebnis = co_await std::move(aufgabe);
  if (ergebnis) {
    if (onFertig) onFertig();
    if (!self) co_return;
    setSpeichert(false);
    Q_EMIT gespeichert();
    accept();
    co_return;
  }
  const std::optional<QString> text = anmeldung.fehlerText(ergebnis.error());
  if (!self) co_return;
  if (text) setFehler({*text});
  setSpeichert(false);
  Q_EMIT gespeichert();
}

QStringList WartungsPlanFormular::fehler() const {
  return m_fehlerText->fehler();
}
