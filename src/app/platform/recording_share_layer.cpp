/*
 * Records a request only after the scripted failure and the check for missing files have passed,
 * so a refused one leaves no entry and emits no signal.
 */
#include "platform/recording_share_layer.h"

QCoro::Task<void> RecordingShareLayer::share(ShareRequest request) {
    if (!failWith.isEmpty()) throw ShareLayerError(failWith);
    const QStringList missing = missingShareFiles(request);
    if (!missing.isEmpty())
        throw ShareLayerError(QStringLiteral("No such file: ") +
                              missing.join(QStringLiteral(", ")));
    shared.append(std::move(request));
    emit sharedChanged();
    co_return;
}
