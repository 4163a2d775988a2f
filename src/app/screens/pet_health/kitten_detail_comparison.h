#pragma once
// The weight-versus-activity section of a kitten's health detail: one page
// per window (the past two and the past five months), each with its chart's
// series or the empty text, and today's collar walk that the section and
// the activity pages take from the tracker pet of the kitten's name.

#include "core/base/providers.h"
#include "models/kelvix_models.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Kilometres the collar pet of that name walked today; none without such a
// pet or when it has not walked (0 m hands on nothing).
std::optional<double> kittenDetailTodayWalkKm(ProviderContainer& container, const QString& name,
                                              const QDateTime& now, const QTimeZone& zone);

// Per window: "label", "months", "hasChart", "series" (a
// WeightActivityComparisonSeries), "emptyText".
QVariantList kittenDetailComparisonPages(ProviderContainer& container, const KelvixKitten& kitten,
                                         const QDateTime& now, const QTimeZone& zone);

// The chart's fixed texts: "weightAxis", "distanceAxis", "weightLegend",
// "activityLegend", "ageFormat".
QVariantMap kittenDetailComparisonTexts(ProviderContainer& container);
