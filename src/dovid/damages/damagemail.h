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

// The draft as one text to copy when no mail program takes it: recipient, subject, the
// attachment's file when there is one, then the message.
QString mailDraftText(const MailDraft &draft);

// A recipient from the service, when it is a plain address: one "@" with text on both sides,
// no white space, control characters or ":", "?", "&", ",", ";", "<", ">", quotes, "\\" or
// "%", and no leading "-". Anything else could be read by the mail program as a link with
// files to attach, an option or further recipients, and gives no recipient.
std::optional<QString> safeRecipient(const std::optional<QString> &address);

// Writes `bytes` atomically to `fileName` in the private temporary folder and returns the
// file's path, or the reason why not.
struct WrittenAttachment {
  std::optional<QString> path;
  QString problem;
};
WrittenAttachment writeMailAttachment(const QString &fileName, const QByteArray &bytes);
