#pragma once
// The latest storage measurement for the storage settings screen. Measured
// when first read and kept for the rest of the process: reopening the screen
// shows it again until Rescan or a clean-up measures anew.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "services/storage/storage_service.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

using StorageBreakdownState = AsyncValue<StorageBreakdown>;

class StorageBreakdownNotifier : public StateNotifier<StorageBreakdownState> {
    Q_OBJECT
public:
    using Measure = std::function<QCoro::Task<StorageBreakdown>()>;

    // Starts measuring at once; a failure of this first measurement is the
    // error state. Without `measure`, StorageService::measure.
    explicit StorageBreakdownNotifier(Measure measure = {});
    ~StorageBreakdownNotifier() override;

    // Loading, then the new breakdown. A failing measurement leaves the state
    // loading and throws; of overlapping refreshes only the latest publishes.
    QCoro::Task<void> refresh();

private:
    QCoro::Task<void> build();

    Measure m_measure;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<StorageBreakdownNotifier> storageBreakdownProvider;
