#pragma once
// The short condition label, icon and colour of a weather code, as the chip
// and the weather card show them. They work on raw code ranges and can
// disagree with weatherConditionFromCode (56 is "Drizzly" here, `unknown`
// there). Day means weatherIsDaylight(code) at `at`.

#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QRgb>
#include <QString>

enum class WeatherIcon { sun, moon, cloud, fog, grain, drop, snowflake, thunderstorm, plainCloud };

// The icon's name as the QML icon set calls it.
QString weatherIconName(WeatherIcon icon);

QString homeWeatherLabel(const AppLocalizations& l10n, int code, const QDateTime& at);
WeatherIcon homeWeatherIcon(int code, const QDateTime& at);
QRgb homeWeatherIconColor(int code, const QDateTime& at);  // 32-bit ARGB
