#pragma once
// Every setting of the cats' tracking and their home card in one page: the
// home card, chat panel and in-chat alert switches, tracking on or off, zone
// alerts, the map's position options, the alert snooze, and the ways to the
// map, the zone editors and (for the founder) the viewer list. The server's
// switches show the server's value: a refused change falls back on reload.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class AppLocalizations;

// "Not snoozed", or "Until 2025-01-31 18:05:00.000" in local time.
QString kittenSnoozeSubtitle(const AppLocalizations& l10n, const std::optional<QDateTime>& until);

class SettingsKittenScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // Tracking switched on at the server and open to this user.
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY changed)
    Q_PROPERTY(bool isFounder READ isFounder NOTIFY changed)
    Q_PROPERTY(bool healthRecords READ healthRecords NOTIFY changed)
    Q_PROPERTY(bool homeCard READ homeCard NOTIFY changed)
    Q_PROPERTY(bool dangerPanel READ dangerPanel NOTIFY changed)
    Q_PROPERTY(bool inChatAlert READ inChatAlert NOTIFY changed)
    Q_PROPERTY(bool tracking READ tracking NOTIFY changed)
    Q_PROPERTY(bool zoneAlerts READ zoneAlerts NOTIFY changed)
    Q_PROPERTY(bool alertsLiveOnly READ alertsLiveOnly NOTIFY changed)
    Q_PROPERTY(bool rawGps READ rawGps NOTIFY changed)
    // Index into snapChoices.
    Q_PROPERTY(int snapMode READ snapMode NOTIFY changed)
    Q_PROPERTY(QStringList snapChoices READ snapChoices NOTIFY textsChanged)
    Q_PROPERTY(QString snoozeSubtitle READ snoozeSubtitle NOTIFY changed)
    // {"value", "label"}: 5, 10, 30, 60 minutes and "today".
    Q_PROPERTY(QVariantList snoozeChoices READ snoozeChoices NOTIFY textsChanged)
    Q_PROPERTY(bool updatingZones READ updatingZones NOTIFY changed)
    // The founder's persona setting: the weekly health reports' model.
    Q_PROPERTY(bool summaryPro READ summaryPro NOTIFY changed)
    Q_PROPERTY(bool summaryLoaded READ summaryLoaded NOTIFY changed)
    Q_PROPERTY(QString summarySubtitle READ summarySubtitle NOTIFY changed)

public:
    explicit SettingsKittenScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    bool hasAccess() const;
    bool isFounder() const;
    bool healthRecords() const;
    bool homeCard() const;
    bool dangerPanel() const;
    bool inChatAlert() const;
    bool tracking() const;
    bool zoneAlerts() const;
    bool alertsLiveOnly() const;
    bool rawGps() const;
    int snapMode() const;
    QStringList snapChoices() const;
    QString snoozeSubtitle() const;
    QVariantList snoozeChoices() const;
    bool updatingZones() const { return m_updatingZones; }
    bool summaryPro() const;
    bool summaryLoaded() const;
    QString summarySubtitle() const;

    Q_INVOKABLE void setHomeCard(bool on);
    Q_INVOKABLE void setDangerPanel(bool on);
    Q_INVOKABLE void setInChatAlert(bool on);
    Q_INVOKABLE void setTracking(bool on);
    Q_INVOKABLE void setZoneAlerts(bool on);
    Q_INVOKABLE void setAlertsLiveOnly(bool on);
    Q_INVOKABLE void setRawGps(bool on);
    Q_INVOKABLE void setSnapMode(int index);
    // "5", "10", "30", "60" or "today".
    Q_INVOKABLE void snooze(const QString& choice);
    Q_INVOKABLE void updateZones();
    Q_INVOKABLE void setSummaryPro(bool pro);
    // The page's first frame is out: the founder's persona setting loads
    // (once per run).
    Q_INVOKABLE void shown();

signals:
    void textsChanged();
    void changed();

private:
    void patch(const char* key, const QJsonValue& value);

    ProviderContainer& m_container;
    bool m_updatingZones = false;
};
