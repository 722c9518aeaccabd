/*
 * Builds the frame of a form dialog and runs its save, while subclasses add their rows through
 * `felder()` and implement `speichern()`. The save button calls `speichern()`, and `abwarten()`
 * takes the resulting request and follows it to its end. Success closes the dialog as accepted, an
 * error claimed by the login object closes it as rejected, and other errors appear at the foot
 * with the form left open for another try.
 */
#include "tools/staff/stammformular.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/firstfieldfocus.h"
#include "designkit/palettecolor.h"
#include "designkit/symbols.h"
#include "tools/client/toolsanmeldung.h"
#include "tools/client/toolssitzung.h"
#include "tools/common/formularteile.h"
#include "tools/common/toolsseite.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StammFormular::StammFormular(ToolsAnmeldung &anmeldung, const QString &titel,
                             const QString &untertitel, const QString &speichernTitel,
                             std::function<void()> onGespeichert, QWidget *parent)
    : QDialog(parent), m_anmeldung(&anmeldung), m_onGespeichert(std::move(onGespeichert)) {
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  setMinimumWidth(460);
  resize(500, minimumSizeHint().height());
  auto *column = columnLayout(this, 0);
  column->addWidget(new ToolsSeitenkopf(titel, untertitel, {}));
  auto *linie = new QFrame;
  linie->setFrameShape(QFrame::HLine);
  linie->setFrameShadow(QFrame::Plain);
  column->addWidget(linie);

  auto *formular = new QWidget;
  m_felder = new QFormLayout(formular);
  m_felder->setContentsMargins(24, 16, 24, 8);
  m_felder->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  m_felder->setVerticalSpacing(10);
  column->addWidget(formular);

  // The messages get a layout of their own, so `setFehler` can empty it without touching the
  // fields above or the buttons below.
  m_fehlerZeilen = columnLayout(nullptr, 4, {24, 0, 24, 0});
  column->addLayout(m_fehlerZeilen);
  column->addStretch(1);

  const formularteile::FormularLeiste leiste = formularteile::formularLeiste(
      this, speichernTitel,
      [this] {
        // A second activation during a running save would otherwise send the request twice.
        if (!m_speichert) speichern();
      },
      QMargins(24, 24, 24, 24), 10);
  m_abbrechen = leiste.abbrechen;
  m_speichern = leiste.speichern;
  column->addLayout(leiste.layout);
}

ToolsAPI StammFormular::api() const {
  // Needs a living login object, as the pointer is used directly here.
  return m_anmeldung->api(toolsToken());
}

void StammFormular::setFehler(const QStringList &fehler) {
  m_fehlerTexte = fehler;
  // `takeAt` only detaches the item, so the row widget is deleted separately and takes its icon
  // and label with it. The remaining items move up, which is why index 0 is taken until nothing is
  // left.
  while (QLayoutItem *alt = m_fehlerZeilen->takeAt(0)) {
    delete alt->widget();
    delete alt;
  }
  for (const QString &text : fehler) {
    auto *zeile = new QWidget;
    auto *row = rowLayout(zeile, 6);
    auto *symbol = Symbols::label(QStringLiteral("exclamationmark.triangle"),
                                  AppTheme::Colors::red().color(), 14);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *meldung = new QLabel(text);
    meldung->setObjectName(QStringLiteral("formularFehler"));
    meldung->setTextFormat(Qt::PlainText);
    meldung->setWordWrap(true);
    setPaletteColor(meldung, QPalette::WindowText, AppTheme::Colors::red().color());
    row->addWidget(meldung, 1);
    m_fehlerZeilen->addWidget(zeile);
  }
  adjustSize();
}

void StammFormular::setSpeichert(bool speichert) {
  m_speichert = speichert;
  m_speichern->setSpeichert(speichert);
}

QCoro::Task<> StammFormular::abwarten(QCoro::Task<std::optional<ToolsAPIFehler>> anfrage,
                                      QString keineBerechtigung) {
  setSpeichert(true);
  // The request is not the sheet's: it finishes after "Abbrechen", and a success still
  // reports back. The sheet is only touched while it exists.
  QPointer<StammFormular> self(this);
  // Held in locals because the members can no longer be read after the await once the dialog is
  // gone.
  QPointer<ToolsAnmeldung> anmeldung = m_anmeldung;
  const std::function<void()> onGespeichert = m_onGespeichert;
  const std::optional<ToolsAPIFehler> fehler = co_await std::move(anfrage);
  if (!fehler) {
    // Runs before `self` is tested, so the report does not depend on the dialog, and a callback
    // that destroys the dialog is still caught by the test that follows.
    if (onGespeichert) onGespeichert();
    if (self) {
      setSpeichert(false);
      accept();
    }
    co_return;
  }
  // The login object gets the error before `self` is tested, so it learns of it even when the
  // dialog is gone. If it claims the error, an open form closes without a message.
  if (anmeldung && anmeldung->expireOnRefusal(*fehler)) {
    if (self) {
      setSpeichert(false);
      reject();
    }
    co_return;
  }
  if (!self) co_return;
  // The single entry replaces all messages shown before, including those of the input check.
  setFehler({fehler->art == ToolsAPIFehler::Art::keineBerechtigung ? keineBerechtigung
                                                                   : fehler->meldung()});
  setSpeichert(false);
}
