#pragma once

#include "tools/model/nachbardaten.h"
#include "tools/model/werkzeug.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QImage>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;
class QLabel;
class QStackedLayout;
class TelmokarButton;
class ToolsAnmeldung;

// The printed label: 176 × 82 points (62 × 29 mm), black on white in every appearance.
inline constexpr QSizeF kEtikettGroesse{176, 82};

// Paints the label at the origin in label points; the painter scales it as needed.
void etikettZeichnen(QPainter &painter, const EtikettDaten &daten, const QImage &qr);
// The QR image of the text (level M, 12 pixels per module, no quiet zone), or none.
std::optional<QImage> qrBild(const QString &text);
// The label as a one-page PDF of exactly the label's size; empty when it cannot be made.
QByteArray etikettPDF(const EtikettDaten &daten, const QImage &qr);
// "Etikett <name>.pdf" with path separators, control characters and a leading dot replaced,
// so the save dialog never starts in another folder.
QString etikettDateiname(const QString &name);

// The label itself, drawn at a scale (the preview shows it 2.2 times its size).
class EtikettAnsicht : public QWidget {
  Q_OBJECT

public:
  EtikettAnsicht(EtikettDaten daten, QImage qr, double massstab, QWidget *parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  EtikettDaten m_daten;
  QImage m_qr;
  double m_massstab;
};

// The QR-label sheet of one tool or case: loads the label data, previews the label, saves it
// as PDF and prints it. The save-path chooser and the printer are handed in, so tests need no
// panel and no printer.
class EtikettVorschau : public QDialog {
  Q_OBJECT

public:
  using Speicherort =
      std::function<std::optional<QString>(QWidget *parent, const QString &vorschlag)>;
  // False when printing could not start; a print dialog the user cancelled counts as started.
  using Drucker = std::function<bool(QWidget *parent, const EtikettDaten &daten, const QImage &qr,
                                     const QString &jobTitel)>;

  EtikettVorschau(BildArt art, qint64 id, ToolsAnmeldung &anmeldung, QWidget *parent = nullptr,
                  Speicherort speicherort = {}, Drucker drucker = {});

  const std::optional<EtikettDaten> &daten() const { return m_daten; }
  const std::optional<QImage> &qr() const { return m_qr; }
  const std::optional<QString> &fehler() const { return m_fehler; }
  std::optional<QByteArray> pdfDaten() const;
  TelmokarButton *pdfKnopf() const { return m_pdf; }
  TelmokarButton *druckKnopf() const { return m_drucken; }

  QCoro::Task<> etikettLaden();
  void alsPDFSichern();
  void drucken();

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void anzeigen();

  BildArt m_art;
  qint64 m_id;
  ToolsAnmeldung &m_anmeldung;
  Speicherort m_speicherort;
  Drucker m_drucker;
  bool m_geladen = false;
  std::optional<EtikettDaten> m_daten;
  std::optional<QImage> m_qr;
  std::optional<QString> m_fehler;

  QStackedLayout *m_vorschau;
  QWidget *m_etikettFlaeche;
  QLabel *m_fehlerText;
  QWidget *m_aktionsFehler;
  QLabel *m_aktionsFehlerText;
  TelmokarButton *m_pdf;
  TelmokarButton *m_drucken;
};

// The default chooser and printer: a save dialog for PDF files, and the print dialog with
// the label at its actual size, centred on the page.
std::optional<QString> etikettSpeicherortWaehlen(QWidget *parent, const QString &vorschlag);
bool etikettAufDrucker(QWidget *parent, const EtikettDaten &daten, const QImage &qr,
                       const QString &jobTitel);
