/*
 * Publishes storage measurements as state, starting one in the constructor and another on each
 * refresh(). Both take a new m_generation before measuring and compare it afterwards, so a result
 * overtaken by a later call is dropped. The shared m_alive flag, copied into each coroutine, tells
 * a resumed measurement whether the notifier still exists.
 */
#include "services/storage/storage_breakdown_notifier.h"

#include "core/base/async.h"

StorageBreakdownNotifier::StorageBreakdownNotifier(Measure measure)
    : m_measure(measure ? std::move(measure) : Measure(&StorageService::measure)) {
    fireAndForget(build(), QStringLiteral("StorageBreakdownNotifier build"));
}

StorageBreakdownNotifier::~StorageBreakdownNotifier() {
    *m_alive = false;
}

QCoro::Task<void> StorageBreakdownNotifier::build() {
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = ++m_generation;
    QString error;
    std::optional<StorageBreakdown> result;
    try {
        auto measured = m_measure();
        result = co_await std::move(measured);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The order matters: after destruction only the copied flag may be read, so it is tested
    // before the member m_generation.
    if (!*alive || generation != m_generation) co_return;
    if (result)
        setState(StorageBreakdownState::data(*result));
    else
        setState(StorageBreakdownState::failure(error));
}

QCoro::Task<void> StorageBreakdownNotifier::refresh() {
    const std::shared_ptr<bool> alive = m_alive;
    const int generation = ++m_generation;
    setState(StorageBreakdownState::loading());
    auto measured = m_measure();
    StorageBreakdown result = co_await std::move(measured);
    if (!*alive || generation != m_generation) co_return;
    setState(StorageBreakdownState::data(std::move(result)));
}

const Provider<StorageBreakdownNotifier> storageBreakdownProvider{
    [](ProviderContainer&) { return std::make_unique<StorageBreakdownNotifier>(); }};
