// The voice bubble's player against the dev server with a recording player:
// the file from the media cache, else a signed address; made only on the
// first play or seek; seeking by a share of the bars; the hand-over to the
// next newer voice message only; a message without media never plays.

#include "await_task.h"
#include "chat_fixture.h"
#include "core/capture/voice_auto_play.h"
#include "platform/audio_player.h"
#include "screens/chat/chat_message_list_model.h"
#include "widgets/capture/audio_message_player.h"
#include "widgets/capture/voice_wave_items.h"

#include <QFileInfo>
#include <QSignalSpy>

namespace {

TEST(VoiceBars, TheSameIdGivesTheSameBarsInEveryRun) {
    const QList<double> bars = voiceMessageBars("m-sc-audio");
    ASSERT_EQ(bars.size(), 28);
    EXPECT_EQ(bars, voiceMessageBars("m-sc-audio"));
    EXPECT_NE(bars, voiceMessageBars("m-sc-audio2"));
    for (double b : bars) {
        EXPECT_GE(b, 0.22);
        EXPECT_LE(b, 0.9922);
    }
    // Not seeded per process: these are the bars of every run and machine.
    EXPECT_NEAR(bars.first(), 0.7894, 1e-12);
}

class VoicePlayerTest : public ChatFixture {
protected:
    void SetUp() override {
        ChatFixture::SetUp();
        players = &static_cast<RecordingAudioPlayerFactory&>(anna->container.overrideWith(
            audioPlayerFactoryProvider,
            std::unique_ptr<AudioPlayerFactory>(std::make_unique<RecordingAudioPlayerFactory>())));
    }
    void TearDown() override {
        bubbles.clear();
        list.reset();
        ChatFixture::TearDown();
    }
    QString postAudio(const QString& file, std::optional<int> durationMs = 4000) {
        QJsonObject media{{"url", "/api/media/file/" + file}};
        if (durationMs) media.insert("durationMs", *durationMs);
        return postAs(demo::kBenceEmail, {{"type", "audio"}, {"media", media}})
            .value("id")
            .toString();
    }
    // The bubble of a message of the open chat, as AudioMessage.qml makes it.
    VoiceMessagePlayer& bubble(const QString& id) {
        if (!list)
            list = std::make_unique<ChatMessageListModel>(anna->container,
                                                          demo::kDirectConversationId);
        EXPECT_TRUE(
            waitFor([&] { return chat->state().messages.size() > 0 && findIn(*chat, id); }));
        const std::optional<Message> m = findIn(*chat, id);
        auto player = std::make_unique<VoiceMessagePlayer>();
        player->setChat(list.get());
        player->setMessageId(id);
        if (m && m->media) {
            player->setMediaUrl(m->media->url);
            player->setKnownDurationMs(double(m->media->durationMs.value_or(0)));
        }
        bubbles.push_back(std::move(player));
        return *bubbles.back();
    }
    RecordingAudioPlayer* playerOf(VoiceMessagePlayer& bubble) {
        return static_cast<RecordingAudioPlayer*>(bubble.audioPlayer());
    }

