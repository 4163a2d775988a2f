#pragma once
// Hands a local file to the application the system opens its kind with.
// Linux asks the desktop (QDesktopServices, which goes through the portal or
// xdg-open); a machine without either answers `noApp`. The recording opener
// stands in for it in tests and keeps every path it was given.

#include "core/base/providers.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

enum class FileOpenResult { done, noApp };

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Never throws: anything but a started application is `noApp`.
    virtual QCoro::Task<FileOpenResult> openFile(QString path) = 0;
};

std::unique_ptr<FileOpener> createPlatformFileOpener();
extern const Provider<FileOpener> fileOpenerProvider;

class RecordingFileOpener : public FileOpener {
public:
    QCoro::Task<FileOpenResult> openFile(QString path) override;
    FileOpenResult answer = FileOpenResult::done;
    QStringList opened;
};
