/*
 * Provides the platform's share layer and the check for missing files, in which a folder counts as
 * missing too.
 */
#include "platform/share_layer.h"

#include <QFileInfo>

const Provider<ShareLayer> shareLayerProvider{
    [](ProviderContainer&) { return createPlatformShareLayer(); }};

QStringList missingShareFiles(const ShareRequest& request) {
    QStringList missing;
    for (const QString& path : request.filePaths)
        if (!QFileInfo(path).isFile()) missing << path;
    return missing;
}
