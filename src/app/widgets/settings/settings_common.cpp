/*
 * Maps a settings key to a stable pastel colour through its hash.
 */
#include "widgets/settings/settings_common.h"

quint32 settingsKeyHash(const QString& key) {
    quint32 h = 0;
    for (const QChar unit : key) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFF;
    // An empty key hashes to 0, is returned as 1 and gets pastel 1.
    return h == 0 ? 1 : h;
}

int settingsPastelIndex(const QString& key) {
    return int(settingsKeyHash(key) % kSettingsPastels.size());
}

QColor settingsPastelColor(const QString& key) {
    return QColor::fromRgba(kSettingsPastels[settingsPastelIndex(key)]);
}
