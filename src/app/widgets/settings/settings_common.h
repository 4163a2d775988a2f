#pragma once
// The shared pieces of every settings page that are not drawing: the pastel
// colour a row's icon tile gets from its key, and the upper-casing of section
// captions. QML reaches them through the SettingsStyle singleton.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include <array>

inline constexpr std::array<QRgb, 5> kSettingsPastels = {0xFFEDE9FF, 0xFFE6F7F2, 0xFFFDEAF2,
                                                         0xFFFFF3E0, 0xFFE8F2FE};

// A 30-bit string hash over the UTF-16 code units; never 0. The same key
// gives the same value on every run and platform.
quint32 settingsKeyHash(const QString& key);
// Index into kSettingsPastels.
int settingsPastelIndex(const QString& key);
QColor settingsPastelColor(const QString& key);

class SettingsStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor defaultIconColor READ defaultIconColor CONSTANT)

public:
    using QObject::QObject;
    QColor defaultIconColor() const { return QColor(0xFF5B4B9E); }
    Q_INVOKABLE QColor pastelFor(const QString& key) const { return settingsPastelColor(key); }
    // Letter by letter, accented letters included.
    Q_INVOKABLE QString caption(const QString& text) const { return text.toUpper(); }
};
