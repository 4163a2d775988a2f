#include "platform/file_opener.h"

const Provider<FileOpener> fileOpenerProvider{
    [](ProviderContainer&) { return createPlatformFileOpener(); }};

QCoro::Task<FileOpenResult> RecordingFileOpener::openFile(QString path) {
    opened.append(path);
    co_return answer;
}