    RecordingAudioPlayerFactory* players = nullptr;
    std::unique_ptr<ChatMessageListModel> list;
    std::vector<std::unique_ptr<VoiceMessagePlayer>> bubbles;
};

TEST_F(VoicePlayerTest, ItPlaysTheCachedFileElseASignedAddress) {
    signIn(*anna, demo::kAdminEmail);
    const QString cached = postAudio("gen-voice-a.bin");
    const QString streamed = postAudio("gen-voice-b.bin");
    open();
    VoiceMessagePlayer& a = bubble(cached);
    EXPECT_EQ(players->made, 0) << "nothing is made before the first play";
    QSignalSpy readyA(&a, &VoiceMessagePlayer::sourceReady);
    a.toggle();
    ASSERT_TRUE(readyA.wait(15000));
    ASSERT_TRUE(a.source().has_value());
    EXPECT_TRUE(QFileInfo(*a.source()).isFile()) << a.source()->toStdString();
    EXPECT_EQ(playerOf(a)->calls(), QStringList({"play " + *a.source() + " 0"}));
    EXPECT_TRUE(a.playing());

    // The cache cannot have it: the player streams a signed address.
    VoiceMessagePlayer& b = bubble(streamed);
    server().control("fail-next", {{"path", "/api/media/file/gen-voice-b.bin"}, {"status", 500}});
    QSignalSpy readyB(&b, &VoiceMessagePlayer::sourceReady);
    b.toggle();
    ASSERT_TRUE(readyB.wait(15000));
    const QString address = b.source().value_or(QString());
    EXPECT_TRUE(
        address.startsWith(server().baseUrl().toString() + "/api/media/file/gen-voice-b.bin?exp="))
        << address.toStdString();
    EXPECT_TRUE(address.contains("&sig=")) << address.toStdString();
    // Pause and play again keep the one source.
    b.toggle();
    EXPECT_FALSE(b.playing());
    b.toggle();
    EXPECT_EQ(playerOf(b)->calls(), QStringList({"play " + address + " 0", "pause", "resume"}));
}

TEST_F(VoicePlayerTest, ATapOnTheBarsSeeksWithoutPlaying) {
    signIn(*anna, demo::kAdminEmail);
    const QString known = postAudio("gen-voice-c.bin", 20000);
    const QString unknown = postAudio("gen-voice-d.bin", std::nullopt);
    open();
    VoiceMessagePlayer& u = bubble(unknown);
    u.seekToRatio(0.5);
    EXPECT_EQ(u.timeText(), "0:00");
    EXPECT_EQ(u.progress(), 0);
    EXPECT_EQ(players->made, 0);

    VoiceMessagePlayer& k = bubble(known);
    QSignalSpy ready(&k, &VoiceMessagePlayer::sourceReady);
    k.seekToRatio(65.0 / 130.0);
    EXPECT_EQ(k.positionMs(), 10000);
    ASSERT_TRUE(ready.wait(15000));
    EXPECT_EQ(playerOf(k)->calls(), QStringList({"source " + *k.source(), "seek 10000"}));
    EXPECT_FALSE(k.playing());
    // Paused at 0:07 of 0:20: the time shows the length, a third is played.
    k.seekToRatio(0.35);
    EXPECT_EQ(k.timeText(), "0:20");
    EXPECT_NEAR(k.progress(), 0.35, 1e-9);
    // Play from the stopped state starts where the seek left it.
    k.toggle();
    EXPECT_EQ(playerOf(k)->calls().last(), "play " + *k.source() + " 7000");
    EXPECT_EQ(k.timeText(), "0:07");
}

TEST_F(VoicePlayerTest, OnlyTheNextNewerVoiceMessageStartsByItself) {
    signIn(*anna, demo::kAdminEmail);
    const QString a = postAudio("gen-voice-e.bin");
    const QString b = postAudio("gen-voice-f.bin");
    postAs(demo::kBenceEmail, {{"text", "between"}});
    const QString c = postAudio("gen-voice-g.bin");
    open();
    VoiceMessagePlayer& pa = bubble(a);
    VoiceMessagePlayer& pb = bubble(b);
    VoiceMessagePlayer& pc = bubble(c);
    auto& autoPlay = anna->container.read(voiceAutoPlayProvider);
    EXPECT_EQ(pa.nextVoiceMessageId(), b);
    EXPECT_EQ(pb.nextVoiceMessageId(), std::nullopt);
    EXPECT_EQ(pc.nextVoiceMessageId(), std::nullopt);

    QSignalSpy readyA(&pa, &VoiceMessagePlayer::sourceReady);
    pa.toggle();
    ASSERT_TRUE(readyA.wait(15000));
    playerOf(pa)->finish();
    EXPECT_EQ(autoPlay.state(), b);
    ASSERT_TRUE(waitFor([&] { return pb.playing(); }, 15000));
    EXPECT_EQ(playerOf(pb)->calls(), QStringList({"stop", "play " + *pb.source() + " 0"}));

    // A text message follows B: the value clears and C stays still.
    playerOf(pb)->finish();
    EXPECT_EQ(autoPlay.state(), std::nullopt);
    EXPECT_EQ(pc.audioPlayer(), nullptr);
}

TEST_F(VoicePlayerTest, AVoiceMessageWithoutMediaCannotPlay) {
    signIn(*anna, demo::kAdminEmail);
    // The server takes no voice message without media; a message that lost
    // it (a stored one, an older server) reaches the bubble as one without.
    const QString id = postAs(demo::kBenceEmail, {{"text", "lost"}}).value("id").toString();
    open();
    VoiceMessagePlayer& p = bubble(id);
    EXPECT_FALSE(p.playable());
    p.toggle();
    p.seekToRatio(0.5);
    EXPECT_EQ(players->made, 0);
    EXPECT_FALSE(p.playing());
}

}  // namespace
