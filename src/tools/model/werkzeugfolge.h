#pragma once

#include "tools/model/werkzeug.h"

#include <QList>

// Puts tools in the order a German reader looks for them by name: numbers by their value, case
// ignored; tools of equal name keep their order.
void nachNamenSortieren(QList<Werkzeug> &werkzeuge);
