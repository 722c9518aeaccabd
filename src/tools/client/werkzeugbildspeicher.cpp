/*
 * Answers photo loads from memory, then from a file, and last from the server, where loads of the
 * same key share one download. A finished download fills memory and file before its waiting loads
 * are woken; a failure is kept in neither. Forgetting or emptying ends the running downloads
 * first, so that a late answer cannot bring an old photo back. The memory map and its byte count
 * belong together: single entries leave through `entfernen`, and emptying resets both.
 */
#include "tools/client/werkzeugbildspeicher.h"

#include "platform/privatetemp.h"
#include "platform/resumption.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// A cancelled load looks to its caller like a missing connection.
ToolsAPIFehler abgebrochen() {
  return ToolsAPIFehler::nur(ToolsAPIFehler::Art::keineVerbindung);
}

// The waiting loads resume from the event loop and then read the download's result: its deletion
// is queued behind their resumption. A deleteLater could come first wherever deferred deletes are
// sent on their own (QTest::qWait, nested loops), and the loads would read a cancellation.
void entsorgen(BildDownload *lauf, QObject *kontext) {
  // The QPointer turns the delete into a no-op if the run is already gone. If `kontext` goes
  // first, the timer does not fire.
  QTimer::singleShot(0, kontext, [lauf = QPointer<BildDownload>(lauf)] { delete lauf.data(); });
}

} // namespace

WerkzeugBildSpeicher::WerkzeugBildSpeicher(QString ordner, int gueltigkeitSekunden, QObject *parent)
    : QObject(parent),
      m_ordner(ordner.isEmpty()
                   ? platform::privateTempFolder(QStringLiteral("TELMOKARTools-Werkzeugbilder"))
                   : std::move(ordner)),
      m_gueltigkeitSekunden(gueltigkeitSekunden) {}

WerkzeugBildSpeicher::~WerkzeugBildSpeicher() {
  // Loads still waiting end with the cancel failure instead of waiting for ever.
  const auto laufend = m_laufend;
  // Emptied before the runs are ended, so whatever `fertig` sets off finds no run, and the loop
  // walks a copy that cannot change under it.
  m_laufend.clear();
  for (const QPointer<BildDownload> &lauf : laufend)
    if (lauf) lauf->beenden(std::unexpected(abgebrochen()));
}

WerkzeugBildSpeicher &WerkzeugBildSpeicher::shared() {
  // Created at the first call with the application object as parent, so that object must exist by
  // then.
  static WerkzeugBildSpeicher *speicher =
      new WerkzeugBildSpeicher({}, 600, QCoreApplication::instance());
  return *speicher;
}

