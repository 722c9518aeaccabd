#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// A message for the desktop's mail program: the user reviews and sends it there.
struct MailDraft {
  std::optional<QString> recipient;
  QString subject;
  QString body;
  std::optional<QString> attachmentPath;
};

// Hands a draft to the mail program; false when there is none to hand it to. Without an
// attachment it opens a mailto: address built from its parts; with one it runs `xdg-email`
// with an argument list (never a shell).
using MailComposer = std::function<bool(const MailDraft &)>;
bool composeWithDesktopMail(const MailDraft &draft);

// A recipient from the service that could be read as an option of the mail program ("-..."),
// or that is blank, is no recipient.
std::optional<QString> safeRecipient(const std::optional<QString> &address);

// Writes `bytes` atomically to `fileName` in the private temporary folder and returns the
// file's path, or the reason why not.
struct WrittenAttachment {
  std::optional<QString> path;
  QString problem;
};
WrittenAttachment writeMailAttachment(const QString &fileName, const QByteArray &bytes);
