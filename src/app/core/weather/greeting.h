#pragma once
// The home's greeting for the hour of the day.

#include "l10n/app_localizations.h"

// 5-11 morning, 12-17 afternoon, 18-21 evening, otherwise night.
QString timeOfDayGreeting(const AppLocalizations& l10n, int localHour);
