// Opening a file on Linux: the desktop's default application for its type.

#include "platform/file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class DesktopFileOpener : public FileOpener {
public:
    QCoro::Task<FileOpenResult> openFile(QString path) override {
        const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        co_return started ? FileOpenResult::done : FileOpenResult::noApp;
    }
};

}  // namespace

std::unique_ptr<FileOpener> createPlatformFileOpener() {
    return std::make_unique<DesktopFileOpener>();
}
