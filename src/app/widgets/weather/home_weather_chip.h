#pragma once
// What the home header's weather chip shows: the icon and colour of the
// current code, the rounded temperature, the feels-like line, the place and
// the condition, and the whole as one accessible name. Nothing (no room at
// all) while the weather is loading, failed or unavailable. A minute tick
// keeps day and night art in step with the clock without asking for
// weather. The chip only follows the weather service once the session has
// started it: showing the chip never starts it.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class WeatherDayNightTick;
struct HomeWeatherSnapshot;

class HomeWeatherChipModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.weatherChip")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString temperature READ temperature NOTIFY changed)
    Q_PROPERTY(QString feelsLike READ feelsLike NOTIFY changed)
    Q_PROPERTY(QString place READ place NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

public:
    explicit HomeWeatherChipModel(ProviderContainer& container, QObject* parent = nullptr);
    ~HomeWeatherChipModel() override;

    // Starts following the weather service (once it runs).
    void follow();

    bool shown() const;
    QString temperature() const;
    QString feelsLike() const;
    QString place() const;
    QString label() const;
    QString icon() const;
    QColor iconColor() const;
    QString accessibleName() const;

    // Opens the weather page.
    Q_INVOKABLE void open();

signals:
    void changed();

private:
    const HomeWeatherSnapshot* snapshot() const;
    QDateTime now() const;

    ProviderContainer& m_container;
    std::unique_ptr<WeatherDayNightTick> m_tick;
    bool m_following = false;
};
