/*
 * Builds the sheet for acknowledging an alert and keeps its button in step with the note. Typing
 * and setArbeitet both lead to aktualisieren, which decides whether the button is enabled and
 * whether it or the spinner is shown. The button only hands the note to the callback; sending it,
 * setting the busy state and closing the sheet afterwards are left to the caller.
 */
#include "tools/beaconmonitor/quittungdialog.h"

#include "designkit/apptheme.h"
#include "designkit/boxlayouts.h"
#include "designkit/buttons.h"
#include "designkit/designtext.h"
#include "designkit/firstfieldfocus.h"
#include "tools/beaconmonitor/ueberwachungsauswahl.h"
#include "tools/common/formularteile.h"
#include "tools/model/fieldreader.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// The message in aktualisieren spells out the same number, so change both together.
constexpr int kHoechstens = 500;
}

QuittungDialog::QuittungDialog(const BeaconMeldung &meldung,
                               std::function<void(QString)> quittieren, QWidget *parent)
    : QDialog(parent), m_meldung(meldung) {
  const QString titel = QStringLiteral("Meldung quittieren");
  setWindowTitle(titel);
  setAccessibleName(titel);
  setWindowModality(Qt::WindowModal);
  focusFirstFieldWhenShown(this);
  setFixedWidth(440);
  auto *spalte = columnLayout(this, 14, {20, 20, 20, 20});
  spalte->addWidget(new DesignText(titel, AppTheme::textStyle(TextStyle::headline),
                                   AppTheme::Colors::textPrimary()));
  auto *worum = new DesignText(UeberwachungsAuswahl::meldungTitel(meldung),
                               AppTheme::textStyle(TextStyle::body), AppTheme::Colors::secondary());
  worum->setLineLimit(0);
  worum->setAccessibleName(worum->text());
  spalte->addWidget(worum);
  m_notiz = new QPlainTextEdit;
  m_notiz->setPlaceholderText(QStringLiteral("Notiz (optional), z. B. „Im Lager gefunden“"));
  m_notiz->setAccessibleName(QStringLiteral("Notiz"));
  // Tab moves on to the next control instead of adding a tab character to the note.
  m_notiz->setTabChangesFocus(true);
  const int zeile = m_notiz->fontMetrics().lineSpacing();
  // The field holds between two and four lines: with a line spacing of 16 it is 44 to 76 pixels
  // high.
  m_notiz->setMinimumHeight(2 * zeile + 12);
  m_notiz->setMaximumHeight(4 * zeile + 12);
  connect(m_notiz, &QPlainTextEdit::textChanged, this, [this] { aktualisieren(); });
  spalte->addWidget(m_notiz);

  auto *knoepfe = new QHBoxLayout;
  knoepfe->addStretch(1);
  knoepfe->addWidget(formularteile::blattAbbrechenKnopf(this, this));
  m_spinner = new ActivitySpinner(14);
  m_spinner->setAccessibleName(QStringLiteral("Wird quittiert"));
  m_spinner->hide();
  knoepfe->addWidget(m_spinner);
  m_quittieren = new TelmokarButton(
      QStringLiteral("Quittieren"), std::nullopt, TelmokarButton::Kind::primary,
      [this, quittieren = std::move(quittieren)] {
        // Asks the button's state again, so that a call arriving while it is disabled sends
        // nothing. The note goes out as typed, with blanks at its ends.
        if (quittieren && m_quittieren->isEnabled()) quittieren(m_notiz->toPlainText());
      },
      this);
  m_quittieren->setAccessibleName(QStringLiteral("Quittieren"));
  m_quittieren->setDefault(true);
  knoepfe->addWidget(m_quittieren);
  spalte->addLayout(knoepfe);
  aktualisieren();
}

// Needs a call with false after a failed request, or the button stays hidden.
void QuittungDialog::setArbeitet(bool arbeitet) {
  m_arbeitet = arbeitet;
  aktualisieren();
}

void QuittungDialog::aktualisieren() {
  // Exactly 500 still pass; 501 disable the button, but the text is not cut.
  const bool zuLang = sichtbareZeichen(m_notiz->toPlainText()) > kHoechstens;
  m_quittieren->setEnabled(!m_arbeitet && !zuLang);
  m_quittieren->setVisible(!m_arbeitet);
  m_spinner->setVisible(m_arbeitet);
  // The busy text comes first, since a running request blocks the button whatever the length.
  const QString warum = m_arbeitet ? QStringLiteral("Wird quittiert …")
                        : zuLang   ? QStringLiteral("Die Notiz darf höchstens 500 Zeichen haben.")
                                   : QString();
  m_quittieren->setToolTip(warum);
  m_quittieren->setAccessibleDescription(warum);
}
