#pragma once
// The diagnostic screen: this device's figures, the link-scan switch, today's
// weather-provider calls, the entries into the device's own logs and, for
// administrators, the server's background jobs.

#include "core/base/providers.h"
#include "core/diagnostics/diagnostics_records.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class LocalizationsNotifier;

// How a source of weather calls is shown: "Nivora", the person's name, or
// the id (its first 6 characters and "…" when longer than 8).
QString weatherSourceLabel(const QString& source, const std::optional<QString>& displayName);
// The usage card's figures: {total, limit, caption, percent, ratio, color,
// sources: [{label, figures, ratio, color}]} with sources by count, highest first.
QVariantMap weatherUsageCard(const OwmUsage& usage, const LocalizationsNotifier& l10n,
                             const std::function<std::optional<QString>(const QString&)>& nameOf);

class DebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString issueLogTitle READ issueLogTitle NOTIFY textsChanged)
    Q_PROPERTY(QString issueLogSubtitle READ issueLogSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString offlineTitle READ offlineTitle NOTIFY textsChanged)
    Q_PROPERTY(QString offlineSubtitle READ offlineSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // [{label, value}] of this device, read again on every refresh.
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY deviceChanged)
    Q_PROPERTY(bool memoryUnavailable READ memoryUnavailable NOTIFY deviceChanged)
    Q_PROPERTY(bool linkScanDebug READ linkScanDebug NOTIFY linkScanDebugChanged)
    Q_PROPERTY(bool usageLoading READ usageLoading NOTIFY usageChanged)
    // Empty when the load gave nothing (the card is hidden).
    Q_PROPERTY(QVariantMap usage READ usage NOTIFY usageChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)

public:
    explicit DebugScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    QString issueLogTitle() const;
    QString issueLogSubtitle() const;
    QString offlineTitle() const;
    QString offlineSubtitle() const;
    QVariantMap texts() const;
    QVariantList deviceRows() const;
    bool memoryUnavailable() const;
    bool linkScanDebug() const;
    bool usageLoading() const { return m_usageLoading; }
    QVariantMap usage() const;
    bool isAdmin() const { return m_isAdmin; }

    Q_INVOKABLE void setLinkScanDebug(bool enabled);
    // Pull to refresh: the device figures are read again and the usage loads anew.
    Q_INVOKABLE void refresh();

signals:
    void textsChanged();
    void deviceChanged();
    void linkScanDebugChanged();
    void usageChanged();
    void isAdminChanged();
    // The refresh's load ended (the indicator stops).
    void refreshed();

private:
    void loadUsage();

    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    bool m_usageLoading = false;
    std::optional<OwmUsage> m_usage;
    bool m_isAdmin = false;
    int m_loadSerial = 0;
};
