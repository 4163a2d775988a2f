#pragma once
// The app's file dialogs for saving media: QtQuick.Dialogs shown over the
// main view, starting in the Downloads folder.

#include "services/media/media_dialogs.h"

#include <QPointer>
#include <QQuickItem>

class QuickMediaDialogs final : public MediaDialogs {
public:
    // `host` is the item the dialogs are shown in (the main view's content).
    explicit QuickMediaDialogs(QQuickItem* host);

    QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;
    QCoro::Task<std::optional<QString>> openImage(QString title) override;
    QCoro::Task<QStringList> openFiles(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override;

    static constexpr const char* kDialogUrl =
        "qrc:/qt/qml/Quillo/widgets/media/MediaFileDialog.qml";

private:
    // `mode`: "save", "folder", "openImage" or "openFiles"; the chosen local paths.
    QCoro::Task<QStringList> run(QString mode, QString title, QString proposedName,
                                 QStringList nameFilters = {});

    QPointer<QQuickItem> m_host;
};
