/*
 * Runs the composer against a real server process with up to two signed-in clients, one that types
 * and one that watches what arrives. A test calls signIn first, startBence if it needs the second
 * client, then openComposer; the helpers for the field, the keys and the messages rely on what
 * these have set up. The server is shared by the tests of a suite and reset before each one, while
 * clients, model and view belong to a single test. TearDown takes them apart from the view
 * inwards, because the inner ones are used by those around them.
 */
#pragma once
// The composer in a window against the dev server: Anna signed in, the
// conversation's chat controller open, and Composer.qml over a ComposerModel
// with the keyboard focus in its field. Keys go to the window as real key
// events; the field and the model are read back.
#include "chat_client_fixture.h"
#include "core/chat/chat_controller.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/media_cache.h"
#include "core/people/users_notifier.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "root/app_root.h"
#include "view_fixture.h"
#include "widgets/composer/composer_model.h"
#include "widgets/media/media_image_provider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

class ComposerTest : public ViewTest {
protected:
    // Runs once for each derived suite. Starting the server is the slow part, so tests share it
    // and only its data is reset.
    static void SetUpTestSuite() {
        server = new DevServer;
        ASSERT_TRUE(server->start()) << server->startError().toStdString();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // Comes first so that a client never meets the messages, users or armed failures of the
        // test before.
        server->control("reset");
        ViewTest::SetUp();
        anna = std::make_unique<ChatClient>(annaDir.path(), server->baseUrl());
        app = std::make_unique<AppRoot>(anna->container);
        // The instance is global, so the app must stay alive for as long as the view can use it.
        AppRoot::setInstance(app.get());
    }
    void TearDown() override {
        // The order matters: the model and the chat handles come from the clients' containers, and
        // the cache holds a pointer to Anna's API, so the clients go last.
        closeComposer();
        cache.reset();
        app.reset();
        benceChat.reset();
        bence.reset();
        anna.reset();
        // A static value that would otherwise carry over into the next test.
        ChatVisibility::foregroundConversationId.reset();
        ViewTest::TearDown();
    }

    void signIn(const QString& locale = QStringLiteral("en")) {
        // Set before signing in, so the texts are in the chosen language from the start.
        anna->container.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        auto& list = anna->container.read(conversationsProvider);
        auto& users = anna->container.read(usersProvider);
        // Both lists load in the background; without the wait a test could open a conversation
        // whose name and members aren't known yet.
        ASSERT_TRUE(waitFor([&] { return list.state().hasValue() && users.state().hasValue(); }));
    }
    void startBence(const QString& conversationId = demo::kDirectConversationId) {
        bence = std::make_unique<ChatClient>(benceDir.path(), server->baseUrl());
        ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
        // The handle keeps Bence's chat controller in use; once it has started, the messages can
        // be read from its state.
        benceChat = bence->container.acquire(chatProvider, conversationId);
        ASSERT_TRUE(waitFor([&] { return benceChat->started(); }));
    }

