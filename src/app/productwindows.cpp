/*
 * Loads the product library on demand, asks its entry function for the windows object and keeps
 * that pointer for later calls. A failed attempt leaves its reason in the loader object, and the
 * failure page reads it from there. The page is therefore built after the failed call, since it
 * copies the text once and does not follow later changes.
 */
#include "app/productwindows.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

ProductWindowsLibrary::ProductWindowsLibrary(QString fileName) : m_fileName(std::move(fileName)) {}

// The library stays loaded: widgets and objects of its classes may live until the very end, and
// deleting the QLibrary object does not unload it.
ProductWindowsLibrary::~ProductWindowsLibrary() = default;

ProductWindows *ProductWindowsLibrary::windows() {
  // Only a success is remembered: after a failure the pointer is still null, so the next call runs
  // the whole load again.
  if (m_windows) return m_windows;
  if (!m_library) m_library = std::make_unique<QLibrary>();
  m_library->setFileName(m_fileName);
  if (!m_library->load()) {
    m_failure = m_library->errorString();
    return nullptr;
  }
  // A symbol that cannot be found resolves to null, so the pointer is tested before it is called.
  const auto entry =
      reinterpret_cast<ProductWindowsEntry>(m_library->resolve(kProductWindowsEntry));
  ProductWindows *windows = entry ? entry() : nullptr;
  if (!windows) {
    // The load itself succeeded here, so the text is written by hand; it covers both a missing
    // entry point and one that returned null.
    m_failure = QStringLiteral("In %1 fehlt der Einstiegspunkt %2.")
                    .arg(m_fileName, QLatin1String(kProductWindowsEntry));
    return nullptr;
  }
  m_windows = windows;
  // Drops the reason of an earlier failed attempt once a retry succeeds.
  m_failure.clear();
  return m_windows;
}

ProductWindowsLibrary &ProductWindowsLibrary::program() {
  // Built on the first call, which must come after the application object exists, because
  // applicationDirPath() depends on it.
  static ProductWindowsLibrary library(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QStringLiteral(TELMOKAR_PRODUCTS_FILE)));
  return library;
}

QWidget *productLoadFailure(const ProductWindowsLibrary &library, QWidget *parent) {
  auto *page = new QWidget(parent);
  page->setObjectName(QStringLiteral("productLoadFailure"));
  auto *layout = columnLayout(page, 10, {32, 32, 32, 32});
  layout->addStretch(1);
  const auto addLine = [page, layout](const QString &name, const QString &text, const QFont &font,
                                      const ThemeColor &color) {
    auto *label = new QLabel(text, page);
    label->setObjectName(name);
    // Loader messages and file names are shown literally; automatic detection could take angle
    // brackets in them for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    label->setAccessibleName(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::styleSheetColor(color)));
    layout->addWidget(label);
    return label;
  };
  addLine(QStringLiteral("title"), QStringLiteral("Dovid und Tools konnten nicht geladen werden."),
          AppTheme::textStyle(TextStyle::title3, QFont::DemiBold), AppTheme::Colors::textPrimary());
  addLine(QStringLiteral("reason"),
          QStringLiteral("Ein Teil von TELMOKAR fehlt oder ist beschädigt (%1). Bitte installiere "
                         "TELMOKAR erneut.")
              .arg(QFileInfo(library.fileName()).fileName()),
          AppTheme::textStyle(TextStyle::body), AppTheme::Colors::textSecondary());
  // Stays empty if no load has failed yet, and the page then ends after the reason.
  if (!library.failure().isEmpty()) {
    QLabel *details =
        addLine(QStringLiteral("details"), library.failure(),
                AppTheme::textStyle(TextStyle::footnote), AppTheme::Colors::textSecondary());
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  layout->addStretch(1);
  return page;
}
