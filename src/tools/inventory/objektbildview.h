#pragma once

#include "platform/loadtickets.h"
#include "tools/model/werkzeug.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class ToolsAnmeldung;

// The photo of one tool or case in one of three sizes, with a placeholder while it loads or
// when there is none. It loads through the session's photo cache whenever it is shown and
// again whenever that photo's version changes.
class ObjektBildView : public QWidget {
  Q_OBJECT

public:
  enum class Groesse { gross, kompakt, vorschau };

  ObjektBildView(BildArt art, qint64 objektID, Groesse groesse, ToolsAnmeldung &anmeldung,
                 std::function<void(bool)> vorhanden = {}, QWidget *parent = nullptr);

  BildArt art() const { return m_art; }
  qint64 objektID() const { return m_objektID; }
  Groesse groesse() const { return m_groesse; }
  const std::optional<QImage> &bild() const { return m_bild; }
  bool laedt() const { return m_laedt; }
  // The photo came and is being read (the view still says it is loading).
  bool liest() const { return m_liest; }
  // Why the photo that came shows no picture, in the tooltip and the accessible description (the
  // view shows "Kein Foto vorhanden"); empty otherwise.
  const QString &lesefehler() const { return m_lesefehler; }
  // "werkzeug-<id>-<version>": a change of it starts a new load.
  QString aufgabe() const;

  QSize sizeHint() const override;

Q_SIGNALS:
  void geladen();

protected:
  void showEvent(QShowEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void ladenWennNoetig();
  QCoro::Task<> laden();
  void setLaedt(bool laedt);
  void beschriftungAktualisieren();
  QString platzhalterText() const;
  std::optional<QString> schluessel() const;

  BildArt m_art;
  qint64 m_objektID;
  Groesse m_groesse;
  ToolsAnmeldung &m_anmeldung;
  std::function<void(bool)> m_vorhanden;
  std::optional<QImage> m_bild;
  bool m_laedt = true;
  bool m_liest = false;
  QString m_lesefehler;
  QString m_letzteAufgabe;
  LoadTickets m_tickets;
};

// Draws the stand-in of a photo: a soft blue wash, the kind's symbol and, for the large size,
// `text`: whether the photo is still loading, or that there is none.
namespace ObjektPlatzhalter {
void zeichnen(QPainter &painter, const QRectF &rahmen, BildArt art, ObjektBildView::Groesse groesse,
              const QString &text);
// The text as screen readers hear it: without the trailing ellipsis.
QString beschriftung(const QString &text);
} // namespace ObjektPlatzhalter

// The short forms used in rows and lists.
class WerkzeugBildView : public ObjektBildView {
  Q_OBJECT

public:
  WerkzeugBildView(qint64 werkzeugID, Groesse groesse, ToolsAnmeldung &anmeldung,
                   QWidget *parent = nullptr)
      : ObjektBildView(BildArt::werkzeug, werkzeugID, groesse, anmeldung, {}, parent) {}
};

class KofferBildView : public ObjektBildView {
  Q_OBJECT

public:
  KofferBildView(qint64 kofferID, Groesse groesse, ToolsAnmeldung &anmeldung,
                 QWidget *parent = nullptr)
      : ObjektBildView(BildArt::koffer, kofferID, groesse, anmeldung, {}, parent) {}
};

// The first cell of a table row: the record's preview picture, and beside it `text`, which takes
// the rest of the cell.
QWidget *bildZelle(ObjektBildView *bild, QWidget *text);