    // Opens the composer of the conversation in a window, the field focused.
    void openComposer(const QString& id = demo::kDirectConversationId, int width = 520,
                      int height = 460) {
        chat = anna->container.acquire(chatProvider, id);
        ASSERT_TRUE(waitFor([&] { return chat->started(); }));
        composer = std::make_unique<ComposerModel>(anna->container, id);
        // The cache and the view are made once and kept when a test opens a second composer, since
        // the engine's image provider holds a reference to this cache.
        if (!cache) {
            MediaCache::Options options;
            options.supportDir = annaDir.filePath(QStringLiteral("media"));
            cache = std::make_unique<MediaCache>(options);
        }
        cache->setApiClient(&anna->api());
        if (!view) {
            view = std::make_unique<QQuickView>();
            view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
            view->setResizeMode(QQuickView::SizeRootObjectToView);
        }
        // Pictures (stickers, reply thumbnails) come as in the app.
        if (!view->engine()->imageProvider(QLatin1String(MediaImageProvider::kId)))
            view->engine()->addImageProvider(
                QLatin1String(MediaImageProvider::kId),
                new MediaImageProvider(*cache, [this] { return &anna->api(); }));
        // The root item follows the size of the view, so the width given here is also the width
        // the composer is laid out for.
        view->resize(width, height);
        showText(QStringLiteral(R"(
import QtQuick
import Quillo
Rectangle {
    id: host
    width: %1; height: %2
    color: "#ffeef1f6"
    required property ComposerModel composer
    Composer {
        objectName: "composerUnderTest"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        model: host.composer
    }
}
)")
                     .arg(width)
                     .arg(height)
                     .toUtf8(),
                 {{"composer", QVariant::fromValue(composer.get())}});
        // Key events only reach the field when its window is active and the field has the focus,
        // in this order.
        view->requestActivate();
        focusField();
    }
    void closeComposer() {
        // A send still on its way would finish after the client is gone.
        if (chat)
            waitFor(
                [&] {
                    for (const Message& m : chat->state().messages)
                        if (m.pending) return false;
                    return true;
                },
                5000);
        // The view goes before the model because the QML items are bound to it.
        closeView();
        composer.reset();
        chat.reset();
    }
    void focusField() {
        field()->forceActiveFocus();
        settle();
    }
    QQuickItem* field() const { return item(QStringLiteral("composerField")); }
    QString fieldText() const { return field()->property("text").toString(); }
    int caret() const { return field()->property("cursorPosition").toInt(); }
    int selectionStart() const { return field()->property("selectionStart").toInt(); }
    int selectionEnd() const { return field()->property("selectionEnd").toInt(); }

    // The field's starting text and selection, set by the program.
    void setField(const QString& text, int base, int extent) {
        // Goes through the model, not through key events. base may be greater than extent, which
        // makes a selection drawn backwards.
        composer->setFieldValue({text, base, extent});
        settle();
    }
    void setField(const QString& text, int caretAt) { setField(text, caretAt, caretAt); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view.get(), k, modifiers);
        settle();
    }
    void type(const QString& text) {
        // Sends one key click for each character. toLatin1 gives 0 for anything outside Latin-1,
        // so set such text with setField instead.
        for (QChar c : text) QTest::keyClick(view.get(), c.toLatin1());
        settle();
    }
    AppToast& toast() { return anna->container.read(appToastProvider); }
    QStringList annaTexts() const {
        QStringList out;
        // A message without text gives an empty string, so the positions match those in the chat.
        for (const Message& m : chat->state().messages) out << m.text.value_or(QString());
        return out;
    }
    std::optional<Message> benceMessage(const QString& id) const {
        for (const Message& m : benceChat->state().messages)
            if (m.id == id) return m;
        return std::nullopt;
    }
    bool benceHasText(const QString& text) const {
        for (const Message& m : benceChat->state().messages)
            if (m.text == text && !m.pending) return true;
        return false;
    }
    // An own message posted through Anna's chat, confirmed by the server.
    QString ownMessage(const QString& text) {
        // Sends past the composer, so the field and its draft are not touched. The result is empty
        // when the server's id doesn't come in time; with the same text posted twice, the later
        // message wins.
        awaitTask(chat->send(QJsonObject{{"type", "text"}, {"text", text}}));
        QString id;
        waitFor([&] {
            for (const Message& m : chat->state().messages)
                if (m.text == text && !m.pending && !m.hasTemporaryId()) id = m.id;
            return !id.isEmpty();
        });
        return id;
    }
    std::optional<LocalDraft> storedDraft(ChatClient& client, const QString& id) {
        // Reads the client's local database, not the composer, to show what was really saved.
        return awaitTask(client.db().loadDraft(id));
    }

    static inline DevServer* server = nullptr;
    // A directory for each client, so the two don't share a database or a session.
    QTemporaryDir annaDir;
    QTemporaryDir benceDir;
    std::unique_ptr<ChatClient> anna;
    std::unique_ptr<ChatClient> bence;
    std::unique_ptr<AppRoot> app;
    FamilyRef<ChatController> chat;
    FamilyRef<ChatController> benceChat;
    std::unique_ptr<ComposerModel> composer;
    std::unique_ptr<MediaCache> cache;
};
