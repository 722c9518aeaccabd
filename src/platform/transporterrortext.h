#pragma once

#include <QNetworkReply>
#include <QString>

// A German description of a failed transfer, for the lines that name why a request failed.
QString transportErrorText(QNetworkReply::NetworkError error);
