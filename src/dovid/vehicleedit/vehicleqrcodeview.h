#pragma once

#include "dovid/vehicledata/vehicle.h"

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QPainter;
class QPushButton;

// The printable card of a vehicle's code, black on white in any appearance: the car symbol,
// "TELMOKAR", "Fahrzeug scannen", the code, the vehicle's name and plate (or "Ohne
// Kennzeichen"), the call to action, and at the bottom the code's text and "TELMOKAR Dovid".
// It lays itself out in whatever space it gets; the code shrinks when the height is short.
class VehicleQRCodePrintCard : public QWidget {
  Q_OBJECT

public:
  VehicleQRCodePrintCard(const Vehicle &vehicle, const QString &qrContent,
                         QWidget *parent = nullptr);

  // The card's code image; null when the code could not be made (the placeholder shows).
  const QImage &qrImage() const { return m_image; }
  bool showsPlateView() const { return m_showsPlate; }
  // Where the code's modules are drawn, in the card's coordinates as last laid out.
  QRectF codeRect() const;

private:
  QImage m_image;
  QWidget *m_area = nullptr;
  bool m_showsPlate = false;
};

// Draws the card laid out at `cardSize`, scaled to fit `target` and centred in it.
void paintVehicleQRCard(QPainter &painter, const QRectF &target, VehicleQRCodePrintCard &card,
                        const QSize &cardSize);

// The sheet "Fahrzeug-QR-Code": a preview of the card, and the actions to save it as a PDF
// file and to print it. It only reads the vehicle it is given.
class VehicleQRCodeView : public QDialog {
  Q_OBJECT

public:
  // The save panel: a path, or nothing when the user cancels.
  using SavePathChooser =
      std::function<std::optional<QString>(QWidget *parent, const QString &proposedName)>;
  // Runs the print panel and prints the card; false when the job did not run.
  using CardPrinter = std::function<bool(QWidget *parent, VehicleQRCodePrintCard &card)>;

  explicit VehicleQRCodeView(Vehicle vehicle, QWidget *parent = nullptr);

  const Vehicle &vehicle() const { return m_vehicle; }
  QString qrContent() const;
  std::optional<QString> errorMessage() const { return m_errorMessage; }
  QString subtitleText() const;

  QPushButton *closeButton() const { return m_close; }
  QPushButton *saveButton() const { return m_save; }
  QPushButton *printButton() const { return m_print; }

  void setSavePathChooser(SavePathChooser chooser) { m_chooseSavePath = std::move(chooser); }
  void setCardPrinter(CardPrinter printer) { m_printer = std::move(printer); }

  void saveAsPDF();
  void printCard();

private:
  void setErrorMessage(std::optional<QString> message);

  Vehicle m_vehicle;
  SavePathChooser m_chooseSavePath;
  CardPrinter m_printer;
  std::optional<QString> m_errorMessage;
  DesignText *m_subtitle = nullptr;
  QWidget *m_errorLine = nullptr;
  DesignText *m_errorText = nullptr;
  QPushButton *m_close = nullptr;
  QPushButton *m_save = nullptr;
  QPushButton *m_print = nullptr;
};

// The save panel "QR-Code als PDF sichern" for PDF files.
std::optional<QString> chooseQRCardSavePath(QWidget *parent, const QString &proposedName);
// The print panel, then the card fitted to the page and centred, in portrait.
bool printVehicleQRCard(QWidget *parent, VehicleQRCodePrintCard &card);
