#pragma once
// A kitten's daily distances for this month and this year, one period a
// page: the period's figures (with today's distance when the kitten walked
// today) and its days, newest first. Today's collar walk of the matching
// tracker pet joins this month's page. Follows the kitten's record, the walk
// and the language; the periods are worked out again from the clock at each
// change.

#include "models/kelvix_models.h"
#include "screens/pet_health/kelvix_data_page.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

class AppLocalizations;

// One period page: the period's points with the walk merged in when it has
// one, its figures and today's value.
KelvixDataPage kittenActivityDataPage(const QString& label,
                                      const QList<KelvixDailyActivity>& activities,
                                      std::optional<double> todayWalkKm,
                                      const AppLocalizations& l10n, const QDateTime& now,
                                      const QTimeZone& zone);

class KittenDailyActivityScreenModel : public KelvixDataScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")

public:
    KittenDailyActivityScreenModel(ProviderContainer& container, QString kittenId, QColor accent,
                                   int initialPage, QObject* parent = nullptr);

    QVariantMap texts() const override;
    // Today's collar walk in kilometres, none without a matching pet or a walk.
    std::optional<double> todayWalkKm() const;

protected:
    void rebuild() override;
};
