#pragma once
// When the server's background jobs last ran and how they ended, for
// administrators; anyone else sees a dash (the load still runs, unseen).

#include "core/base/providers.h"
#include "core/diagnostics/diagnostics_records.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

class LocalizationsNotifier;

// The shown sections: [{title, jobs: [{name, schedule, status, statusColor,
// lastRun, summary, detail, expandable, runs: [{color, line, summary}]}]}],
// crons, then schedulers, then the persona's writes; other categories are left out.
QVariantList backgroundJobSections(const QList<BackgroundJobCatalogItem>& jobs,
                                   const LocalizationsNotifier& l10n, const QTimeZone& zone);

class BackgroundJobsDebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    // "loading", "failed", "empty" or "data".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

public:
    explicit BackgroundJobsDebugScreenModel(ProviderContainer& container,
                                            QObject* parent = nullptr);

    QVariantMap texts() const;
    bool isAdmin() const { return m_isAdmin; }
    QString state() const { return m_state; }
    QVariantList sections() const;

    Q_INVOKABLE void refresh();

signals:
    void textsChanged();
    void isAdminChanged();
    void changed();
    void refreshed();

private:
    ProviderContainer& m_container;
    bool m_isAdmin = false;
    QString m_state = QStringLiteral("loading");
    QList<BackgroundJobCatalogItem> m_jobs;
    int m_serial = 0;
};
