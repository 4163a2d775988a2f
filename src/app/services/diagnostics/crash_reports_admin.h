#pragma once
// The server's crash reports for administrators: the list, loaded once and
// kept for the app's life, deletes, and which reports this device already
// filed as bug tickets (kept in the preferences, so it survives restarts).

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/crash_report.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

using CrashReportsState = AsyncValue<QList<CrashReportEntry>>;

class CrashReportsAdminNotifier : public StateNotifier<CrashReportsState> {
public:
    // Reads the filed ids, then loads the list. Without a container nothing
    // loads (a list set by hand).
    explicit CrashReportsAdminNotifier(ProviderContainer* container = nullptr);
    ~CrashReportsAdminNotifier() override;

    // Publishes a loading state, then the reloaded list or the error, which
    // is also raised.
    QCoro::Task<void> refresh();
    // Deletes one report on the server, then drops it and its filed mark; a
    // failure is raised and changes nothing.
    QCoro::Task<void> remove(QString id);
    void markFiled(const QString& id);
    bool isFiled(const QString& id) const { return m_filed.contains(id); }

    static constexpr int kListLimit = 300;
    static const QString kFiledPreference;

private:
    QCoro::Task<QList<CrashReportEntry>> load();
    QCoro::Task<void> firstLoad();
    void persistFiled();

    ProviderContainer* m_container;
    // In filing order, so the stored list keeps it.
    QStringList m_filedOrder;
    QSet<QString> m_filed;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<CrashReportsAdminNotifier> crashReportsAdminProvider;
