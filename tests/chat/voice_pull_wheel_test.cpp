// The mouse wheel and the touchpad over a chat's message list, sent to the
// window as the desktop sends them: at the newest end they pull the voice
// sheet as a drag does (a notch as far as it scrolls the list, a touchpad as
// far as the fingers move), a pause or the fingers' lift lets go, and
// everywhere else the list scrolls as before. The hint they bring up, in
// English and Hungarian (screenshots with QUILLO_SCREENSHOT_DIR).
#include "app_view_fixture.h"
#include "core/capture/voice_record_pull_controller.h"
#include "core/shell/localizations.h"
#include "screens/chat/chat_screen.h"
#include "view_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QQuickItem>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Phase = VoiceRecordPullController::Phase;

// One event of a wheel or a touchpad.
struct WheelTurn {
    QPoint angle;
    QPoint pixels;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    Qt::MouseEventSource source = Qt::MouseEventNotSynthesized;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A wheel's turn by `angle` eighths of a degree (120 a notch; negative:
// towards the user, so the list towards its newest message).
WheelTurn notch(int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {QPoint(0, angle), {}, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized, modifiers};
}
// Two fingers on a touchpad moving by `dy` pixels (negative: towards the
// user), in the given phase of the gesture.
WheelTurn fingers(int dy, Qt::ScrollPhase phase = Qt::ScrollUpdate) {
    return {QPoint(0, dy), QPoint(0, dy), phase, Qt::MouseEventSynthesizedBySystem};
}
std::vector<WheelTurn> repeat(const WheelTurn& turn, int times) {
    return std::vector<WheelTurn>(times, turn);
}
std::vector<WheelTurn> operator+(std::vector<WheelTurn> a, const std::vector<WheelTurn>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<WheelTurn> kTouch{fingers(0, Qt::ScrollBegin)};
const std::vector<WheelTurn> kLift{fingers(0, Qt::ScrollEnd)};

class VoicePullWheelTest : public AppViewTest {
protected:
    // The family chat with an hour of history above its newest message,
    // shown at its newest end. The day changes five messages from the end
    // (as it does just after midnight): the day's heading that this adds
    // near the newest end is laid out after the list went there.
    void openChat(const QString& locale) {
        QJsonArray history;
        const QDateTime now = client->clock.now();
        for (int i = 0; i < 60; ++i) {
            const QDateTime at = now.addSecs(-(60 - i) * 60).addDays(i < 55 ? -1 : 0);
            history.append(QJsonObject{{"senderId", i % 2 ? demo::kBenceId : demo::kAdminId},
                                       {"text", QString("Wheel test message %1").arg(i)},
                                       {"createdAt", at.toString(Qt::ISODate)}});
        }
        server->control("seed-history",
                        {{"conversationId", demo::kGroupConversationId}, {"messages", history}});
        ASSERT_NO_FATAL_FAILURE(signInAndLoad(locale));
        showText(QString(R"(
import QtQuick
import Quillo
Item {
    width: 520; height: 760
    ChatScreen {
        objectName: "screenUnderTest"
        anchors.fill: parent
        conversationId: "%1"
        embedded: true
    }
}
)")
                     .arg(demo::kGroupConversationId)
                     .toUtf8());
        model = item("screenUnderTest")->property("model").value<ChatScreenModel*>();
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(waitFor([&] { return shown("chatMessageList") && model->listSettled(); }));
        list = item("chatMessageList");
        ASSERT_NE(list, nullptr);
        pull = model->voicePull();
        ASSERT_NE(pull, nullptr);
        ASSERT_TRUE(restsAtNewest());
    }

    double contentY() const { return list->property("contentY").toDouble(); }
    double offsetFromNewest() const { return list->property("offsetFromNewest").toDouble(); }
    bool moving() const { return list->property("moving").toBool(); }

    // Until the list stands still (a wheel's flick has run out).
    bool rests() {
        return waitFor([&] {
            settle(16);
            return !moving();
        });
    }
    bool restsAtNewest() { return rests() && offsetFromNewest() <= 0.5; }

    void toNewest() {
        pull->snapClose();
        ASSERT_TRUE(waitFor([&] { return !shown("voiceRecordSheet"); }));
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        ASSERT_TRUE(waitFor([&] { return restsAtNewest(); }));
    }
    // A screen of history up from the newest end.
    void scrollUp() {
        list->setProperty("contentY", contentY() - 600);
        ASSERT_TRUE(rests());
        ASSERT_GT(offsetFromNewest(), 500);
    }

    // Sends the turns to the window over the middle of the list, one right
    // after the other (the clock stands still meanwhile).
    void send(const std::vector<WheelTurn>& turns) {
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        for (const WheelTurn& turn : turns) {
            QWheelEvent event(at, view->mapToGlobal(at), turn.pixels, turn.angle, Qt::NoButton,
                              turn.modifiers, turn.phase, false, turn.source);
            // A flickable takes turns that share a time stamp for one.
            stamp += 20;
            event.setTimestamp(stamp);
            QCoreApplication::sendEvent(view.get(), &event);
        }
    }

    void hintShows(const QString& locale);

    ChatScreenModel* model = nullptr;
    QQuickItem* list = nullptr;
    VoiceRecordPullController* pull = nullptr;
    quint64 stamp = quint64(QDateTime::currentMSecsSinceEpoch());
};

// What the turns do to the list: nothing, scroll it, or either (a turn the
// list takes at its newest end may still close the room under its last row).
enum class ListAfter { Stays, Scrolls, Free };
constexpr ListAfter kStays = ListAfter::Stays;
constexpr ListAfter kScrolls = ListAfter::Scrolls;
constexpr ListAfter kFree = ListAfter::Free;

struct WheelCase {
    const char* what;
    bool scrolledUp;  // the list starts a screen up from its newest end
    bool sheetOpen;   // the sheet starts open (from the microphone)
    std::vector<WheelTurn> turns;
    double pull;       // right after the turns
    Phase phase;       // right after the turns
    ListAfter list;    // what the turns did to the list
    Phase afterPause;  // once nothing came for the controller's pause
};

}  // namespace

// A notch is 72 px on this desktop (3 lines of 24 px), which the first row
// checks against how far a notch scrolls the list.
TEST_F(VoicePullWheelTest, WheelAndTouchpadPullOnlyAtTheNewestEnd) {
    ASSERT_NO_FATAL_FAILURE(openChat("en"));
    const std::vector<WheelCase> cases{
        {"a notch towards the newest message pulls",
         false,
         false,
         {notch(-120)},
         72,
         Phase::Dragging,
         kStays,
         Phase::Closed},
        {"three quick notches open the sheet once the wheel stops", false, false,
         repeat(notch(-120), 3), 216, Phase::Dragging, kStays, Phase::Open},
        {"more notches stop at the longest pull", false, false, repeat(notch(-120), 5), 220,
         Phase::Dragging, kStays, Phase::Open},
        {"a fine wheel's small steps add up", false, false, repeat(notch(-15), 21), 189,
         Phase::Dragging, kStays, Phase::Open},
        {"a notch back shrinks the pull",
         false,
         false,
         {notch(-120), notch(-120), notch(120)},
         72,
         Phase::Dragging,
         kStays,
         Phase::Closed},
        {"turning back past the start scrolls the history again",
         false,
         false,
         {notch(-120), notch(120), notch(120)},
         0,
         Phase::Closed,
         kScrolls,
         Phase::Closed},
        {"away from the newest message the list scrolls", false, false, repeat(notch(120), 2), 0,
         Phase::Closed, kScrolls, Phase::Closed},
        {"towards the newest message from up the history the list scrolls",
         true,
         false,
         {notch(-120)},
         0,
         Phase::Closed,
         kScrolls,
         Phase::Closed},
        {"a sideways turn is not a pull",
         false,
         false,
         {{QPoint(-120, 0), {}}},
         0,
         Phase::Closed,
         kStays,
         Phase::Closed},
        {"with Control held the wheel is not a pull",
         false,
         false,
         {notch(-120, Qt::ControlModifier)},
         0,
         Phase::Closed,
         kFree,
         Phase::Closed},
        {"the open sheet leaves the wheel to the list", false, true, repeat(notch(-120), 3), 0,
         Phase::Open, kFree, Phase::Open},
        {"touchpad: the pull follows the fingers until they lift", false, false,
         kTouch + repeat(fingers(-20), 7), 140, Phase::Dragging, kStays, Phase::Closed},
        {"touchpad: lifted past the threshold it opens at once", false, false,
         kTouch + repeat(fingers(-20), 10) + kLift, 0, Phase::Open, kStays, Phase::Open},
        {"touchpad: lifted short of it the sheet falls back at once", false, false,
         kTouch + repeat(fingers(-20), 9) + kLift, 0, Phase::Closed, kStays, Phase::Closed},
        {"touchpad: fingers moving back shrink the pull", false, false,
         kTouch + repeat(fingers(-30), 5) + repeat(fingers(30), 2), 90, Phase::Dragging, kStays,
         Phase::Closed},
        {"touchpad: coasting after the lift never pulls", false, false,
         repeat(fingers(-40, Qt::ScrollMomentum), 3), 0, Phase::Closed, kStays, Phase::Closed},
        {"touchpad: from up the history the fingers move the list", true, false,
         kTouch + repeat(fingers(-20), 6) + kLift, 0, Phase::Closed, kScrolls, Phase::Closed},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(toNewest());
        if (c.scrolledUp) ASSERT_NO_FATAL_FAILURE(scrollUp());
        if (c.sheetOpen) {
            pull->snapOpen();
            ASSERT_TRUE(waitFor([&] { return item("voiceRecordSheet")->height() == 214; }));
            ASSERT_TRUE(waitFor([&] { return restsAtNewest(); }))
                << "the list rests " << offsetFromNewest() << " px from its newest message";
        }
        const double before = offsetFromNewest();
        send(c.turns);
        EXPECT_NEAR(pull->pull(), c.pull, 0.01);
        EXPECT_EQ(pull->phase(), c.phase);
        ASSERT_TRUE(rests());
        if (c.list == kScrolls) {
            EXPECT_GT(std::abs(offsetFromNewest() - before), 20) << "the list did not scroll";
        } else if (c.list == kStays) {
            EXPECT_NEAR(offsetFromNewest(), before, 0.5) << "the list scrolled";
        }
        client->clock.advance(VoiceRecordPullController::kIdleMs);
        EXPECT_EQ(pull->phase(), c.afterPause);
        // Whether the sheet opened over it or not, a list that stayed keeps
        // its newest message in view.
        if (c.list == kStays && !c.scrolledUp)
            EXPECT_TRUE(restsAtNewest())
                << "the list rests " << offsetFromNewest() << " px from its newest message";
    }
}

// A notch pulls as far as it scrolls the list the other way.
TEST_F(VoicePullWheelTest, ANotchPullsAsFarAsItScrolls) {
    ASSERT_NO_FATAL_FAILURE(openChat("en"));
    const double newest = contentY();
    send({notch(120)});
    ASSERT_TRUE(rests());
    const double scrolled = newest - contentY();
    EXPECT_GT(scrolled, 0);
    ASSERT_NO_FATAL_FAILURE(toNewest());
    send({notch(-120)});
    EXPECT_NEAR(pull->pull(), scrolled, 1);
}

// Two notches at the newest end bring up the hint; the sheet falls back once
// the wheel stops, and the list stays where it was.
void VoicePullWheelTest::hintShows(const QString& locale) {
    ASSERT_NO_FATAL_FAILURE(openChat(locale));
    const double newest = contentY();
    send(repeat(notch(-120), 2));
    // Its fading in runs on the animation clock; the pull's pause does not
    // come while the test clock stands still.
    ASSERT_TRUE(waitFor([&] {
        settle(16);
        return shown("voicePullHint") && item("voicePullHint")->opacity() >= 0.94;
    }));
    EXPECT_DOUBLE_EQ(pull->hintOpacity(), VoiceRecordPullController::kHintStrength);
    const QString said = locale == "hu"
                             ? QString::fromUtf8("Húzd tovább fel a hangüzenet felvételéhez")
                             : QString("Keep pulling to record a voice message");
    bool shownText = false;
    for (QQuickItem* child : item("voicePullHint")->childItems())
        shownText = shownText || child->property("text").toString() == said;
    EXPECT_TRUE(shownText) << "the hint does not say: " << said.toStdString();
    grab(locale == "hu" ? "voice_pull_hint_wheel_hu.png" : "voice_pull_hint_wheel.png");

    client->clock.advance(VoiceRecordPullController::kIdleMs);
    EXPECT_EQ(pull->phase(), Phase::Closed);
    ASSERT_TRUE(waitFor([&] { return !shown("voiceRecordSheet"); }));
    EXPECT_EQ(contentY(), newest);
}

TEST_F(VoicePullWheelTest, TheWheelBringsUpTheHint) {
    hintShows("en");
}

TEST_F(VoicePullWheelTest, TheWheelBringsUpTheHintInHungarian) {
    hintShows("hu");
}
