#pragma once

#include <QWidget>
#include <functional>

class QButtonGroup;

// The archive: archived tools or archived cases, one at a time, chosen with a two-way switch.
// Switching builds the chosen list anew and discards the other with its state.
class ArchivMac : public QWidget {
  Q_OBJECT

public:
  using ListenBauer = std::function<QWidget *()>;

  // `art` 0 shows the archived tools, any other value the archived cases.
  ArchivMac(int art, ListenBauer werkzeugListe, ListenBauer kofferListe, QWidget *parent = nullptr);

  int art() const { return m_art; }
  void setArt(int art);
  QWidget *liste() const { return m_liste; }

private:
  void listeBauen();

  int m_art;
  ListenBauer m_werkzeugListe;
  ListenBauer m_kofferListe;
  QButtonGroup *m_auswahl;
  QWidget *m_liste = nullptr;
};
