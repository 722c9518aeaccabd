/*
 * Loads one damage and shows it as three cards for facts, photos and history, with controls for
 * adding and removing photos. Display goes through bauen(), which replaces the whole content from
 * the members, so state changes first and bauen() follows. A photo travels from the file panel
 * through preparation to jpegHochladen, and a completed upload or deletion leads back to laden().
 * Requests run as coroutines: tickets let only the newest load take effect, and QPointers tell
 * after a wait whether the view and the sign-in still exist.
 */
#include "tools/damages/schadendetailview.h"

#include "designkit/aktestuecke.h"
#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/emptystate.h"
#include "designkit/modaldialogs.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolsapi.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/toolsseite.h"
#include "tools/damages/fotovorbereitung.h"
#include "tools/damages/schadenfotokachel.h"
#include "tools/damages/schadenteile.h"
#include "tools/damages/schadentexte.h"
#include "tools/model/serverdatum.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace schadentexte;

namespace {

const QString kFotoUnlesbar = QStringLiteral("Das Foto konnte nicht gelesen werden.");

// Endings are listed in upper and lower case, because a file dialog may match them
// case-sensitively. Only `bilderOrdner` sets a start folder; otherwise FileChoice keeps its
// default.
std::optional<QString> dateiWaehlen(QWidget *parent, bool bilderOrdner) {
  FileChoice wahl;
  wahl.title = bilderOrdner ? QStringLiteral("Foto hinzufügen") : QStringLiteral("Datei wählen");
  wahl.nameFilter =
      QStringLiteral("Bilder (*.jpg *.jpeg *.png *.heic *.heif *.JPG *.JPEG *.PNG *.HEIC *.HEIF)");
  if (bilderOrdner)
    wahl.directory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return chooseFileToOpen(parent, wahl);
}

QLabel *auswaehlbar(const QString &text, const QFont &font) {
  auto *label = new QLabel(text);
  // The text is shown literally: by default a QLabel would interpret anything that looks like
  // HTML.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setAccessibleName(text);
  return label;
}

QWidget *leerText(const QString &text) {
  auto *t =
      new DesignText(text, AppTheme::textStyle(TextStyle::callout), AppTheme::Colors::secondary());
  t->setAccessibleName(text);
  return t;
}

} // namespace

SchadenDetailView::SchadenDetailView(qint64 schadenID, ToolsAnmeldung &anmeldung,
                                     FotoLoeschen fotoLoeschen,
                                     std::function<void(const Schaden &)> onGeladen,
                                     QWidget *parent)
    : QWidget(parent), m_schadenID(schadenID), m_anmeldung(anmeldung),
      m_fotoLoeschen(std::move(fotoLoeschen)), m_onGeladen(std::move(onGeladen)),
      m_auswaehlen(&dateiWaehlen), m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("SchadenDetailView"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Shows the loading hint, since neither damage nor error is set yet; the request itself waits
  // for the first showEvent.
  bauen();
}

void SchadenDetailView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Loads once, at the first show; hiding and showing again keeps the loaded state. Later loads
  // come from setVersion, the retry button and photo changes.
  if (!m_gezeigt) {
    m_gezeigt = true;
    laden();
  }
}

void SchadenDetailView::setVersion(int version) {
  // The number has no meaning beyond being different: the same one again is ignored, so a caller
  // must change it to get a reload.
  if (version == m_version) return;
  m_version = version;
  laden();
}

void SchadenDetailView::setFotoLoeschen(FotoLoeschen fotoLoeschen) {
  const bool vorher = bool(m_fotoLoeschen);
  m_fotoLoeschen = std::move(fotoLoeschen);
  // Tiles call back through fotoEntfernen, which reads the member at that moment, so swapping one
  // function for another needs no rebuild. Only gaining or losing the function changes what the
  // tiles are given.
  if (vorher != bool(m_fotoLoeschen)) bauen();
}

