/*
 * Exposes to QML the shared rule that turns an accent colour into a summary figure's colour.
 */
#include "widgets/pet_health/kelvix_health_style.h"

#include "core/pet_health/kelvix_health_data_common.h"

KelvixHealthStyle::KelvixHealthStyle(QObject* parent) : QObject(parent) {}

QColor KelvixHealthStyle::dataStatValueColor(const QColor& accent) const {
    return kelvixDataStatValueColor(accent);
}
