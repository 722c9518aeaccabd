#pragma once

#include "platform/reminders/localreminders.h"

#include <QList>
#include <QSet>

// The reminders of a desktop that tests control: permission as set, requests kept in a list,
// additions of chosen ids refused.
class FakeReminders : public platform::LocalReminders {
public:
  bool erlaubt = true;
  int anfragen = 0;
  QList<platform::ReminderRequest> ausstehend;
  QSet<QString> abgelehnt;

  bool requestPermission() override {
    ++anfragen;
    return erlaubt;
  }
  QStringList pendingIds() const override {
    QStringList ids;
    for (const auto &r : ausstehend)
      ids << r.id;
    return ids;
  }
  void remove(const QStringList &ids) override {
    ausstehend.removeIf([&ids](const platform::ReminderRequest &r) { return ids.contains(r.id); });
  }
  bool add(const platform::ReminderRequest &request) override {
    if (abgelehnt.contains(request.id)) return false;
    ausstehend << request;
    return true;
  }
};
