#pragma once
// The weather page's model: which view shows (loading, the location error
// or the data), the page's one "animations allowed" flag, the entrance fade,
// and every text and figure the cards show, made from the one home weather
// state. The data view waits for the push transition to end, then fades in
// once per arrival of data; covering the page or leaving the app stops all
// of its motion, and coming back continues it without replaying the fade.
// The page reads the weather and never writes it: Retry and the pull ask
// the weather service for a manual refresh.

#include "core/base/providers.h"
#include "core/weather/weather_ui_adapter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

class WeatherDayNightTick;
struct HomeWeatherState;

class WeatherScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool animationsAllowed READ animationsAllowed NOTIFY animationsAllowedChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The cards' entrance runs (from its start when this turns true).
    Q_PROPERTY(bool fadeStarted READ fadeStarted NOTIFY fadeChanged)

    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY textsChanged)
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)
    Q_PROPERTY(QString nextHourTitle READ nextHourTitle NOTIFY textsChanged)
    Q_PROPERTY(QString laterTodayTitle READ laterTodayTitle NOTIFY textsChanged)
    Q_PROPERTY(QString forecastTitle READ forecastTitle NOTIFY textsChanged)

    Q_PROPERTY(double temperatureF READ temperatureF NOTIFY weatherChanged)
    Q_PROPERTY(int condition READ condition NOTIFY weatherChanged)
    Q_PROPERTY(int effectCondition READ effectCondition NOTIFY weatherChanged)
    Q_PROPERTY(bool isDay READ isDay NOTIFY weatherChanged)
    Q_PROPERTY(double intensity READ intensity NOTIFY weatherChanged)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY weatherChanged)
    Q_PROPERTY(QString place READ place NOTIFY weatherChanged)
    Q_PROPERTY(QString conditionLabel READ conditionLabel NOTIFY weatherChanged)
    Q_PROPERTY(QString feelsLine READ feelsLine NOTIFY weatherChanged)
    Q_PROPERTY(QVariantList stats READ stats NOTIFY weatherChanged)
    Q_PROPERTY(QVariantList quarterSlots READ quarterSlots NOTIFY weatherChanged)
    Q_PROPERTY(QVariantList chartPoints READ chartPoints NOTIFY weatherChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY weatherChanged)

public:
    // `routeId` 0: the route pushed next is the page's own (the navigator
    // makes the model before it pushes the route).
    explicit WeatherScreenModel(ProviderContainer& container, int routeId = 0,
                                QObject* parent = nullptr);
    ~WeatherScreenModel() override;

    QString view() const { return m_view; }
    bool animationsAllowed() const { return m_routeVisible && m_foreground; }
    bool refreshing() const { return m_refreshing; }
    bool fadeStarted() const { return m_fadeStarted; }

    QString title() const;
    QString errorMessage() const;
    QString retryText() const;
    QString nextHourTitle() const;
    QString laterTodayTitle() const;
    QString forecastTitle() const;

    double temperatureF() const { return m_current.temperatureF; }
    int condition() const { return int(m_current.condition()); }
    int effectCondition() const { return int(weatherConditionFromCode(m_current.weatherCode)); }
    bool isDay() const { return m_current.isDay; }
    double intensity() const { return weatherEffectIntensity(m_current); }
    QString countryCode() const { return m_countryCode; }
    QString place() const { return m_place; }
    QString conditionLabel() const { return m_conditionLabel; }
    QString feelsLine() const { return m_feelsLine; }
    QVariantList stats() const { return m_stats; }
    QVariantList quarterSlots() const { return m_quarterSlots; }
    QVariantList chartPoints() const { return m_chartPoints; }
    QVariantList days() const { return m_days; }

    // The push transition is over: the data view may show.
    Q_INVOKABLE void markEntered();
    // Retry and the pull: a manual refresh; `refreshed` when it ends.
    Q_INVOKABLE void refresh();
    // A temperature as the card writes it ("72°F"), for its count-up.
    Q_INVOKABLE QString degreesF(double value) const;

signals:
    void viewChanged();
    void animationsAllowedChanged();
    void refreshingChanged();
    void textsChanged();
    void weatherChanged();
    // The cards' entrance runs from the start / is set back to hidden.
    void fadeStart();
    void fadeReset();
    void fadeChanged();
    void refreshed();

private:
    void rebuild();
    void derive(const HomeWeatherState& state);
    void setView(const QString& view);
    void syncFade(bool start);
    void setRouteVisible(bool visible);
    void setForeground(bool foreground);
    QDateTime now() const;

    ProviderContainer& m_container;
    int m_routeId;
    std::unique_ptr<WeatherDayNightTick> m_tick;
    QString m_view = QStringLiteral("loading");
    bool m_entered = false;
    bool m_fadeStarted = false;
    bool m_routeVisible = true;
    bool m_foreground = true;
    bool m_refreshing = false;
    bool m_quarterChecked = false;

    CurrentWeather m_current;
    QString m_countryCode = QStringLiteral("XX");
    QString m_place;
    QString m_conditionLabel;
    QString m_feelsLine;
    QVariantList m_stats;
    QVariantList m_quarterSlots;
    QVariantList m_chartPoints;
    QVariantList m_days;
};
