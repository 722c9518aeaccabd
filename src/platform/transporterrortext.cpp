/*
 * Maps each Qt network error to one German sentence, with related codes sharing a text and a
 * general sentence for the rest, so the result is never empty.
 */
#include "platform/transporterrortext.h"

QString transportErrorText(QNetworkReply::NetworkError error) {
  switch (error) {
  case QNetworkReply::ConnectionRefusedError:
    return QStringLiteral("Die Verbindung wurde vom Server abgelehnt.");
  case QNetworkReply::RemoteHostClosedError:
    return QStringLiteral("Der Server hat die Verbindung vorzeitig geschlossen.");
  case QNetworkReply::HostNotFoundError:
    return QStringLiteral("Der Server wurde nicht gefunden.");
  case QNetworkReply::TimeoutError:
  case QNetworkReply::OperationCanceledError:
    // Qt reports an expired transfer timeout as a cancellation.
    return QStringLiteral("Die Anfrage wurde abgebrochen oder hat zu lange gedauert.");
  case QNetworkReply::SslHandshakeFailedError:
    return QStringLiteral("Eine sichere Verbindung zum Server ist nicht möglich.");
  case QNetworkReply::TemporaryNetworkFailureError:
  case QNetworkReply::NetworkSessionFailedError:
    return QStringLiteral("Die Netzwerkverbindung ist unterbrochen.");
  // All the proxy codes share one text, so a proxy that asks for a login reads the same as one
  // that can't be found.
  case QNetworkReply::ProxyConnectionRefusedError:
  case QNetworkReply::ProxyConnectionClosedError:
  case QNetworkReply::ProxyNotFoundError:
  case QNetworkReply::ProxyTimeoutError:
  case QNetworkReply::ProxyAuthenticationRequiredError:
    return QStringLiteral("Der Proxy-Server ist nicht erreichbar.");
  // NoError lands here too, so the text only fits a request that has failed.
  default:
    return QStringLiteral("Die Verbindung zum Server ist fehlgeschlagen.");
  }
}
