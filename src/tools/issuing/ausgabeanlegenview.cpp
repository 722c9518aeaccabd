#include "tools/issuing/ausgabeanlegenview.h"

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/issuing/ausgabetexte.h"
#include "tools/issuing/dialogteile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace dialogteile;
using Fehler = AusgabeEingabe::Fehler;

AusgabeAnlegenView::AusgabeAnlegenView(ToolsAnmeldung &anmeldung,
                                       std::function<void(const Ausgabe &)> onAusgegeben,
                                       QWidget *parent)
    : QDialog(parent), m_anmeldung(anmeldung), m_onAusgegeben(std::move(onAusgegeben)) {
  const QString titel = QStringLiteral("Werkzeug ausgeben");
  setObjectName(QStringLiteral("AusgabeAnlegenView"));
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(520, 520);
  resize(560, 640);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ToolsSeitenkopf(
      titel, QStringLiteral("Empfänger aus dem Mitarbeiterstamm – unabhängig vom App-Login."), {}));
  column->addWidget(trennlinie());

  m_stapel = new QStackedWidget;
  m_stapel->addWidget(
      ladeAnzeige(QStringLiteral("Werkzeuge und Mitarbeiter werden geladen …"), 260));

  auto *formular = new QWidget;
  auto *form = new QVBoxLayout(formular);
  form->setContentsMargins(24, 16, 24, 16);
  form->setSpacing(8);
  const auto hinweis = [this, form](Fehler fehler) {
    QLabel *label = hinweisLabel();
    m_hinweise.insert(fehler, label);
    form->addWidget(label);
  };

  form->addWidget(abschnittTitel(QStringLiteral("Werkzeug")));
  m_werkzeug = new QComboBox;
  m_werkzeug->setAccessibleName(QStringLiteral("Werkzeug"));
  form->addWidget(m_werkzeug);
  m_belegtHinweis = nebenText(QString());
  form->addWidget(m_belegtHinweis);
  m_keineFreien = nebenText(QStringLiteral("Keine freien aktiven Werkzeuge vorhanden."));
  form->addWidget(m_keineFreien);
  hinweis(Fehler::werkzeugFehlt);
  form->addWidget(new QLabel(QStringLiteral("Zustand bei Ausgabe")));
  m_zustand = new QComboBox;
  m_zustand->setAccessibleName(QStringLiteral("Zustand bei Ausgabe"));
  m_zustand->addItem(QStringLiteral("Hinterlegten Zustand übernehmen"));
  for (const WerkzeugZustand z : alleWerkzeugZustaende())
    m_zustand->addItem(ausgabetexte::zustandLabel(rohwert(z)), rohwert(z));
  form->addWidget(m_zustand);

  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Empfänger")));
  m_mitarbeiterHinweisZeile =
      symbolText(QStringLiteral("person.crop.circle.badge.exclamationmark"),
                 AppTheme::Colors::orange().color(), QString(), &m_mitarbeiterHinweisText);
  m_mitarbeiterHinweisZeile->hide();
  form->addWidget(m_mitarbeiterHinweisZeile);
  m_mitarbeiterAuswahl = new QComboBox;
  m_mitarbeiterAuswahl->setAccessibleName(QStringLiteral("Mitarbeiter"));
  form->addWidget(m_mitarbeiterAuswahl);
  hinweis(Fehler::mitarbeiterFehlt);

  form->addSpacing(8);
  form->addWidget(abschnittTitel(QStringLiteral("Fälligkeit")));
  m_mitFaelligkeit = new QCheckBox(QStringLiteral("Rückgabe bis"));
  m_mitFaelligkeit->setAccessibleName(QStringLiteral("Rückgabe bis"));
  form->addWidget(m_mitFaelligkeit);
  m_faelligAm = datumsFeld(QStringLiteral("Fällig am"));
  form->addWidget(m_faelligAm);
  hinweis(Fehler::faelligVergangen);
  m_ohneFaelligkeit = nebenText(QStringLiteral("Ohne Fälligkeitsdatum"));
  form->addWidget(m_ohneFaelligkeit);

  form->addSpacing(8);
  m_zaehler = bemerkungsKopf(form);
  m_notiz = bemerkungsFeld(QStringLiteral("optional, z. B. Baustelle"));
  form->addWidget(m_notiz);
  hinweis(Fehler::notizZuLang);
  form->addStretch(1);

  m_stapel->addWidget(angabenBereich(formular));
  column->addWidget(m_stapel, 1);

  m_fehlerZeile = new FehlerZeile;
  column->addWidget(m_fehlerZeile);
  column->addWidget(trennlinie());

  QPointer<AusgabeAnlegenView> self(this);
  m_ausgeben = new ArbeitsKnopf(QStringLiteral("Ausgeben"), [self] {
    if (self && !self->m_speichert) self->speichern();
  });
  column->addLayout(knopfLeiste(this, m_ausgeben));

  for (QComboBox *auswahl : {m_werkzeug, m_zustand, m_mitarbeiterAuswahl})
    connect(auswahl, &QComboBox::currentIndexChanged, this, [this] { eingabeLesen(); });
  connect(m_mitFaelligkeit, &QCheckBox::toggled, this, [this] { eingabeLesen(); });
  connect(m_faelligAm, &QDateEdit::dateChanged, this, [this] { eingabeLesen(); });
  connect(m_notiz, &QPlainTextEdit::textChanged, this, [this] { eingabeLesen(); });

  m_faelligAm->setDate(QDate::currentDate());
  formularFuellen();
  eingabeLesen();
}

