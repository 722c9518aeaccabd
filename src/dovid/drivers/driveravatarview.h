#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class DriverPhotoStore;

// The round avatar of a driver known by id: the photo when the driver has one and it is
// loaded, else the initials on a coloured disc; ringed. When the photo came but could not be
// read, the reason stands in the tooltip.
class DriverAvatarView : public QWidget {
  Q_OBJECT

public:
  DriverAvatarView(qint64 driverID, bool hasPhoto, const QString &firstName,
                   const QString &lastName, int size, DriverPhotoStore *store = nullptr,
                   QWidget *parent = nullptr);

  qint64 driverID() const { return m_driverID; }
  bool hasPhoto() const { return m_hasPhoto; }
  void setHasPhoto(bool hasPhoto);
  QString initials() const { return m_initials; }
  // Whether the photo (not the initials) is drawn.
  bool showsPhoto() const;

  QSize sizeHint() const override { return QSize(m_size, m_size); }
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void syncWithStore();
  void showReadFailureReason();

  qint64 m_driverID;
  bool m_hasPhoto;
  QString m_initials;
  int m_size;
  QPointer<DriverPhotoStore> m_store;
};

// The round photo of a driver known only by name, found through the store's name directory;
// the caller's placeholder whenever no photo is available, also when the photo came but could
// not be read (the reason then stands in the tooltip).
class DriverNamePhotoView : public QWidget {
  Q_OBJECT

public:
  DriverNamePhotoView(std::optional<QString> driverName, int size, QWidget *placeholder,
                      DriverPhotoStore *store = nullptr, QWidget *parent = nullptr);

  bool showsPhoto() const;
  QWidget *placeholder() const { return m_placeholder; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  struct Entry {
    qint64 driverID;
    bool hasPhoto;
    bool operator==(const Entry &) const = default;
  };
  std::optional<Entry> entry() const;
  void sync();

  std::optional<QString> m_name;
  int m_size;
  QWidget *m_placeholder;
  QPointer<DriverPhotoStore> m_store;
  std::optional<Entry> m_lastEntry;
};