QList<SchadenFotoKachel *> SchadenDetailView::kacheln() const {
  // Looks the tiles up among the children instead of keeping a list. A replaced frame remains a
  // child until the event loop deletes it, so its tiles can still be found right after a rebuild.
  return findChildren<SchadenFotoKachel *>();
}

// Fetches the damage and rebuilds the view. What is on screen stays there while the request runs,
// and a failure leaves an earlier m_schaden in place, so bauen() can show it together with the
// message.
QCoro::Task<> SchadenDetailView::laden() {
  const LoadTickets::Ticket ticket = m_tickets.draw();
  QPointer<SchadenDetailView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto aufgabe = api.schaden(m_schadenID);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  // If load A starts before load B and A's answer arrives last, A no longer holds the newest
  // ticket and is dropped without a signal, so old data does not replace newer. self comes first
  // because the tickets are a member.
  if (!self || !m_tickets.isNewest(ticket)) co_return;
  if (ergebnis) {
    m_schaden = *ergebnis;
    m_fehler.reset();
    m_fehlerGrund.clear();
    // The view is rebuilt before the owner is told, as the owner's callback may remove it; self is
    // checked once more before the signal.
    bauen();
    if (m_onGeladen) m_onGeladen(*ergebnis);
  } else {
    m_fehler = anmeldung->fehlerText(ergebnis.error());
    m_fehlerGrund.clear();
    if (!self) co_return;
    bauen();
  }
  if (self) Q_EMIT geladen();
}

void SchadenDetailView::fotoWaehlen(bool bilderOrdner) {
  if (m_laedtHoch || m_bereitetVor) return;
  QPointer<SchadenDetailView> self(this);
  // The file panel handles events until it closes, so the view can be gone when it returns.
  const std::optional<QString> pfad = m_auswaehlen(this, bilderOrdner);
  // A cancelled or failed panel does nothing.
  if (!self || !pfad) return;
  dateiHochladen(*pfad);
}

QCoro::Task<> SchadenDetailView::dateiHochladen(QString pfad) {
  // Sets the flag and rebuilds before the wait, so the photo card is already in its waiting state
  // when the reading begins.
  setBereitetVor(true);
  QPointer<SchadenDetailView> self(this);
  // The reading belongs to this view: it ends when the view goes.
  auto vorbereiten = fotoVorbereiten(pfad, kSchadenFotoMaxPixel, this);
  const FotoErgebnis jpeg = co_await std::move(vorbereiten);
  // The view went away: nothing of it may be touched.
  if (!self || (!jpeg && jpeg.error() == FotoAblehnung::abgebrochen)) co_return;
  // The upload rebuilds the view itself.
  m_bereitetVor = false;
  if (!jpeg) {
    // Whatever kept the file from giving a photo, it is unreadable; which file and why stand
    // in the message's tooltip.
    m_fehler = kFotoUnlesbar;
    // A file of 70 MB named bild.jpg gives the tooltip „bild.jpg“ (zu groß, mehr als 64 MB).
    m_fehlerGrund = nichtUebernommen(pfad, jpeg.error());
    bauen();
    co_return;
  }
  auto hochladen = jpegHochladen(jpeg->daten);
  co_await std::move(hochladen);
}

QCoro::Task<> SchadenDetailView::hochladen(std::optional<QByteArray> daten) {
  // No value means there is nothing to convert and no reason to add. An empty array is a different
  // case: it goes on to jpegOhneMetadaten, which refuses it as keinBild, so the tooltip has a
  // text.
  if (!daten) {
    m_fehler = kFotoUnlesbar;
    m_fehlerGrund.clear();
    bauen();
    co_return;
  }
  setBereitetVor(true);
  QPointer<SchadenDetailView> self(this);
  auto vorbereiten = jpegOhneMetadaten(std::move(*daten), kSchadenFotoMaxPixel, this);
  const FotoErgebnis jpeg = co_await std::move(vorbereiten);
  if (!self || (!jpeg && jpeg.error() == FotoAblehnung::abgebrochen)) co_return;
  m_bereitetVor = false;
  if (!jpeg) {
    // Every failure is an unreadable photo; why stands in the message's tooltip.
    m_fehler = kFotoUnlesbar;
    // There is no path here, so the tooltip gives just the reason, without a file name.
    m_fehlerGrund = ablehnungsGrund(jpeg.error());
    bauen();
    co_return;
  }
  auto hochladen = jpegHochladen(jpeg->daten);
  co_await std::move(hochladen);
}

