/*
 * Signs a client in against the dev server, loads the showcase conversation into a list model and
 * offers helpers that show it in a real window, find items by objectName, scroll, read menus and
 * take pictures. SetUp() creates client, cache and model in that order, because the later ones use
 * the client. The window is not part of it: a test calls showGallery() itself before using a
 * helper that reads `view`. TearDown() removes the window first and then fails the test if QML
 * warned about something.
 */
#pragma once
// A signed-in member (Anna) with the showcase conversation of the dev server
// in a ListView of bubbles, in a window: the real chat controller, list
// model, media cache and image provider.

#include "chat_client_fixture.h"
#include "core/media/media_cache.h"
#include "core/shell/localizations.h"
#include "screens/chat/chat_message_list_model.h"
#include "view_fixture.h"
#include "widgets/media/media_image_provider.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// Walks the visual tree depth first and returns the first match, hidden items included, so with
// duplicate names the earliest one wins. A null start gives null, which lets lookups be chained.
inline QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

class BubbleViewTest : public DevServerTest {
protected:
    static constexpr const char* kConversation = "c-showcase";

    void SetUp() override {
        DevServerTest::SetUp();
        // Created before any QML is loaded, so warnings from loading are caught as well.
        catcher = std::make_unique<QmlWarningCatcher>();
        // Stamped against the client's virtual clock, so the times read as
        // in a live chat ("26m" ... "1m").
        QJsonObject body = showcaseBody();
        if (!body.contains("now")) body["now"] = FakeClock().now().toString(Qt::ISODateWithMs);
        // The conversation is seeded before the client signs in, so it is already there when the
        // model loads.
        server().control("message-showcase", body);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        ASSERT_TRUE(client->signIn(QString::fromLatin1(demo::kAdminEmail)));
        MediaCache::Options options;
        options.supportDir = dir.filePath("cache");
        cache = std::make_unique<MediaCache>(options);
        cache->setApiClient(&client->api());
        model = std::make_unique<ChatMessageListModel>(client->container,
                                                       QString::fromLatin1(kConversation));
        ASSERT_TRUE(waitFor([&] { return model->rowCount() >= minimumRows(); }));
    }

    void TearDown() override {
        // The window goes before the model and the cache because its items and image provider use
        // them. Events are processed next, so that late warnings arrive before the check below.
        view.reset();
        QCoreApplication::processEvents();
        model.reset();
        EXPECT_TRUE(catcher->warnings().isEmpty()) << catcher->warnings().join('\n').toStdString();
        catcher.reset();
    }

    // Override to change how the conversation is seeded; SetUp() adds "now" only if the returned
    // object lacks it.
    virtual QJsonObject showcaseBody() const { return {}; }
    // The number of rows SetUp() waits for. An override of showcaseBody() that yields fewer
    // messages needs a lower number here, or the wait fails.
    virtual int minimumRows() const { return 35; }

    void showGallery(const QSize& size, bool animateNew = false) {
        view = std::make_unique<QQuickView>();
        // Import path, image provider and initial properties all have to be in place before
        // setSource(), which loads the QML and creates the rows.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &client->api();
        // The engine takes ownership of the provider, so it is not deleted here. The provider
        // keeps a reference to the cache, which must outlive the window.
        view->engine()->addImageProvider(QLatin1String(MediaImageProvider::kId),
                                         new MediaImageProvider(*cache, [api] { return api; }));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setInitialProperties(
            {{"model", QVariant::fromValue(model.get())}, {"animateNew", animateNew}});
        view->setSource(
            QUrl(QStringLiteral("qrc:/qt/qml/Quillo/widgets/bubble/BubbleGallery.qml")));
        ASSERT_EQ(view->status(), QQuickView::Ready);
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        gallery = view->rootObject();
    }

    QQuickItem* list() const { return findItem(view->contentItem(), QStringLiteral("bubbleList")); }

    // Null while the list has not created the row, which is normal for rows far outside the
    // window; call scrollTo() first.
    QQuickItem* rowItem(const QString& messageId) const {
        return findItem(view->contentItem(), QStringLiteral("row_") + messageId);
    }

