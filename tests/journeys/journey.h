#pragma once
// Journeys: the paths a person takes through the real client, walked in a
// real window (an X server of its own, see in_xvfb.sh) against the real dev
// server. The window shows the real root view over the real App, built as the
// client's entry builds it, with its files in a home folder of the test's own;
// a journey acts only through the window (clicks and keys on visible items
// found by objectName or by what they say) and asserts what is on screen.
//
//   TEST_F(Journey, SendingAMessageShowsItInTheChat) {
//       startApp();
//       signIn(demo::kAdminEmail);
//       click("railEntry_c-anna-bence");      // open a chat from the rail
//       click("composerField");
//       type("Hello");
//       press(Qt::Key_Return);
//       EXPECT_TRUE(waitForText("Hello", "bubbleText"));
//   }
//
// Helpers:
//   startApp(language)       the client's window on a fresh installation ("en"/"hu";
//                            "" keeps the language saved by an earlier run)
//   restartApp(), quitApp()  quit (and start again over the same files)
//   signIn(email)            types the e-mail and password and presses sign in
//   find / findText          a visible item by objectName / by the text it shows
//                            (a name ending in '*' matches every name it starts)
//   findShowing(name, text)  a visible item of that name with `text` in it
//                            ("messageMenuAction*", "Delete": the menu's Delete row)
//   waitShown / waitGone / waitForText / waitFor   conditions with long deadlines
//   click / clickText / rightClick / hover / longPress   real mouse events on the window
//   wheel / spinWheel / touchpadStroke   real wheel events (a notch, a quick spin, two fingers)
//   type(text), press(key)   real key events to whatever has the focus
//   Partner partner(server(), email)  a second signed-in client (partner.h)
//   screenshot(name)         the window; written to QUILLO_SCREENSHOT_DIR if set
//   server()                 the dev server, with its test controls
//
// Every QML warning the window prints fails the journey. Deadlines are long
// (the suite runs under load); nothing waits a fixed time.

#include "dev_server.h"
#include "view_fixture.h"

#include <QPointF>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class AppRoot;
class ProviderContainer;

// The demo household's chats: Anna with Bence, and the family group.
inline const QString kDirectChat = QString::fromLatin1(demo::kDirectConversationId);
inline const QString kFamilyChat = QString::fromLatin1(demo::kGroupConversationId);

class Journey : public ::testing::Test {
public:
    // Out of line: the client's parts are complete types only in journey.cpp.
    Journey();
    ~Journey() override;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // With QUILLO_JOURNEY_PHASES set: one line on stderr with the frames the
    // windows drew and the CPU time this process and the dev server used so
    // far, to see where a journey's time goes (in_xvfb.sh adds the X server's);
    // waitFor adds a line for every wait that ran out or took two seconds or
    // more, with the frames drawn while it waited.
    static void notePhase(const char* phase);

    // How long a step may take before the journey fails.
    static constexpr int kStepMs = 30000;

protected:
    void SetUp() override;
    void TearDown() override;

    static DevServer& server() { return *s_server; }

    // The client, as the runner starts it, in a window of 1120x780.
    void startApp(const QString& language = QStringLiteral("en"));
    // Called by startApp with the new container before any service starts:
    // where a journey puts the desktop's own parts (its notifications) under
    // its eyes.
    virtual void prepareContainer(ProviderContainer&) {}
    // Closes the window and ends the client (its files stay).
    void quitApp();
    void restartApp(const QString& language = QStringLiteral("en"));
    QQuickView* window() const { return m_view.get(); }
    // The running client's container, for what a journey cannot see on
    // screen (files, stored state); never to act.
    ProviderContainer& container() const { return *m_container; }

    // On the sign-in screen: fills in the e-mail and the demo password and
    // presses the sign-in button; waits until the home shows.
    void signIn(const QString& email,
                const QString& password = QString::fromLatin1(demo::kPassword));

    // The first visible item of that objectName, or null.
    QQuickItem* find(const QString& objectName) const;
    QList<QQuickItem*> findAll(const QString& objectName) const;
    // The first visible item showing `text` (its text contains it), among
    // the items of that objectName when one is given.
    QQuickItem* findText(const QString& text, const QString& objectName = {}) const;
    // The first visible item of that objectName that shows `text` itself or
    // in one of the items inside it (exactly, not as a part).
    QQuickItem* findShowing(const QString& objectName, const QString& text) const;
    // What a visible item shows ("text" property, markup removed).
    static QString shownText(const QQuickItem* item);
    // The unread count the rail shows on a conversation's entry ("" for none).
    QString railBadge(const QString& conversationId) const;

    bool waitFor(const std::function<bool()>& condition, int ms = kStepMs);
    bool waitShown(const QString& objectName, int ms = kStepMs);
    bool waitGone(const QString& objectName, int ms = kStepMs);
    bool waitForText(const QString& text, const QString& objectName = {}, int ms = kStepMs);
    bool waitTextGone(const QString& text, const QString& objectName = {}, int ms = kStepMs);
    // Until the item stands still where a person would click it: no page
    // transition around it (a busy page stack drops input) and neither its
    // place nor its opacity changing (sliding or fading in).
    bool waitStill(QQuickItem* item, int ms = kStepMs);
    // Fails the test unless the item stands still (and is still there).
    void awaitStill(QQuickItem* item);

