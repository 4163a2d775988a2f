// The voice sheet and the voice bubble as they show, offscreen (and in a real
// window through real_window.sh): the pull hint, the open sheet, a recording
// with its live bars and time, the review with the trim strip; own and other
// players with a transcript and a translation; English and Hungarian.
// Screenshots with QUILLO_SCREENSHOT_DIR.

#include "chat_fixture.h"
#include "core/shell/localizations.h"
#include "dev_server_view_fixture.h"
#include "root/app_root.h"
#include "screens/chat/chat_message_list_model.h"
#include "services/upload/upload_video_prepare.h"
#include "voice_fixture.h"
#include "widgets/capture/audio_message_player.h"

#include <QDir>
#include <QQuickItem>
#include <QTemporaryDir>

namespace {

using Phase = VoiceRecordPullController::Phase;

// Runs the voice widgets against the dev server with a client, an app root and a voice harness
// rebuilt for each test. The harness shares the client's container and clock, so a test moves
// recording time by advancing client->clock, while the recorded audio comes from a prepared WAV
// file.
class VoiceViews : public DevServerViewTest {
protected:
    // The order matters: the base SetUp provides the server whose URL the client takes, the client
    // owns the container that the app root and the harness are built on, and the harness needs the
    // WAV path.
    void SetUp() override {
        DevServerViewTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath("tmp"));
        setUploadTempFolder(dir.filePath("tmp"));
        client = std::make_unique<ChatClient>(dir.filePath("home"), server->baseUrl());
        app = std::make_unique<AppRoot>(client->container);
        AppRoot::setInstance(app.get());
        // 4000 is the length in milliseconds that the review phase later expects as durationMs().
        fixture = makeVoiceWav(dir.filePath("fixture.wav"), 4000);
        voice = std::make_unique<VoiceSheetHarness>(client->container, client->clock, fixture,
                                                    demo::kDirectConversationId);
    }
    // Takes things down in reverse dependency order: the view first, since its QML is bound to the
    // sheet and list models, then those models, the app root, and last the client whose container
    // they use. A test that never made a list resets a null pointer, which does nothing.
    void TearDown() override {
        closeView();
        voice.reset();
        list.reset();
        app.reset();
        client.reset();
        setUploadTempFolder({});
        ViewTest::TearDown();
    }
    // Loads a fresh host item bound to the one sheet model in voice. That model outlives the view
    // and is reused for each locale, so a caller has to leave the sheet closed before showing it
    // again.
    void showSheet(const QString& locale) {
        client->container.read(appLocalizationsProvider).setLocale(locale);
        view->setColor(QColor(0xFFE9EEF6));
        view->resize(420, 300);
        showText(
            "import QtQuick\nimport Quillo\n"
            "Item { id: host; required property VoiceRecordSheetModel sheet\n"
            "  Text { x: 16; y: 20; text: 'Good morning, everyone!'; font.pixelSize: 15 }\n"
            "  VoiceRecordSheet { anchors.bottom: parent.bottom; width: parent.width;"
            " model: host.sheet } }\n",
            {{"sheet", QVariant::fromValue(voice->sheet.get())}});
        view->resize(420, 300);
        settle(50);
    }
    // English keeps the plain name and Hungarian gets a suffix: "voice_players" gives
    // voice_players.png and voice_players_hu.png.
    QString shot(const QString& name, const QString& locale) {
        return name + (locale == "hu" ? "_hu.png" : ".png");
    }

    // Declared first, so it is destroyed last of these members, and the folder is removed only
    // after everything that may use files in it.
    QTemporaryDir dir;
    QString fixture;
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<AppRoot> app;
    std::unique_ptr<VoiceSheetHarness> voice;
    std::unique_ptr<ChatMessageListModel> list;
};

