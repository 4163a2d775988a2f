#pragma once

#if !defined(_WIN32)

#include "platform/share_layer.h"

#include <QDBusConnection>
#include <QUrl>

#include <functional>

// Linux desktops have no share sheet that every one of them offers: the
// shared files are shown selected in the file manager over the session bus
// (org.freedesktop.FileManager1.ShowItems: Nautilus, Dolphin, Nemo, Thunar,
// Caja...), from where the user drags, mails or sends them. Without a bus or
// a file manager that answers, the folder of the first file is opened with
// the desktop's default handler instead.
class FileManagerShareLayer final : public ShareLayer {
    Q_OBJECT
public:
    // Opens a folder; false when the desktop has no handler for it.
    using FolderOpener = std::function<bool(const QUrl&)>;

    explicit FileManagerShareLayer(QDBusConnection bus, FolderOpener openFolder = {},
                                   QObject* parent = nullptr);

    QCoro::Task<void> share(ShareRequest request) override;

private:
    QDBusConnection m_bus;
    FolderOpener m_openFolder;
};

#endif