void SchadenDetailView::setBereitetVor(bool bereitetVor) {
  m_bereitetVor = bereitetVor;
  bauen();
}

// Sends a prepared JPEG and keeps m_laedtHoch set across both the upload and the reload that
// follows, so the photo buttons stay off until the new state is complete.
QCoro::Task<> SchadenDetailView::jpegHochladen(QByteArray jpeg) {
  m_laedtHoch = true;
  bauen();
  QPointer<SchadenDetailView> self(this);
  const QPointer<ToolsAnmeldung> anmeldung(&m_anmeldung);
  const ToolsAPI api = anmeldung->api(toolsToken());
  auto aufgabe = api.schadenFotoHochladen(m_schadenID, jpeg);
  const auto ergebnis = co_await std::move(aufgabe);
  if (!anmeldung) co_return;
  if (!self) co_return;
  if (ergebnis) {
    m_schaden = *ergebnis;
    // The answer alone would leave an older error message standing; a successful laden() clears it
    // and passes the damage to the owner.
    auto neuLaden = laden();
    co_await std::move(neuLaden);
    if (!anmeldung) co_return;
    if (!self) co_return;
  } else if (ergebnis.error().art == ToolsAPIFehler::Art::keineBerechtigung) {
    m_fehler =
        QStringLiteral("Fotos ergänzen nur die Verwaltung oder wer den Schaden gemeldet hat.");
    m_fehlerGrund.clear();
  } else {
    m_fehler = anmeldung->fehlerText(ergebnis.error());
    m_fehlerGrund.clear();
    if (!self) co_return;
  }
  // Has to precede bauen(), because fotoKarte reads the flag when the card is built.
  m_laedtHoch = false;
  bauen();
  // Sent after a refused or failed upload as well, so it marks the end and not success.
  Q_EMIT hochgeladen();
}

QCoro::Task<> SchadenDetailView::fotoEntfernen(QString foto) {
  // A tile built earlier may still call this after the action was withdrawn, and calling an empty
  // std::function would throw.
  if (!m_fotoLoeschen) co_return;
  QPointer<SchadenDetailView> self(this);
  auto aufgabe = m_fotoLoeschen(foto);
  co_await std::move(aufgabe);
  if (!self) co_return;
  // The delete action reports no outcome, so the damage is loaded again in either case: the photo
  // vanishes if it was deleted and stays if not.
  auto neuLaden = laden();
  co_await std::move(neuLaden);
}