QWidget *AusgabeAnlegenView::ausgebenKnopf() const {
  return m_ausgeben->knopf();
}

void AusgabeAnlegenView::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!m_geladenGestartet) {
    m_geladenGestartet = true;
    laden();
  }
}

QList<Werkzeug> AusgabeAnlegenView::freieWerkzeuge() const {
  QList<Werkzeug> frei;
  for (const Werkzeug &w : m_werkzeuge)
    if (!m_belegt.contains(w.id)) frei << w;
  return frei;
}

std::optional<QString> AusgabeAnlegenView::fehlerHinweis(Fehler fehler) const {
  if (!m_versucht) return std::nullopt;
  if (!m_eingabe.fehler(QDateTime::currentDateTime()).contains(fehler)) return std::nullopt;
  return meldung(fehler);
}

QCoro::Task<> AusgabeAnlegenView::laden() {
  m_laedt = true;
  anzeigen();
  QPointer<AusgabeAnlegenView> self(this);
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const ToolsAPI api = anmeldung.api(toolsToken());
  // Both reads go out before either is awaited.
  const AusgabeFilter offen = AusgabeFilter::offen;
  auto werkzeugLesen = api.werkzeuge(false);
  auto ausgabenLesen = api.ausgaben(offen);
  const auto werkzeuge = co_await std::move(werkzeugLesen);
  if (!self) co_return;
  std::optional<ToolsAPIFehler> fehler;
  if (werkzeuge) {
    m_werkzeuge = *werkzeuge;
    const auto ausgaben = co_await std::move(ausgabenLesen);
    if (!self) co_return;
    if (ausgaben) {
      for (const Ausgabe &a : *ausgaben)
        if (!m_belegt.contains(a.werkzeug.id)) m_belegt.insert(a.werkzeug.id, a.mitarbeiter.name);
    } else {
      fehler = ausgaben.error();
    }
  } else {
    fehler = werkzeuge.error();
  }
  if (fehler) {
    if (abgelaufenSchliessen(this, anmeldung, *fehler)) {
      if (self) m_laedt = false;
      co_return;
    }
    m_serverFehler = fehler->meldung();
  }
  auto staffLesen = api.mitarbeiterAuswahl();
  const auto mitarbeiter = co_await std::move(staffLesen);
  if (!self) co_return;
  if (mitarbeiter) m_mitarbeiter = *mitarbeiter;
  if (!mitarbeiter && mitarbeiter.error().art == ToolsAPIFehler::Art::nichtGefunden)
    m_mitarbeiterHinweis = QStringLiteral(
        "Die Mitarbeiterliste ist auf dem Server noch nicht verfügbar (GET /tools/v1/mitarbeiter "
        "fehlt). Ausgeben ist erst danach möglich.");
  else
    m_mitarbeiterHinweis = dialogteile::mitarbeiterHinweis(mitarbeiter);
  m_laedt = false;
  formularFuellen();
  eingabeLesen();
  Q_EMIT geladen();
}

void AusgabeAnlegenView::formularFuellen() {
  m_fuellt = true;
  const QVariant werkzeug = m_werkzeug->currentData();
  m_werkzeug->clear();
  m_werkzeug->addItem(QStringLiteral("Bitte wählen"));
  for (const Werkzeug &w : freieWerkzeuge())
    m_werkzeug->addItem(w.seriennummer ? w.name + QStringLiteral(" · ") + *w.seriennummer : w.name,
                        w.id);
  waehlen(m_werkzeug, werkzeug);
  mitarbeiterFuellen(m_mitarbeiterAuswahl, m_mitarbeiter);
  m_fuellt = false;
}

