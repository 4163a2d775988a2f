#ifdef _WIN32
// The share layer of Windows: the shared files selected in an Explorer window
// (platform/win32/explorer_selection.h does the Win32 part), from where the
// user sends, mails or moves them.

#include "platform/share_layer.h"
#include "platform/win32/explorer_selection.h"

#include <QDir>

#include <vector>

namespace {

class ExplorerShareLayer final : public ShareLayer {
public:
    QCoro::Task<void> share(ShareRequest request) override {
        const QStringList missing = missingShareFiles(request);
        if (!missing.isEmpty())
            throw ShareLayerError(QStringLiteral("No such file: ") +
                                  missing.join(QStringLiteral(", ")));
        std::vector<std::wstring> paths;
        for (const QString& path : request.filePaths)
            paths.push_back(QDir::toNativeSeparators(QDir(path).absolutePath()).toStdWString());
        try {
            showFilesSelectedInExplorer(paths);
        } catch (const ExplorerSelectionError& e) {
            throw ShareLayerError(QString::fromStdString(e.what()));
        }
        co_return;
    }
};

}  // namespace

std::unique_ptr<ShareLayer> createPlatformShareLayer() {
    return std::make_unique<ExplorerShareLayer>();
}

#endif  // _WIN32