    // Brings the row of `messageId` fully into the window. The list places
    // rows it has not made yet by an estimate of their heights, so after the
    // jump it walks, at most 400 px a step, until the row is there.
    void scrollTo(const QString& messageId) {
        // An unknown id leaves the list where it is, without a failure, so a test should still
        // check that rowItem() finds the row.
        int index = -1;
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rows()[i].id == messageId) index = i;
        if (index < 0) return;
        QQuickItem* listView = list();
        QMetaObject::invokeMethod(listView, "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 2 /* ListView.Center */));
        const qreal height = listView->height();
        // At most 60 steps of up to 400 px each, then it gives up silently. A row taller than the
        // window can never pass the test for lying fully inside, so it uses up every step.
        for (int step = 0; step < 60; ++step) {
            QCoreApplication::processEvents();
            qreal delta = 0;
            if (QQuickItem* row = rowItem(messageId)) {
                const QRectF rect = row->mapRectToItem(listView, row->boundingRect());
                if (rect.top() >= -0.5 && rect.bottom() <= height + 0.5) return;
                // The distance that would centre the row, limited to one step. With a window 600
                // high and the row's centre at 900 it is 900 - 300 = 600, cut to 400.
                delta = std::clamp(rect.center().y() - height / 2, -400.0, 400.0);
            } else {
                // Stays -1 when no row lies at the middle of the window; the walk then goes
                // upwards.
                int middle = -1;
                QMetaObject::invokeMethod(
                    listView, "indexAt", Q_RETURN_ARG(int, middle),
                    Q_ARG(qreal, listView->width() / 2),
                    Q_ARG(qreal, listView->property("contentY").toReal() + height / 2));
                // Newest at the bottom: an older row (higher index) is above.
                delta = middle >= 0 && index < middle ? 400 : -400;
            }
            // The origin of a ListView can move away from 0 as it revises its estimates, so both
            // limits are read afresh on each step.
            const qreal top = listView->property("originY").toReal();
            const qreal bottom = top + listView->property("contentHeight").toReal() - height;
            const qreal y = listView->property("contentY").toReal() + delta;
            // The inner max matters when the content is shorter than the window: with top 0,
            // content 300 and height 600, bottom is -300, and std::clamp is undefined if its upper
            // limit is below its lower one.
            listView->setProperty("contentY", std::clamp(y, top, std::max(top, bottom)));
            // Gives the list time to create the rows that came into view and to correct its
            // content height before the next step measures again.
            settle(30);
        }
    }

    static int countItems(QQuickItem* from, const QString& prefix) {
        if (!from) return 0;
        // isVisible() is also false for an item inside a hidden parent, so only what is
        // effectively shown counts.
        int n = from->objectName().startsWith(prefix) && from->isVisible() ? 1 : 0;
        for (QQuickItem* child : from->childItems()) n += countItems(child, prefix);
        return n;
    }

    static QStringList textsUnder(QQuickItem* from, const QString& name) {
        QStringList out;
        if (!from) return out;
        if (from->objectName() == name && from->isVisible())
            out << from->property("text").toString();
        for (QQuickItem* child : from->childItems()) out << textsUnder(child, name);
        return out;
    }

    void settle(int ms) { QTest::qWait(ms); }

    // Waits up to 3 seconds for the barrier and returns its parent, the menu itself, or null if
    // none opened.
    QQuickItem* waitForMenu() {
        QQuickItem* barrier = nullptr;
        waitFor(
            [&] {
                barrier = findItem(view->contentItem(), QStringLiteral("messageMenuBarrier"));
                return barrier != nullptr;
            },
            3000);
        return barrier ? barrier->parentItem() : nullptr;
    }

    QStringList menuLabels(QQuickItem* menu) const {
        QStringList out;
        // Actions are numbered from 0 without gaps, so the first number not found ends the list. A
        // row without a label adds an empty string, which keeps the positions right.
        for (int i = 0;; ++i) {
            QQuickItem* row = findItem(menu, QStringLiteral("messageMenuAction%1").arg(i));
            if (!row) break;
            QQuickItem* label = findItem(row, QStringLiteral("label"));
            out << (label ? label->property("text").toString() : QString());
        }
        return out;
    }

    void closeMenu(QQuickItem* menu) {
        QMetaObject::invokeMethod(menu->property("model").value<QObject*>(), "dismiss");
        EXPECT_TRUE(waitFor(
            [&] { return !findItem(view->contentItem(), QStringLiteral("messageMenuBarrier")); },
            3000));
    }

    // Sends a text the server refuses: it stays in the list as failed.
    void sendFailed(const QString& text) {
        // Has to be set up before the send, since it applies to the next "message:send" the server
        // gets.
        server().control("ack-next",
                         {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Nope"}}}});
        ASSERT_TRUE(awaitTask(model->controller().send({{"type", "text"}, {"text", text}})));
    }

    // The window as shown; kept as "<name>@<scale>x.png" when
    // QUILLO_SCREENSHOT_DIR names a folder.
    QImage shoot(const QString& name) {
        const QImage shot = view->grabWindow();
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            shot.save(QDir(folder).filePath(
                QStringLiteral("%1@%2x.png").arg(name).arg(view->devicePixelRatio())));
        }
        return shot;
    }

    // Members are destroyed in reverse order: the cache goes before the client whose API it points
    // to, and the folder both store their data in goes last.
    QTemporaryDir dir;
    std::unique_ptr<QmlWarningCatcher> catcher;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<ChatMessageListModel> model;
    std::unique_ptr<QQuickView> view;
    // Owned by `view`, so it is valid only while that window exists.
    QObject* gallery = nullptr;
};
