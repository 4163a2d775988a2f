/*
 * Keeps the administrators' crash report list as published state and, beside it, the ids already
 * filed on this device. The list comes from the server through load, which firstLoad and refresh
 * wrap with their own error handling; the filed ids come from the preferences and are written back
 * when they change. A coroutine here can outlive the notifier, so those that publish copy m_alive
 * before waiting and test it before touching members again.
 */
#include "services/diagnostics/crash_reports_admin.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"

#include <QUrlQuery>

const QString CrashReportsAdminNotifier::kFiledPreference =
    QStringLiteral("admin_crash_report_filed_v1");

CrashReportsAdminNotifier::CrashReportsAdminNotifier(ProviderContainer* container)
    : m_container(container) {
    m_filedOrder = Prefs::instance().stringList(kFiledPreference).value_or(QStringList{});
    // The set answers isFiled while the list holds the order; both must change together.
    m_filed = QSet<QString>(m_filedOrder.begin(), m_filedOrder.end());
    if (m_container) fireAndForget(firstLoad(), QStringLiteral("crash reports load"));
}

// Waiting coroutines hold their own reference to the flag, so they can still read it after the
// notifier is destroyed.
CrashReportsAdminNotifier::~CrashReportsAdminNotifier() {
    *m_alive = false;
}

QCoro::Task<QList<CrashReportEntry>> CrashReportsAdminNotifier::load() {
    // Everything taken from the members is read before the wait; after it only locals are used,
    // because the notifier may be gone by then.
    ApiClient* api = &m_container->read(apiProvider);
    const QDateTime now = m_container->read(clockProvider).clock().now();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(kListLimit));
    auto request = api->get(QStringLiteral("/api/crash-reports"), query);
    const ApiResponse response = co_await std::move(request);
    QList<CrashReportEntry> reports = crashReportsFromListBody(response.data, now);
    co_return reports;
}

QCoro::Task<void> CrashReportsAdminNotifier::firstLoad() {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto loading = load();
        QList<CrashReportEntry> reports = co_await std::move(loading);
        if (!*alive) co_return;
        setState(CrashReportsState::data(std::move(reports)));
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        // The constructor starts this load without awaiting it, so its error ends in the state
        // instead of being raised.
        setState(CrashReportsState::failure(apiErrorMessage(e)));
    }
}

QCoro::Task<void> CrashReportsAdminNotifier::refresh() {
    if (!m_container) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    setState(CrashReportsState::loading());
    std::exception_ptr failure;
    try {
        auto loading = load();
        QList<CrashReportEntry> reports = co_await std::move(loading);
        if (!*alive) co_return;
        setState(CrashReportsState::data(std::move(reports)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Only publishing the error depends on the flag; it is raised even when the notifier is gone.
    if (*alive) setState(CrashReportsState::failure(apiErrorMessage(failure)));
    std::rethrow_exception(failure);
}

// The id is taken by value so the coroutine still has it after the wait.
QCoro::Task<void> CrashReportsAdminNotifier::remove(QString id) {
    const std::shared_ptr<bool> alive = m_alive;
    ApiClient* api = &m_container->read(apiProvider);
    // The id is the server's and may hold ":" or "/": one segment, always.
    auto deleting = api->del(QStringLiteral("/api/crash-reports/") + ApiClient::pathSegment(id));
    co_await std::move(deleting);
    if (!*alive) co_return;
    QList<CrashReportEntry> held = state().value.value_or(QList<CrashReportEntry>{});
    held.removeIf([&](const CrashReportEntry& r) { return r.id == id; });
    setState(CrashReportsState::data(std::move(held)));
    if (m_filed.remove(id)) {
        // removeAll also clears repeats that a stored list may carry.
        m_filedOrder.removeAll(id);
        persistFiled();
    }
}

void CrashReportsAdminNotifier::markFiled(const QString& id) {
    if (!m_filed.contains(id)) {
        m_filed.insert(id);
        m_filedOrder << id;
    }
    persistFiled();
    // The list is the same; publishing it again lets the cards read the mark.
    if (state().hasValue()) setState(state());
}

void CrashReportsAdminNotifier::persistFiled() {
    Prefs& prefs = Prefs::instance();
    prefs.setStringList(kFiledPreference, m_filedOrder);
    prefs.sync();
}

const Provider<CrashReportsAdminNotifier> crashReportsAdminProvider{
    [](ProviderContainer& c) { return std::make_unique<CrashReportsAdminNotifier>(&c); }};
