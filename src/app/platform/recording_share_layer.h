#pragma once
// A share layer that only records what it was asked to share, in order, for
// tests; it can be made to fail. Like the real layers it refuses files that
// do not exist.

#include "platform/share_layer.h"

class RecordingShareLayer final : public ShareLayer {
    Q_OBJECT
public:
    using ShareLayer::ShareLayer;

    QCoro::Task<void> share(ShareRequest request) override;

    // Scripted behaviour: a non-empty text makes every share throw it.
    QString failWith;

    // What was shared.
    QList<ShareRequest> shared;

signals:
    void sharedChanged();
};