    // Waits until the item is visible and enabled, then clicks its middle
    // (or `at`, in the item's own coordinates). Fails the test otherwise.
    void click(const QString& objectName);
    void clickItem(QQuickItem* item, std::optional<QPointF> at = std::nullopt,
                   Qt::MouseButton button = Qt::LeftButton);
    void clickText(const QString& text, const QString& objectName = {});
    // Clicks the visible item of that objectName that shows `text` (a menu's row).
    void clickShowing(const QString& objectName, const QString& text);
    void rightClick(QQuickItem* item);
    // Two quick clicks at one place (in the item's own coordinates).
    void doubleClick(QQuickItem* item, QPointF at);
    // Presses the left button at `from` (the item's own coordinates), moves
    // through `steps` points to `to` and lets go, as a hand drawing would.
    void drag(QQuickItem* item, QPointF from, QPointF to, int steps = 8);
    // Opens the message menu of the bubble showing `text` with a right click.
    // The list may rebuild the bubble (the message confirmed, a reaction
    // arriving) between finding and clicking it: found and clicked again
    // until the menu shows.
    void openMessageMenu(const QString& text);
    void hover(QQuickItem* item);
    // Presses the left button on the item and holds it until the item called
    // `untilShown` shows (a long press), then lets go; false when it never does.
    bool longPress(QQuickItem* item, const QString& untilShown);
    // Turns the mouse wheel over the item (`at`, in its own coordinates) by
    // `angle` eighths of a degree (120 is one notch; negative: towards the user).
    void wheel(QQuickItem* item, QPointF at, int angle);
    // One turn of the wheel over the middle of `list` towards `item` (one of
    // its descendants): up when it lies above the middle, else down.
    void wheelTowards(QQuickItem* list, QQuickItem* item);
    // Turns the wheel over `list` towards `item` until it shows: a page that
    // grew above it while it settled (a card filling in) pushed it out of the
    // window. False when it never shows.
    bool wheelUntilShown(QQuickItem* list, QQuickItem* item);
    // Spins the wheel over the item (`at`, in its own coordinates) by `turns`
    // notches of `angle` in one quick movement: the notches follow each other
    // faster than the client answers anything (nothing runs between them),
    // as a hand spins a wheel. Returns at once, before the client's timers
    // hear that the wheel stopped.
    void spinWheel(QQuickItem* item, QPointF at, int angle, int turns);
    // Two fingers on a touchpad over the item: they touch, move `moves` times
    // by `step` pixels (y negative: towards the user) in one quick stroke and
    // lift. Returns at once, as spinWheel does.
    void touchpadStroke(QQuickItem* item, QPointF at, QPoint step, int moves);
    // Once the list called `listName` shows, turns the wheel over it, as a
    // person scrolls, until the item called `name` shows; false when either
    // never does.
    bool scrollIntoView(const QString& listName, const QString& name);
    // As scrollIntoView, then a click on the item once it stands still; when
    // the list's content moved it out of view meanwhile (a card above it
    // appeared or reloaded), scrolls to it again, as a person would.
    bool scrollAndClick(const QString& listName, const QString& name);
    // Waits until the item called `name` inside the list shows `text`,
    // scrolling to it again whenever the list's content moved it away.
    bool waitForTextInList(const QString& listName, const QString& text, const QString& name);
    // Wheels the list called `listName` to its top, waits for it to rest and
    // pulls it down as a person pulls to refresh; false when there is no
    // such list or it never rests at its top.
    bool pullToRefresh(const QString& listName);
    // Clicks the last shown item of that name once it stands still: of the
    // pages on a stack, each keeping its own back button, the top page's.
    bool clickTopmost(const QString& objectName);
    // The cats' health list as a person reaches it from the rail: Settings,
    // the cat page, "Health records".
    void openHealthListFromSettings();
    // From the health list, the card of the kitten called `name`, to its
    // detail with the information card shown.
    void openKittenHealthCard(const QString& name);
    // A four-second 320×180 clip made by ffmpeg in `folder`, uploaded as the
    // person with that e-mail sends it, under `name`: the media's URL, or
    // empty when ffmpeg or the upload failed.
    QString uploadClipAs(const char* email, const QString& folder, const QString& name);
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QImage screenshot(const QString& name = {});
    // Lets pending events, bindings and animations run.
    void settle();

    // QML warnings the window printed so far.
    QStringList qmlWarnings() const;
    // A warning Qt itself prints on a path the journey takes on purpose (the
    // server stopped under an open socket): not the window's.
    void expectPlatformWarning(const QString& message);

private:
    QPoint windowPoint(QQuickItem* item, std::optional<QPointF> at) const;
    // The item `finder` names once it is enabled and still; null when none.
    QQuickItem* findStill(const std::function<QQuickItem*()>& finder);

    static inline DevServer* s_server = nullptr;
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    std::unique_ptr<QmlWarningCatcher> m_catcher;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<QQuickView> m_view;
    // What kept the last item that never stood still from standing still.
    QString m_lastUnsteady;
};
