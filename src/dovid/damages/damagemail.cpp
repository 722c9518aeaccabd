/*
 * Hands a mail draft to the desktop's mail program and can also render it as plain text. A draft
 * without an attachment travels as a mailto URL, one with an attachment as arguments to xdg-email.
 * writeMailAttachment puts bytes on disk and yields a path of the kind a draft's attachmentPath
 * holds, so it runs before composing.
 */
#include "dovid/damages/damagemail.h"

#include "platform/atomicfile.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

std::optional<QString> safeRecipient(const std::optional<QString> &address) {
  if (!address) return std::nullopt;
  const QString trimmed = address->trimmed();
  // A plain address only. The mail helper reads "mailto:…?attach=…" as a link with files to
  // attach, a leading "-" as an option, and "," or ";" as further recipients.
  if (trimmed.startsWith(QLatin1Char('-')) || trimmed.count(QLatin1Char('@')) != 1 ||
      trimmed.startsWith(QLatin1Char('@')) || trimmed.endsWith(QLatin1Char('@')))
    return std::nullopt;
  static const QString kRefused = QStringLiteral(":?&,;<>\"\\%");
  for (const QChar c : trimmed)
    if (c.isSpace() || c.category() == QChar::Other_Control ||
        c.category() == QChar::Other_Format || kRefused.contains(c))
      return std::nullopt;
  return trimmed;
}

bool composeWithDesktopMail(const MailDraft &draft) {
  // A refused address doesn't stop the draft; it opens without a recipient.
  const std::optional<QString> recipient = safeRecipient(draft.recipient);
  if (!draft.attachmentPath) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    if (recipient) url.setPath(*recipient);
    // Encoded by hand: a "+", "&" or "=" in the text must not change the message.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(draft.subject) +
                             "&body=" + QUrl::toPercentEncoding(draft.body);
    // The query is already percent-encoded, and TolerantMode keeps those escapes instead of
    // encoding their "%" again.
    url.setQuery(QString::fromLatin1(query), QUrl::TolerantMode);
    return QDesktopServices::openUrl(url);
  }
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) return false;
  QStringList arguments{QStringLiteral("--utf8"),
                        QStringLiteral("--subject"),
                        draft.subject,
                        QStringLiteral("--body"),
                        draft.body,
                        QStringLiteral("--attach"),
                        *draft.attachmentPath};
  if (recipient) arguments << *recipient;
  // True means only that the helper started, not that a mail was sent.
  return QProcess::startDetached(program, arguments);
}

WrittenAttachment writeMailAttachment(const QString &fileName, const QByteArray &bytes) {
  const std::expected<QString, QString> path = platform::writePrivateFile({}, fileName, bytes);
  // Exactly one side is filled: the path on success, the error text on failure.
  if (!path) return {std::nullopt, path.error()};
  return {*path, {}};
}

QString mailDraftText(const MailDraft &draft) {
  // Takes the recipient as stored, not filtered through safeRecipient; a dash stands in only when
  // none is set.
  QString text = QStringLiteral("An: ") + draft.recipient.value_or(QStringLiteral("–")) +
                 QStringLiteral("\nBetreff: ") + draft.subject + QLatin1Char('\n');
  if (draft.attachmentPath)
    text += QStringLiteral("Anhang: ") + *draft.attachmentPath + QLatin1Char('\n');
  return text + QLatin1Char('\n') + draft.body;
}
