#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <functional>
#include <optional>

class QDialog;
class QToolButton;
class ActivitySpinner;
class ToolsAnmeldung;

// One photo of a damage as a 96 × 96 thumbnail that opens the full-size view; with a removal
// action lent by its owner it shows a remove button in its corner.
class SchadenFotoKachel : public QAbstractButton {
  Q_OBJECT

public:
  SchadenFotoKachel(qint64 schadenID, QString foto, ToolsAnmeldung &anmeldung,
                    std::function<void()> loeschen = {}, QWidget *parent = nullptr);

  const QString &foto() const { return m_foto; }
  const std::optional<QByteArray> &daten() const { return m_daten; }
  const QImage &bild() const { return m_bild; }
  // The photo came and is being read.
  bool liest() const { return m_liest; }
  // Why the photo that came shows no picture, in the tooltip and description (the tile shows its
  // pale area); empty otherwise.
  const QString &fehlerText() const { return m_fehlerText; }
  QToolButton *loeschenKnopf() const { return m_loeschenKnopf; }
  QDialog *grossAnsicht() const { return m_gross; }
  QSize sizeHint() const override { return QSize(96, 96); }

  QCoro::Task<> laden();
  // Opens the full-size view once the photo is there; does nothing before.
  void grossZeigen();

Q_SIGNALS:
  // The load ended: without photo, or with the photo read.
  void geladen();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  qint64 m_schadenID;
  QString m_foto;
  ToolsAnmeldung &m_anmeldung;
  std::optional<QByteArray> m_daten;
  QImage m_bild;
  bool m_liest = false;
  QString m_fehlerText;
  bool m_geladen = false;
  QToolButton *m_loeschenKnopf = nullptr;
  ActivitySpinner *m_spinner;
  QPointer<QDialog> m_gross;
};
