#pragma once
// The file dialogs that saving media asks (a save dialog and a folder
// dialog) and the image picker of the contact and group pages. The app's own are QtQuick.Dialogs
// (widgets/media); tests script one.

#include "core/base/providers.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class MediaDialogs {
public:
    virtual ~MediaDialogs() = default;
    // The chosen full path, or nothing when the user cancels. No type filter.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName) = 0;
    // The chosen folder, or nothing when the user cancels.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QString title) = 0;
    // One image file to open (a picture for a person or a group), or nothing
    // when the user cancels. Dialogs that offer no such choice cancel.
    virtual QCoro::Task<std::optional<QString>> openImage(QString title);
    // Several files to open, limited to the given extensions ("png", "gif"),
    // or an empty list when the user cancels. Dialogs that offer no such
    // choice cancel.
    virtual QCoro::Task<QStringList> openFiles(QString title, QStringList extensions);
    // One file to open, limited to the given extensions, or nothing when the
    // user cancels. Dialogs that offer no such choice cancel.
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions);
};

// Until the root puts the app's dialogs in place, every dialog is cancelled.
extern const Provider<MediaDialogs> mediaDialogsProvider;