TEST_F(VoiceViews, TheSheetShowsEachPhase) {
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        const bool hu = locale == "hu";
        // A fatal assertion inside a helper only returns from that helper; the macro stops the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(showSheet(locale));
        QQuickItem* sheet = item("voiceRecordSheet");
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(sheet->isVisible());

        // Pulling: the hint band, then the growing sheet.
        voice->pull->addPullDelta(120);
        settle(200);
        EXPECT_EQ(sheet->height(), 34);
        EXPECT_TRUE(shown("voicePullHint"));
        grab(shot("voice_pull_hint", locale));
        // Takes the same 120 back, so the snap open does not start from a half-finished pull.
        voice->pull->addPullDelta(-120);
        voice->pull->snapOpen();
        ASSERT_TRUE(waitFor([&] { return sheet->height() == 214; }));
        settle(50);
        EXPECT_TRUE(shown("voiceRecord"));
        EXPECT_TRUE(shown("voiceStatusChip"));
        EXPECT_EQ(textOf("voiceTimePill"), "0:00");
        grab(shot("voice_sheet_open", locale));

        voice->sheet->startRecording();
        // The clock moves only once the phase is Recording, so the whole 3000 ms counts as
        // recorded time and reads "0:03".
        ASSERT_TRUE(waitFor([&] { return voice->phase() == Phase::Recording; }));
        client->clock.advance(3000);
        settle(50);
        EXPECT_EQ(textOf("voiceElapsed"), "0:03");
        EXPECT_TRUE(shown("voiceLiveWave"));
        EXPECT_FALSE(shown("voiceDismiss"));
        grab(shot("voice_sheet_recording", locale));

        voice->sheet->stopRecording();
        // The expected 4000 ms is the length of the fixture file, not the 3000 ms the clock was
        // advanced. The limit is a generous 30 seconds.
        ASSERT_TRUE(waitFor([&] { return voice->sheet->durationMs() == 4000; }, 30000));
        voice->sheet->trimChanged(500, 3500);
        settle(50);
        EXPECT_TRUE(shown("voiceTrimStrip"));
        // The kept part is 3500 - 500 = 3000 ms, hence "0:03" out of a four-second recording.
        EXPECT_EQ(voice->sheet->keptText(), "0:03");
        EXPECT_EQ(item("voiceSend")->property("label").toString(), hu ? "Küldés" : "Send");
        EXPECT_EQ(item("voiceReplay")->property("label").toString(), hu ? "Lejátszás" : "Replay");
        grab(shot("voice_sheet_review", locale));
        voice->sheet->dismiss();
        // The next pass starts by expecting a hidden sheet and uses the same model, so closing has
        // to finish first.
        ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
        // The next language gets a view of its own content.
        delete root;
        // Deleting does not clear the pointer, which would otherwise dangle until the next
        // showText().
        root = nullptr;
    }
}

