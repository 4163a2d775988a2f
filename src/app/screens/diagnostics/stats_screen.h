#pragma once
// The "Server" screen: the server's live status and the persona's token use,
// each polled every 2 s while the screen is shown (the home's Server tab
// polls only while it is the current tab). Cards, figures and colours are
// made here; the page only lays them out.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class LocalizationsNotifier;
class StatusPoller;

// 999 -> "999", 1500 -> "1.5k", 999999 -> "1000.0k", 1000000 -> "1.00M".
QString statsCompact(double n);
// The six status cards and the four usage cards: [{title, value, subtitle, color, icon}].
QVariantList statusCards(const QJsonObject& status, const LocalizationsNotifier& l10n);
QVariantList usageCards(const QJsonObject& stats, const LocalizationsNotifier& l10n);
// One bar per day of "last7Days": [{label, height}], height in px (4 to 84).
QVariantList burnBars(const QJsonObject& stats);

class StatsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator or the home")
    Q_PROPERTY(bool embedded READ embedded CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // Polls while true; a page is active from the start, the home's tab
    // while it is the current tab.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // "loading", "offline", "failed" or "data".
    Q_PROPERTY(QString statusState READ statusState NOTIFY statusChanged)
    Q_PROPERTY(QVariantList statusCards READ statusCardList NOTIFY statusChanged)
    Q_PROPERTY(QString usageState READ usageState NOTIFY usageChanged)
    Q_PROPERTY(QVariantList usageCards READ usageCardList NOTIFY usageChanged)
    Q_PROPERTY(QVariantList burnBars READ burnBarList NOTIFY burnChanged)

public:
    StatsScreenModel(ProviderContainer& container, bool embedded, QObject* parent = nullptr);
    ~StatsScreenModel() override;

    bool embedded() const { return m_embedded; }
    QVariantMap texts() const;
    bool active() const { return m_active; }
    void setActive(bool active);
    QString statusState() const;
    QVariantList statusCardList() const { return m_statusCards; }
    QString usageState() const;
    QVariantList usageCardList() const { return m_usageCards; }
    QVariantList burnBarList() const { return m_burnBars; }

    // Pull to refresh: both halves start again with a new fetch.
    Q_INVOKABLE void refresh();

signals:
    void textsChanged();
    void activeChanged();
    void statusChanged();
    void usageChanged();
    void burnChanged();

private:
    QString stateOf(const StatusPoller& poller) const;
    void updateStatus();
    void updateUsage();

    ProviderContainer& m_container;
    bool m_embedded = false;
    bool m_active = false;
    StatusPoller* m_status = nullptr;
    StatusPoller* m_usage = nullptr;
    QVariantList m_statusCards;
    QVariantList m_usageCards;
    QVariantList m_burnBars;
};
