#pragma once

#include "dovid/damages/damagemanagementitem.h"
#include "dovid/documents/unifieddocument.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class DocumentArchiveStore;
class QNetworkAccessManager;

// The file that goes along with a mail of the damages page: its path, the reason it could not
// be prepared, or neither (the mail goes without a file).
struct MailAttachment {
  std::optional<QString> path;
  std::optional<QString> problem;
};

namespace damagemail {

// An archived document's file, downloaded through the archive store and written to the
// private temporary folder. A failed download is a problem with the store's reason: a mail
// announced with its photo never goes without it. Nothing when `guard` went away.
QCoro::Task<MailAttachment> prepareArchiveAttachment(QPointer<DocumentArchiveStore> archive,
                                                     UnifiedDocument document, QObject *guard);

// A report's photo as the workshop mail's attachment. A report that stands for an archived
// document takes that document's file; one without a photo, or whose photo the service no
// longer has (404), goes without a file.
QCoro::Task<MailAttachment> prepareDamagePhotoAttachment(QNetworkAccessManager &network,
                                                         QPointer<DocumentArchiveStore> archive,
                                                         DamageManagementItem damage,
                                                         QList<UnifiedDocument> archiveDocuments,
                                                         QObject *guard);

} // namespace damagemail