TEST_F(VoiceViews, OwnAndOtherPlayersShowTheirTimeTranscriptAndTranslation) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    // Posts as the given user with a token from a separate sign-in, leaving the client's own
    // session alone, and returns the new message's id. A reply without a message yields an empty
    // string, as Qt's JSON lookups do not fail on missing keys.
    const auto post = [&](const char* email, QJsonObject body) {
        const QString token = server->signIn(email).object().value("accessToken").toString();
        return server
            ->request("POST",
                      QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
                      body, token)
            .object()
            .value("message")
            .toObject()
            .value("id")
            .toString();
    };
    const QString other = post(
        demo::kBenceEmail,
        {{"type", "audio"},
         {"media", QJsonObject{{"url", "/api/media/file/gen-v1.bin"}, {"durationMs", 65000}}}});
    const QString own =
        post(demo::kAdminEmail,
             {{"type", "audio"},
              {"media", QJsonObject{{"url", "/api/media/file/gen-v2.bin"}, {"durationMs", 7000}}}});
    // Made once and shared by both locales; the wait makes sure that both posted messages have
    // arrived before a player refers to them.
    list = std::make_unique<ChatMessageListModel>(client->container, demo::kDirectConversationId);
    ASSERT_TRUE(waitFor([&] { return list->rowCount() >= 2; }));
    for (const QString locale : {"en", "hu"}) {
        SCOPED_TRACE(locale.toStdString());
        // Set before showText(), because the translated label is read from the list's texts while
        // the properties are put together.
        client->container.read(appLocalizationsProvider).setLocale(locale);
        view->setColor(QColor(0xFFF4F6FA));
        view->resize(340, 330);
        showText(
            "import QtQuick\nimport Quillo\n"
            "Column { id: host; required property ChatMessageListModel chat\n"
            "  required property string own; required property string other\n"
            "  required property string translated\n"
            "  padding: 12; spacing: 12\n"
            "  Rectangle { width: 256; height: otherPlayer.height + 16; radius: 16; color: "
            "'white'\n"
            "    AudioMessage { id: otherPlayer; x: 12; y: 8; chat: host.chat; messageId: "
            "host.other;\n"
            "      mediaUrl: '/api/media/file/gen-v1.bin'; durationMs: 65000;\n"
            "      transcript: '  Who is up for a walk?  '; translation: 'Ki jön sétálni?';\n"
            "      translatedLabel: host.translated } }\n"
            "  Rectangle { width: 256; height: ownPlayer.height + 16; radius: 16; color: "
            "'#FF2C6BED'\n"
            "    AudioMessage { id: ownPlayer; x: 12; y: 8; chat: host.chat; messageId: host.own;\n"
            "      mediaUrl: '/api/media/file/gen-v2.bin'; durationMs: 7000; isMine: true;\n"
            "      metaOverlaid: true; translatedLabel: host.translated } }\n"
            "  Rectangle { width: 256; height: lost.height + 16; radius: 16; color: 'white'\n"
            "    AudioMessage { id: lost; objectName: 'lostAudio'; x: 12; y: 8; chat: host.chat;"
            " messageId: 'm-none'; transcript: '   '; translatedLabel: host.translated } }\n"
            "}\n",
            {{"chat", QVariant::fromValue(list.get())},
             {"own", own},
             {"other", other},
             {"translated", list->texts()->property("translated")}});
        view->resize(340, 330);
        settle(50);
        // The indexes below follow the order of the players in the QML: other, own, lost.
        const QList<QQuickItem*> times = root->findChildren<QQuickItem*>("voiceTime");
        ASSERT_EQ(times.size(), 3);
        // 65000 ms is 65 seconds, shown as one minute and five.
        EXPECT_EQ(times.at(0)->property("text").toString(), "1:05");
        EXPECT_EQ(times.at(1)->property("text").toString(), "0:07");
        // The lost player is given no durationMs, so its time stays at zero.
        EXPECT_EQ(times.at(2)->property("text").toString(), "0:00");
        // The QML passes this text with two spaces at either end; the player shows it trimmed.
        EXPECT_EQ(textOf("voiceTranscript"), "Who is up for a walk?");
        EXPECT_EQ(textOf("voiceTranslation"), "Ki jön sétálni?");
        // The player without media: its button is there, dimmed and deaf.
        QQuickItem* lostPlayer = item("lostAudio");
        ASSERT_TRUE(lostPlayer);
        // Searched for under lostPlayer, because object names such as voiceTime repeat in all
        // three players.
        QQuickItem* lostButton = lostPlayer->findChild<QQuickItem*>("voicePlayButton");
        ASSERT_TRUE(lostButton);
        EXPECT_LT(lostButton->opacity(), 1);
        // Its transcript is three spaces, which counts as no transcript.
        EXPECT_FALSE(lostPlayer->findChild<QQuickItem*>("voiceTranscript")->isVisible());
        grab(shot("voice_players", locale));
        // The next language gets a view of its own content.
        delete root;
        root = nullptr;
    }
}

}  // namespace