// Builds one of three states: loading while there is neither damage nor error, an error page with
// a retry when there is only an error, otherwise the cards. The new frame is complete before the
// old one is taken out.
void SchadenDetailView::bauen() {
  auto *inhalt = new QWidget;
  auto *column = columnLayout(inhalt, 16, {24, 12, 24, 12});
  QPointer<SchadenDetailView> self(this);
  if (!m_schaden && !m_fehler) {
    column->addWidget(ladeHinweis(QString(), 200));
  } else if (!m_schaden) {
    auto *leer = new TelmokarEmptyState(QStringLiteral("Schaden nicht verfügbar"), *m_fehler,
                                        QStringLiteral("exclamationmark.triangle"),
                                        QStringLiteral("Erneut laden"),
                                        QStringLiteral("arrow.clockwise"), [self] {
                                          // laden() keeps m_fehler until an answer arrives, so the
                                          // error page stays visible during the retry.
                                          if (self) self->laden();
                                        });
    leer->setObjectName(QStringLiteral("schadenFehler"));
    column->addWidget(leer);
  } else {
    if (m_fehler) {
      // A later failure leaves the damage on screen and says what went wrong above it.
      auto *meldung = new QLabel(*m_fehler);
      meldung->setObjectName(QStringLiteral("schadenMeldung"));
      meldung->setWordWrap(true);
      meldung->setAccessibleName(*m_fehler);
      meldung->setToolTip(m_fehlerGrund);
      meldung->setAccessibleDescription(m_fehlerGrund);
      meldung->setStyleSheet(
          QStringLiteral("color: %1").arg(AppTheme::Colors::red().color().name()));
      column->addWidget(meldung);
    }
    column->addWidget(schadenKarte(*m_schaden));
    column->addWidget(fotoKarte(*m_schaden));
    column->addWidget(verlaufKarte(*m_schaden));
  }
  column->addStretch(1);
  auto *scroll = new QScrollArea;
  scroll->setAccessibleName(QStringLiteral("Schaden"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(inhalt);
  const QString titel = m_schaden ? m_schaden->titel : QStringLiteral("Schaden");
  const std::optional<QString> zusammenfassung =
      m_schaden ? std::optional(m_schaden->werkzeugName + QStringLiteral(" · ") +
                                statusText(m_schaden->status))
                : std::nullopt;
  auto *rahmen = new DetailRahmen(titel, zusammenfassung, QStringLiteral("Zurück"), scroll);
  // The old frame may hold the button whose click started this: let it finish first.
  if (m_rahmen) {
    m_layout->removeWidget(m_rahmen);
    m_rahmen->hide();
    m_rahmen->deleteLater();
  }
  m_rahmen = rahmen;
  m_layout->addWidget(rahmen);
}

QWidget *SchadenDetailView::schadenKarte(const Schaden &s) {
  return new AkteKarte(QStringLiteral("Schaden"), QString(), {}, [&s] {
    auto *inhalt = new QWidget;
    auto *column = columnLayout(inhalt, 10);
    auto *marken = new QHBoxLayout;
    marken->setSpacing(8);
    marken->addWidget(new AkteMarke(statusText(s.status), statusFarbe(s.status)));
    marken->addWidget(new AkteMarke(QStringLiteral("Schwere: ") + schwereText(s.schwere),
                                    schwereFarbe(s.schwere)));
    marken->addStretch(1);
    column->addLayout(marken);
    auto *fakten = new QGridLayout;
    fakten->setHorizontalSpacing(0);
    fakten->setVerticalSpacing(6);
    fakten->setColumnMinimumWidth(0, 130);
    fakten->setColumnStretch(1, 1);
    const auto fakt = [fakten](const QString &label, const QString &wert) {
      // An empty grid already reports one row, so the first fact lands in row 1, the next in row
      // 2. Counting this way leaves no gap when an optional fact is skipped.
      const int zeile = fakten->rowCount();
      auto *titel = new QLabel(label);
      titel->setFont(AppTheme::textStyle(TextStyle::callout));
      titel->setStyleSheet(
          QStringLiteral("color: %1").arg(AppTheme::Colors::secondary().color().name()));
      auto *text = auswaehlbar(wert, AppTheme::textStyle(TextStyle::callout));
      text->setObjectName(QStringLiteral("fakt-") + label);
      text->setAccessibleName(label + QStringLiteral(": ") + wert);
      fakten->addWidget(titel, zeile, 0, Qt::AlignTop);
      fakten->addWidget(text, zeile, 1, Qt::AlignTop);
    };
    fakt(QStringLiteral("Werkzeug"), s.werkzeugName);
    fakt(QStringLiteral("Festgestellt am"), datumAnzeige(s.datum));
    fakt(QStringLiteral("Verantwortlich"), s.mitarbeiter && s.mitarbeiter->name
                                               ? *s.mitarbeiter->name
                                               : QStringLiteral("Nicht angegeben"));
    // Gives „name · time“; without a name just the time, and without a time a dash in its place.
    QStringList gemeldet;
    if (s.gemeldetVon) gemeldet << *s.gemeldetVon;
    gemeldet << (s.gemeldetAm ? zeitpunktAnzeige(s.gemeldetAm) : QStringLiteral("–"));
    fakt(QStringLiteral("Gemeldet"), gemeldet.join(QStringLiteral(" · ")));
    // One date serves both ways of closing a damage, and the status picks its label. Without the
    // date there is no row.
    if (s.erledigtAm)
      fakt(s.status == SchadenStatus::verworfen ? QStringLiteral("Verworfen am")
                                                : QStringLiteral("Erledigt am"),
           zeitpunktAnzeige(s.erledigtAm));
    if (s.erledigungNotiz && !s.erledigungNotiz->isEmpty())
      fakt(QStringLiteral("Erledigung"), *s.erledigungNotiz);
    column->addLayout(fakten);
    if (s.beschreibung && !s.beschreibung->isEmpty()) {
      column->addWidget(trennlinie(0));
      auto *beschreibung = auswaehlbar(*s.beschreibung, AppTheme::textStyle(TextStyle::body));
      beschreibung->setObjectName(QStringLiteral("schadenBeschreibung"));
      column->addWidget(beschreibung);
    }
    return inhalt;
  });
}

QWidget *SchadenDetailView::fotoKarte(const Schaden &s) {
  QPointer<SchadenDetailView> self(this);
  // Offered to everyone on an open damage; the service decides who may add and says so.
  const bool hinzufuegen = !istAbgeschlossen(s.status) && s.fotos.size() <= 5;
  // The flags are copied into the builder. Every change of them is followed by bauen(), so the
  // copies match the card they were built for.
  const bool laedtHoch = m_laedtHoch;
  const bool bereitetVor = m_bereitetVor;
  AkteKarte::Bauer rechts;
  if (hinzufuegen)
    rechts = [self, laedtHoch, bereitetVor] {
      auto *leiste = new QWidget;
      leiste->setObjectName(QStringLiteral("fotoHinzufuegenLeiste"));
      auto *row = rowLayout(leiste, 10);
      if (laedtHoch || bereitetVor) row->addWidget(new ActivitySpinner(14));
      if (bereitetVor) {
        auto *text = new QLabel(QStringLiteral("Foto wird vorbereitet …"));
        text->setObjectName(QStringLiteral("fotoWirdVorbereitet"));
        text->setFont(AppTheme::textStyle(TextStyle::caption));
        text->setAccessibleName(text->text());
        row->addWidget(text);
      }
      auto *foto = new QPushButton(QStringLiteral("Foto hinzufügen"));
      foto->setObjectName(QStringLiteral("fotoHinzufuegen"));
      foto->setIcon(Symbols::icon(QStringLiteral("plus"), AppTheme::Colors::accent().color()));
      foto->setAccessibleName(QStringLiteral("Foto hinzufügen"));
      QObject::connect(foto, &QPushButton::clicked, leiste, [self] {
        if (self) self->fotoWaehlen(true);
      });
      auto *datei = new QPushButton(QStringLiteral("Datei …"));
      datei->setObjectName(QStringLiteral("fotoDatei"));
      datei->setAccessibleName(QStringLiteral("Foto aus Datei hinzufügen"));
      QObject::connect(datei, &QPushButton::clicked, leiste, [self] {
        if (self) self->fotoWaehlen(false);
      });
      row->addWidget(foto);
      row->addWidget(datei);
      if (laedtHoch || bereitetVor)
        for (QPushButton *knopf : {foto, datei}) {
          knopf->setEnabled(false);
          knopf->setToolTip(laedtHoch ? QStringLiteral("Ein Foto wird gerade hochgeladen.")
                                      : QStringLiteral("Ein Foto wird gerade vorbereitet."));
          knopf->setAccessibleDescription(knopf->toolTip());
        }
      return leiste;
    };
  // The builder gets its own copies, so it does not depend on `s` staying alive.
  const qint64 id = s.id;
  const QStringList fotos = s.fotos;
  ToolsAnmeldung &anmeldung = m_anmeldung;
  const bool entfernen = bool(m_fotoLoeschen);
  return new AkteKarte(QStringLiteral("Fotos (%1)").arg(s.fotos.size()), QString(), rechts,
                       [self, id, fotos, entfernen, &anmeldung]() -> QWidget * {
                         if (fotos.isEmpty()) return leerText(QStringLiteral("Keine Fotos."));
                         auto *reihe = new QWidget;
                         auto *row = rowLayout(reihe, 10);
                         for (const QString &foto : fotos) {
                           // Left empty, it gives the tile no delete action. Otherwise the call
                           // goes through the view, which reloads after deleting.
                           std::function<void()> loeschen;
                           if (entfernen)
                             loeschen = [self, foto] {
                               if (self) self->fotoEntfernen(foto);
                             };
                           row->addWidget(new SchadenFotoKachel(id, foto, anmeldung, loeschen));
                         }
                         row->addStretch(1);
                         auto *scroll = new QScrollArea;
                         scroll->setAccessibleName(QStringLiteral("Fotos"));
                         scroll->setFrameShape(QFrame::NoFrame);
                         // Both bars are off: a row wider than the card can still be scrolled, and
                         // no bar takes space from the fixed height of 100.
                         scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                         scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                         scroll->setWidgetResizable(true);
                         scroll->setFixedHeight(100);
                         scroll->setWidget(reihe);
                         return scroll;
                       });
}

QWidget *SchadenDetailView::verlaufKarte(const Schaden &s) {
  // A damage sent without a history gives an empty list and so a card without entries.
  const QList<SchadenVerlauf> verlauf = s.verlauf.value_or(QList<SchadenVerlauf>());
  return new AkteKarte(QStringLiteral("Verlauf"), QString(), {}, [verlauf] {
    auto *inhalt = new QWidget;
    inhalt->setObjectName(QStringLiteral("verlauf"));
    auto *column = columnLayout(inhalt, 10);
    // Newest first: the service sends them oldest first.
    for (auto it = verlauf.crbegin(); it != verlauf.crend(); ++it) {
      auto *eintrag = new QWidget;
      eintrag->setObjectName(QStringLiteral("verlaufEintrag"));
      auto *zeilen = columnLayout(eintrag, 2);
      QFont fett = AppTheme::textStyle(TextStyle::callout);
      fett.setWeight(QFont::DemiBold);
      auto *titel = new QLabel(it->titel());
      titel->setFont(fett);
      zeilen->addWidget(titel);
      QStringList unter{zeitpunktAnzeige(it->zeit)};
      if (it->person) unter << *it->person;
      auto *wann = new QLabel(unter.join(QStringLiteral(" · ")));
      wann->setFont(AppTheme::textStyle(TextStyle::caption));
      wann->setStyleSheet(
          QStringLiteral("color: %1").arg(AppTheme::Colors::secondary().color().name()));
      zeilen->addWidget(wann);
      // Collects the visible lines so a screen reader gets the entry as one phrase: title, then
      // time and person, then the note if there is one, joined by commas.
      QStringList vorgelesen{titel->text(), wann->text()};
      if (it->notiz && !it->notiz->isEmpty()) {
        auto *notiz = new QLabel(*it->notiz);
        notiz->setWordWrap(true);
        notiz->setFont(AppTheme::textStyle(TextStyle::callout));
        zeilen->addWidget(notiz);
        vorgelesen << *it->notiz;
      }
      eintrag->setAccessibleName(vorgelesen.join(QStringLiteral(", ")));
      column->addWidget(eintrag);
    }
    return inhalt;
  });
}
