#pragma once

#include "designkit/dashboarddaten.h"
#include "tools/client/toolsapi.h"
#include "tools/model/kontodaten.h"
#include "tools/common/toolsbereich.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <optional>

class QWidget;

// Turns the service's raw dashboard answer into what the dashboard shows: every title, unit,
// detail, hint level, warning and activity text is decided here.
DashboardDaten dashboardDatenBauen(const ToolsDashboardAntwort &antwort, bool privat);

// Fetches "tools/v1/dashboard" and builds the display model; fetch errors pass unchanged.
QCoro::Task<ToolsAPI::Ergebnis<DashboardDaten>> dashboardDatenLaden(ToolsAPI api, bool privat);

// Key-figure title → the section its tile opens.
const QHash<QString, ToolsBereich> &kennzahlBereiche();

// Posts the section-open notification for a tile, when its title is in the table, in the
// window of `sender`: only that window's Tools window opens the section.
void kennzahlOeffnen(const DashboardDaten::Kennzahl &kennzahl, const QWidget *sender);
// Posts the section-open notification with the section's raw value in `sender`'s window.
void toolsBereichOeffnen(ToolsBereich bereich, const QWidget *sender);

// The texts of one activity entry.
QString aktivitaetTitel(const ToolsDashboardAntwort::Aktivitaet &aktivitaet);
QString aktivitaetSymbol(const ToolsDashboardAntwort::Aktivitaet &aktivitaet);
std::optional<QString> aktivitaetDetail(const ToolsDashboardAntwort::Aktivitaet &aktivitaet);
QString aktivitaetZeile(const ToolsDashboardAntwort::Aktivitaet &aktivitaet);
