// The app's file dialogs: shown over the view, and what the user picks (or
// a cancel) comes back to the saving flow.
#include "widgets/media/quick_media_dialogs.h"
#include "await_task.h"
#include "view_fixture.h"

#include <QDir>
#include <QStandardPaths>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

class QuickMediaDialogsTest : public ViewTest {
protected:
    // Starts `task`, finds the open dialog and lets `act` answer it.
    template <class Act>
    std::optional<QString> answer(QCoro::Task<std::optional<QString>> task, const char* name,
                                  Act act) {
        settle(50);
        QObject* dialog = view->contentItem()->findChild<QObject*>(name);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return std::nullopt;
        EXPECT_TRUE(dialog->property("visible").toBool());
        act(dialog);
        return awaitTask(std::move(task));
    }
};

TEST_F(QuickMediaDialogsTest, ThePickedPathOrACancelReturns) {
    showText("import QtQuick\nItem { width: 800; height: 600 }");
    QuickMediaDialogs dialogs(view->contentItem());

    auto cancelled = answer(dialogs.saveFile("Save file", "cats.png"), "mediaSaveDialog",
                            [](QObject* d) { QMetaObject::invokeMethod(d, "reject"); });
    EXPECT_EQ(cancelled, std::nullopt);

    // Accepting as proposed: the proposed name in the Downloads folder.
    auto picked =
        answer(dialogs.saveFile("Save file", "cats.png"), "mediaSaveDialog", [](QObject* d) {
            EXPECT_EQ(d->property("title").toString(), "Save file");
            QMetaObject::invokeMethod(d, "accept");
        });
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty()) downloads = QDir::homePath();
    EXPECT_EQ(picked, QDir(downloads).filePath("cats.png"));

    auto folder =
        answer(dialogs.chooseFolder("Choose folder"), "mediaFolderDialog", [](QObject* d) {
            d->setProperty("selectedFolder", QUrl::fromLocalFile("/tmp/out"));
            QMetaObject::invokeMethod(d, "accept");
        });
    EXPECT_EQ(folder, QString("/tmp/out"));
}

}  // namespace
