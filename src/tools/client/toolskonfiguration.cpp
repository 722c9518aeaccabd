/*
 * Derives the server's base address from the configured API address and hands out the network
 * access for tools requests.
 */
#include "tools/client/toolskonfiguration.h"

#include "platform/apibase.h"
#include "platform/networkaccess.h"

std::optional<QUrl> ToolsKonfiguration::basisURL() {
  const QUrl url(platform::apiBaseUrl());
  // A relative text such as "api/v1" is a valid QUrl without a host, so validity alone would let
  // it through.
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QNetworkAccessManager &toolsURLSession() {
  return platform::toolsNetworkAccess();
}