void AusgabeAnlegenView::eingabeLesen() {
  if (m_fuellt) return;
  m_eingabe.werkzeugID = gewaehlt(m_werkzeug);
  m_eingabe.mitarbeiterID = gewaehlt(m_mitarbeiterAuswahl);
  const QVariant zustand = m_zustand->currentData();
  m_eingabe.zustand = zustand.isValid() ? std::optional<QString>(zustand.toString()) : std::nullopt;
  m_eingabe.mitFaelligkeit = m_mitFaelligkeit->isChecked();
  m_eingabe.faelligAm = ausgabetexte::mittagAm(m_faelligAm->date());
  m_eingabe.notiz = m_notiz->toPlainText();
  anzeigen();
}

void AusgabeAnlegenView::anzeigen() {
  m_stapel->setCurrentIndex(m_laedt ? 0 : 1);
  const qsizetype belegt = m_belegt.size();
  zeigen(m_belegtHinweis,
         belegt == 0 ? std::nullopt
         : belegt == 1
             ? std::optional<QString>(
                   QStringLiteral("1 Werkzeug ist bereits ausgegeben und nicht wählbar."))
             : std::optional<QString>(
                   QStringLiteral("%1 Werkzeuge sind bereits ausgegeben und nicht wählbar.")
                       .arg(belegt)));
  const bool keineFreien = freieWerkzeuge().isEmpty();
  m_keineFreien->setVisible(keineFreien && !m_laedt);
  hinweisZeileZeigen(m_mitarbeiterHinweisZeile, m_mitarbeiterHinweisText, m_mitarbeiterHinweis);
  m_mitarbeiterAuswahl->setVisible(!m_mitarbeiterHinweis);
  m_faelligAm->setVisible(m_eingabe.mitFaelligkeit);
  m_ohneFaelligkeit->setVisible(!m_eingabe.mitFaelligkeit);
  zaehlerZeigen(m_zaehler, m_eingabe.notiz);
  for (auto it = m_hinweise.cbegin(); it != m_hinweise.cend(); ++it) {
    const bool datumVerborgen = it.key() == Fehler::faelligVergangen && !m_eingabe.mitFaelligkeit;
    zeigen(it.value(), datumVerborgen ? std::nullopt : fehlerHinweis(it.key()));
  }
  m_fehlerZeile->setText(m_serverFehler);

  m_ausgeben->setArbeitet(m_speichert);
  const QString grund = m_speichert ? QStringLiteral("Die Ausgabe wird gespeichert.")
                        : m_laedt   ? QStringLiteral("Werkzeuge und Mitarbeiter werden geladen.")
                        : m_mitarbeiter.isEmpty()
                            ? QStringLiteral("Es ist kein Mitarbeiter verfügbar.")
                        : keineFreien ? QStringLiteral("Es ist kein freies Werkzeug verfügbar.")
                                      : QString();
  m_ausgeben->knopf()->setEnabled(grund.isEmpty());
  grundSetzen(m_ausgeben->knopf(), grund);
}

QCoro::Task<> AusgabeAnlegenView::speichern() {
  eingabeLesen();
  m_versucht = true;
  m_serverFehler.reset();
  if (!m_eingabe.fehler(QDateTime::currentDateTime()).isEmpty()) {
    anzeigen();
    co_return;
  }
  if (!darfVerwalten(m_anmeldung)) {
    m_serverFehler = QStringLiteral("Nur Inhaber und Verwalter dürfen Werkzeuge ausgeben.");
    anzeigen();
    co_return;
  }
  m_speichert = true;
  anzeigen();
  // The request belongs to the session: a closed sheet still reports a success.
  QPointer<AusgabeAnlegenView> self(this);
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const auto onAusgegeben = m_onAusgegeben;
  const ToolsAPI api = anmeldung.api(toolsToken());
  const AusgabeEingabe eingabe = m_eingabe;
  auto anfrage = api.ausgeben(eingabe);
  const auto ergebnis = co_await std::move(anfrage);
  speichernAbschliessen(
      self.data(), anmeldung, ergebnis, onAusgegeben, [this] { m_speichert = false; },
      [this](const QString &meldung) {
        m_serverFehler = meldung;
        anzeigen();
      });
}
