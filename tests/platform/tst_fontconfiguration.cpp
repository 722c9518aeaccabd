// The font configuration is read on a worker thread while the application object starts. Qt
// reads it meanwhile for its own font list; whichever finishes first, Qt must end up with every
// family the system has.
#include "platform/fontconfiguration.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTest>
#include <fontconfig/fontconfig.h>

namespace {

// The first name of every installed font, as fontconfig lists them.
QSet<QString> installedFamilies() {
  QSet<QString> families;
  FcPattern *pattern = FcPatternCreate();
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8 *family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      families.insert(QString::fromUtf8(reinterpret_cast<const char *>(family)));
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return families;
}

} // namespace

class TestFontConfiguration : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void qtListsEveryInstalledFamilyWhileTheConfigurationIsReadBeside() {
    // Asked at once, while the worker may still be reading.
    const QStringList listed = QFontDatabase::families();
    const QSet<QString> qtFamilies(listed.cbegin(), listed.cend());
    const QSet<QString> installed = installedFamilies();
    QVERIFY(installed.contains(QStringLiteral("Inter")));
    const QSet<QString> missing = installed - qtFamilies;
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringList(missing.cbegin(), missing.cend()).join(QStringLiteral(", "))));
  }

  void theInterfaceFontIsFound() {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Inter"));
  }
};

int main(int argc, char **argv) {
  platform::fontconfiguration::prepareInBackground();
  QGuiApplication application(argc, argv);
  TestFontConfiguration test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfiguration.moc"
