#pragma once

#include <QString>

class QWidget;

// A progress indicator above `text`, centred in an area at least `hoehe` high: what a page or
// card shows while its first load runs. Without a text it is named "Wird geladen …".
QWidget *ladeHinweis(const QString &text, int hoehe);