QString WerkzeugBildSpeicher::schluessel(const std::optional<QUrl> &basis, qint64 kontoID,
                                         BildArt art, qint64 objektID) {
  // Without a server address, account 3 and case 7 give "-|k3|koffer7". The kind keeps case 7 and
  // tool 7 apart; the hash makes the text fit for a file name.
  const QString text =
      (basis ? basis->toString() : QStringLiteral("-")) + QStringLiteral("|k") +
      QString::number(kontoID) + QLatin1Char('|') +
      (art == BildArt::koffer ? QStringLiteral("koffer") : QStringLiteral("werkzeug")) +
      QString::number(objektID);
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString WerkzeugBildSpeicher::dateiPfad(const QString &schluessel) const {
  return QDir(m_ordner).filePath(schluessel + QStringLiteral(".jpg"));
}

void WerkzeugBildSpeicher::merken(const QString &schluessel, std::optional<QByteArray> daten) {
  if (m_speicher.size() >= kMaxImSpeicher) {
    auto aeltester = m_speicher.begin();
    for (auto it = m_speicher.begin(); it != m_speicher.end(); ++it)
      if (it->zeit < aeltester->zeit) aeltester = it;
    entfernen(aeltester);
  }
  // Looked up only after the eviction, which may have removed this very entry. The old bytes must
  // leave the count before the limit is tested: with 47 MiB held, 3 of them under this key, a new
  // photo of 4 MiB gives 48 and still fits.
  if (const auto alt = m_speicher.find(schluessel); alt != m_speicher.end()) entfernen(alt);
  // A list of large photos would otherwise stay in memory whole.
  const bool inDatei = daten && m_bytesImSpeicher + daten->size() > kMaxBytesImSpeicher;
  // Empty bytes rather than none: the entry still says that a photo exists, and `entfernen` later
  // subtracts 0 for it.
  if (inDatei)
    daten = QByteArray();
  else if (daten)
    m_bytesImSpeicher += daten->size();
  m_speicher.insert(schluessel, Eintrag{std::move(daten), jetzt(), inDatei});
}

void WerkzeugBildSpeicher::entfernen(QHash<QString, Eintrag>::iterator eintrag) {
  if (eintrag->daten) m_bytesImSpeicher -= eintrag->daten->size();
  m_speicher.erase(eintrag);
}

std::optional<QByteArray> WerkzeugBildSpeicher::ausDatei(const QString &schluessel) const {
  const QString pfad = dateiPfad(schluessel);
  const QFileInfo info(pfad);
  const QDateTime geaendert = info.lastModified();
  if (!info.isFile() || !geaendert.isValid()) return std::nullopt;
  // A file exactly as old as the validity is stale: at 600 seconds, 600000 ms no longer counts.
  // Widening to qint64 before multiplying avoids an int overflow.
  if (geaendert.msecsTo(jetzt()) >= qint64(m_gueltigkeitSekunden) * 1000) return std::nullopt;
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return std::nullopt;
  return datei.readAll();
}

void WerkzeugBildSpeicher::dateiSchreiben(const QString &schluessel, const QByteArray &daten) {
  m_dateien.write(m_ordner, dateiPfad(schluessel), daten);
}

void WerkzeugBildSpeicher::dateiEntfernen(const QString &schluessel) {
  m_dateien.remove([pfad = dateiPfad(schluessel)] { QFile::remove(pfad); });
}

QCoro::Task<WerkzeugBildSpeicher::Ergebnis>
WerkzeugBildSpeicher::laden(BildArt art, qint64 objektID, qint64 kontoID, ToolsAPI api) {
  const QString key = schluessel(api.basis(), kontoID, art, objektID);
  const auto eintrag = m_speicher.constFind(key);
  if (eintrag != m_speicher.cend() &&
      eintrag->zeit.msecsTo(jetzt()) < qint64(m_gueltigkeitSekunden) * 1000) {
    // An entry without bytes means the object has no photo; this too is answered without asking
    // the server until it expires.
    if (!eintrag->inDatei)
      co_return ToolsAPI::Datei{eintrag->daten.value_or(QByteArray()), eintrag->daten.has_value()};
    // Its file is as fresh as the entry, or still to be written; a file gone meanwhile is
    // downloaded again.
    if (auto wartend = m_dateien.waiting(dateiPfad(key))) co_return ToolsAPI::Datei{*wartend, true};
    QFile datei(dateiPfad(key));
    if (datei.open(QIODevice::ReadOnly)) co_return ToolsAPI::Datei{datei.readAll(), true};
  }
  if (const auto daten = ausDatei(key)) {
    merken(key, *daten);
    co_return ToolsAPI::Datei{*daten, true};
  }

  QPointer<BildDownload> lauf = m_laufend.value(key);
  if (!lauf) {
    lauf = new BildDownload(this);
    // Entered before the download starts, because the coroutine runs at once and may finish
    // without suspending; it must find its entry to remove it.
    m_laufend.insert(key, lauf);
    herunterladen(key, lauf, api, art, objektID);
  }
  // A run that has already ended will not emit `fertig` again, so waiting for it would not end
  // normally.
  if (lauf && !lauf->ergebnis) {
    co_await platform::SignalOrEnd(lauf.data(), &BildDownload::fertig);
  }
  // After the wait no member of the cache is used, as the cache may be gone.
  if (!lauf || !lauf->ergebnis) co_return std::unexpected(abgebrochen());
  // A copy: the result is shared with the other loads of this download.
  Ergebnis kopie = *lauf->ergebnis;
  co_return kopie;
}

QCoro::Task<> WerkzeugBildSpeicher::herunterladen(QString key, QPointer<BildDownload> lauf,
                                                  ToolsAPI api, BildArt art, qint64 objektID) {
  QPointer<WerkzeugBildSpeicher> self(this);
  const ToolsAPI eigener = api.mitBesitzer(lauf.data());
  auto aufgabe = eigener.bild(art, objektID);
  Ergebnis ergebnis = co_await std::move(aufgabe);
  // Cancelled by forgetting or emptying: the waiting loads have their answer already.
  if (!self || !lauf || lauf->ergebnis) co_return;
  if (ergebnis) {
    if (ergebnis->vorhanden) {
      merken(key, ergebnis->daten);
      dateiSchreiben(key, ergebnis->daten);
    } else {
      merken(key, std::nullopt);
      dateiEntfernen(key);
    }
  }
  // Taken out before the loads are woken, so that a new load after a failure starts its own
  // download instead of meeting the finished one.
  if (m_laufend.value(key) == lauf) m_laufend.remove(key);
  lauf->beenden(std::move(ergebnis));
  entsorgen(lauf, this);
}

void WerkzeugBildSpeicher::abbrechen(const QString &schluessel) {
  const QPointer<BildDownload> lauf = m_laufend.take(schluessel);
  if (!lauf) return;
  lauf->beenden(std::unexpected(abgebrochen()));
  entsorgen(lauf, this);
}

void WerkzeugBildSpeicher::vergessen(BildArt art, qint64 objektID, qint64 kontoID,
                                     const ToolsAPI &api) {
  const QString key = schluessel(api.basis(), kontoID, art, objektID);
  // Cancelling comes first: herunterladen sees the result already set and stores nothing after the
  // entry and file are dropped.
  abbrechen(key);
  if (const auto eintrag = m_speicher.find(key); eintrag != m_speicher.end()) entfernen(eintrag);
  dateiEntfernen(key);
  // Wrapping after 2^64 raises only restarts the numbering; views compare for change.
  m_staende.insert(key, m_staende.value(key, 0) + 1);
  Q_EMIT standGeaendert(key);
}

void WerkzeugBildSpeicher::allesLeeren() {
  // A copy of the keys, since `abbrechen` removes entries while the loop runs.
  const QStringList laufend = m_laufend.keys();
  for (const QString &key : laufend)
    abbrechen(key);
  m_speicher.clear();
  m_bytesImSpeicher = 0;
  m_dateien.remove([this] {
    // An empty path would mean the current directory, and its contents would be deleted.
    if (!m_ordner.isEmpty()) QDir(m_ordner).removeRecursively();
  });
  Q_EMIT geleert();
}
