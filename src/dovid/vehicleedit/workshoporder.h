#pragma once

#include "dovid/workshops/workshop.h"

#include <QList>

// Sorts by name, case-insensitively in the user's locale; workshops whose names compare equal
// keep their order (the order of the service's answer).
void sortWorkshopsByName(QList<Workshop> &workshops);
