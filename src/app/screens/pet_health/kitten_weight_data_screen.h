#pragma once
// A kitten's weigh-ins for this month and this year, one period a page: the
// last weight, the average and the number of weigh-ins, then the weigh-ins
// newest first. Without any weigh-in the screen only says so.

#include "models/kelvix_models.h"
#include "screens/pet_health/kelvix_data_page.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

class AppLocalizations;

// The weigh-ins whose date parses and has that year (and month) in its own
// calendar fields, in input order.
QList<KelvixWeightRecord> filterKelvixWeights(const QList<KelvixWeightRecord>& records, int year,
                                              std::optional<int> month = {});
// One point per weigh-in, oldest first by the date text: the grams, "3250 g"
// and the day label; a date that does not parse stands at "now".
QList<KelvixChartPoint> kittenWeightChartPoints(const QList<KelvixWeightRecord>& records,
                                                const AppLocalizations& l10n, const QDateTime& now,
                                                const QTimeZone& zone);
// One period page: last weight, average (whole grams, halves away from zero)
// and the number of weigh-ins, and the rows.
KelvixDataPage kittenWeightDataPage(const QString& label, const QList<KelvixChartPoint>& points,
                                    const AppLocalizations& l10n);

class KittenWeightDataScreenModel : public KelvixDataScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    // False when the kitten has no weigh-in at all: no selector, no pages.
    Q_PROPERTY(bool hasWeighIns READ hasWeighIns NOTIFY changed)

public:
    KittenWeightDataScreenModel(ProviderContainer& container, QString kittenId, QColor accent,
                                QObject* parent = nullptr);

    QVariantMap texts() const override;
    bool hasWeighIns() const;

protected:
    void rebuild() override;
};
