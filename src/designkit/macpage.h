#pragma once

#include "designkit/apptheme.h"
#include "designkit/buttons.h"
#include "designkit/fleetheadercontrols.h"
#include "designkit/minutetimer.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class DesignText;
class QLineEdit;

// The header band of a Tools page: logo, title and summary on the left; the page's actions,
// an optional search field and refresh button on the right, above the date and the connection
// sign (the fate of the last request to the service).
class MacSeitenkopf : public QWidget {
  Q_OBJECT

public:
  MacSeitenkopf(const QString &titel, std::optional<QString> zusammenfassung,
                std::optional<FleetSearchTextBinding> suche,
                const QString &suchHinweis = QStringLiteral("Suchen"),
                std::function<void()> aktualisieren = {}, QList<QWidget *> aktionen = {},
                QWidget *parent = nullptr);
  // The same with a summary line of the caller's own (a styled text).
  MacSeitenkopf(const QString &titel, QWidget *zusammenfassung,
                std::optional<FleetSearchTextBinding> suche,
                const QString &suchHinweis = QStringLiteral("Suchen"),
                std::function<void()> aktualisieren = {}, QList<QWidget *> aktionen = {},
                QWidget *parent = nullptr);

  QLineEdit *searchEdit() const { return m_search; }
  QAbstractButton *refreshButton() const { return m_refresh; }
  // The connection sign's text: "Verbindung wird geprüft …", "Online" or "Server nicht
  // erreichbar".
  QString connectionText() const;
  // The date line's text: full weekday, day, full month, hour and minutes in the user's locale.
  static QString dateText(const QDateTime &now);
  // The date line as shown; it follows the clock's minute.
  QString shownDateText() const;
  // The clock of the date line; tests pin it.
  void setClock(std::function<QDateTime()> clock);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void updateDate();

  QLineEdit *m_search = nullptr;
  QAbstractButton *m_refresh = nullptr;
  DesignText *m_date = nullptr;
  DesignText *m_connection = nullptr;
  MinuteTimer m_minute;
};

// The primary page action: accent-filled, white symbol and title.
class MacHauptaktion : public QAbstractButton {
  Q_OBJECT

public:
  MacHauptaktion(const QString &titel, const QString &symbol, DesignAction aktion,
                 QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_symbol;
};

// The secondary page action: panel-coloured, symbol optional.
class MacNebenaktion : public QAbstractButton {
  Q_OBJECT

public:
  MacNebenaktion(const QString &titel, std::optional<QString> symbol, DesignAction aktion,
                 QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::optional<QString> m_symbol;
};

// A table column: the heading and an optional fixed width (none: the remaining width).
struct MacSpalte {
  QString titel;
  std::optional<double> breite;
};

// Adds `view` to a row with the column's width: exactly `breite`, or a share of the rest.
void spaltenBreite(QHBoxLayout *row, QWidget *view, std::optional<double> breite);

// A card with an upper-case title bar (panel fill, 44 high) above its content.
class MacKarte : public QWidget {
  Q_OBJECT

protected:
  MacKarte(const QString &titel, QWidget *rechts, QWidget *parent);
  QVBoxLayout *body() const { return m_body; }
  void paintEvent(QPaintEvent *event) override;

private:
  QVBoxLayout *m_body;
};

// A card holding a table: title bar with counter, optional filter area, column headings, a
// divider and the page's rows.
class MacTabellenKarte : public MacKarte {
  Q_OBJECT

public:
  MacTabellenKarte(const QString &titel, const QString &zaehler, QList<MacSpalte> spalten,
                   bool pfeil, QWidget *filter, QWidget *zeilen, QWidget *parent = nullptr);
  MacTabellenKarte(const QString &titel, const QString &zaehler, QList<MacSpalte> spalten,
                   bool pfeil, QWidget *zeilen);
};

// A card with a title bar (and an optional trailing part) above padded content.
class MacAbschnittKarte : public MacKarte {
  Q_OBJECT

public:
  MacAbschnittKarte(const QString &titel, QWidget *rechts, QWidget *inhalt,
                    QWidget *parent = nullptr);
  MacAbschnittKarte(const QString &titel, QWidget *inhalt);
};

// The coloured-dot status label of list rows.
class MacStatus : public QWidget {
  Q_OBJECT

public:
  MacStatus(const QString &text, ThemeColor farbe, QWidget *parent = nullptr);
};

// A strip of labelled values with a leading image and an optional status capsule.
class MacInfoLeiste : public QWidget {
  Q_OBJECT

public:
  struct Feld {
    QString titel;
    QString wert;
  };
  struct Status {
    QString text;
    ThemeColor farbe;
  };
  MacInfoLeiste(QList<Feld> felder, std::optional<Status> status, QWidget *bild,
                QWidget *parent = nullptr);
  // An empty value is shown as "–".
  static QString shownValue(const QString &wert);
};
