/*
 * Turns a damage into a file in the private temporary folder that a mail can take along. Both
 * coroutines run the same way: fetch the bytes, check that the caller still lives, build a file
 * name, and pass it with the bytes to writeMailAttachment. A report that stands for an archived
 * document is handed on to the archive route; other photos are loaded from the service. The caller
 * tells three outcomes apart: a path, a problem that should stop the mail, or an empty result.
 */
#include "dovid/damages/damagemailattachments.h"

#include "dovid/damages/damagemail.h"
#include "dovid/damages/damagepagemodel.h"
#include "dovid/damages/damagephotolibrary.h"
#include "dovid/documents/documentarchivestore.h"
#include "platform/authenticatedfiles.h"
#include "platform/transporterrortext.h"

namespace damagemail {

QCoro::Task<MailAttachment> prepareArchiveAttachment(QPointer<DocumentArchiveStore> archive,
                                                     UnifiedDocument document, QObject *guard) {
  // Both pointers are checked again after the wait, because the page or its archive store may be
  // destroyed while the download runs.
  QPointer<QObject> alive(guard);
  if (!archive) co_return MailAttachment{};
  const auto file = co_await archive->downloadFile(document);
  if (!alive || !archive) co_return MailAttachment{};
  if (!file)
    co_return MailAttachment{
        {},
        archive->errorMessage().value_or(QStringLiteral("Die Datei konnte nicht geladen werden."))};
  // Record 17 with the extension "pdf" becomes "TELMOKAR-Archiv-Schaden-17.pdf".
  const QString name =
      QStringLiteral("TELMOKAR-Archiv-Schaden-%1.%2")
          .arg(document.recordID)
          .arg(damagepage::archiveFileExtension(file->mimeType, document.fileName));
  const WrittenAttachment written = writeMailAttachment(name, file->bytes);
  if (!written.path) co_return MailAttachment{{}, written.problem};
  co_return MailAttachment{written.path, {}};
}

QCoro::Task<MailAttachment> prepareDamagePhotoAttachment(QNetworkAccessManager &network,
                                                         QPointer<DocumentArchiveStore> archive,
                                                         DamageManagementItem damage,
                                                         QList<UnifiedDocument> archiveDocuments,
                                                         QObject *guard) {
  QPointer<QObject> alive(guard);
  if (!damage.photoPath) co_return MailAttachment{};
  if (damage.photoPath->startsWith(QLatin1String("archive://"))) {
    // For archive reports the damage's id is the document's record id, so the two are compared
    // directly.
    for (const UnifiedDocument &document : archiveDocuments)
      if (document.recordID == damage.id)
        co_return co_await prepareArchiveAttachment(archive, document, guard);
    co_return MailAttachment{};
  }
  // The request path comes from the report's id; photoPath only tells that there is a photo and
  // whether it lies in the archive.
  const QString path = DamagePhotoSource::ofReport(damage.id).path;
  const platform::LoadedFile result = co_await platform::AuthenticatedFileLoader::of(network).load(
      platform::FileKind::damageMailPhoto, path, guard);
  if (!alive || result.ownerGone) co_return MailAttachment{};
  if (result.noKey)
    co_return MailAttachment{{}, QStringLiteral("Der API-Schlüssel wurde nicht gesetzt.")};
  if (result.badPath) co_return MailAttachment{};
  // A timeout is mapped to Qt's TimeoutError first, so it gets the timeout text whatever
  // transportError holds.
  if (!result.isHttpAnswer())
    co_return MailAttachment{{},
                             result.isTransportFailure()
                                 ? transportErrorText(result.timedOut ? QNetworkReply::TimeoutError
                                                                      : result.transportError)
                                 : QStringLiteral("Der Server hat ungültig geantwortet.")};
  // Must stand before the success check, which would otherwise report a missing photo as a server
  // error and stop the mail.
  if (result.status == 404) co_return MailAttachment{};
  if (!result.isSuccess())
    co_return MailAttachment{{}, QStringLiteral("Serverfehler (%1).").arg(result.status)};
  const QString name =
      QStringLiteral("TELMOKAR-Schaden-%1.%2")
          .arg(damage.id)
          .arg(damagepage::reportPhotoExtension(result.mimeType.value_or(QString()).toLatin1()));
  const WrittenAttachment written = writeMailAttachment(name, result.bytes);
  if (!written.path) co_return MailAttachment{{}, written.problem};
  co_return MailAttachment{written.path, {}};
}

} // namespace damagemail
