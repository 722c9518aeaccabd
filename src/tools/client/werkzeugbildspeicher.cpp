#include "tools/client/werkzeugbildspeicher.h"

#include "platform/privatetemp.h"

#include <QCoreApplication>
#include <QDir>

WerkzeugBildSpeicher::WerkzeugBildSpeicher(QString ordner, int gueltigkeitSekunden, QObject *parent)
    : QObject(parent),
      m_ordner(ordner.isEmpty()
                   ? platform::privateTempFolder(QStringLiteral("TELMOKARTools-Werkzeugbilder"))
                   : std::move(ordner)),
      m_gueltigkeitSekunden(gueltigkeitSekunden) {}

WerkzeugBildSpeicher &WerkzeugBildSpeicher::shared() {
  static WerkzeugBildSpeicher *speicher =
      new WerkzeugBildSpeicher({}, 600, QCoreApplication::instance());
  return *speicher;
}

void WerkzeugBildSpeicher::allesLeeren() {
  m_bilder.clear();
  if (!m_ordner.isEmpty()) QDir(m_ordner).removeRecursively();
  Q_EMIT geleert();
}
