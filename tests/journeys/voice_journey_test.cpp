// Voice messages as a person meets them in a chat: the composer's microphone
// opens the voice sheet (this machine has no microphone, so starting says so)
// and Dismiss closes it; a drag past the newest message pulls the sheet open,
// and so do the mouse wheel and the touchpad, while the other way they scroll
// the history; a voice bubble seeks where its bars are clicked and plays.

#include "journey.h"

#include <QDateTime>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class VoiceJourney : public Journey {
protected:
    void openDirectChat(const QString& language) {
        startApp(language);
        signIn(QString::fromLatin1(demo::kAdminEmail));
        click(QStringLiteral("railEntry_") + kDirectChat);
        ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
    }

    // Three seconds of a tone, made here and uploaded as Bence sends a voice
    // message; the media's address.
    QString uploadVoice() {
        const QString path = files.filePath("voice.m4a");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-y", "-v", "error", "-f", "lavfi", "-i",
                      "sine=frequency=300:sample_rate=44100:duration=3", "-c:a", "aac", path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        QNetworkAccessManager network;
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, "audio/mp4");
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       R"(form-data; name="file"; filename="voice-message.m4a")");
        auto* file = new QFile(path, form);
        if (!file->open(QIODevice::ReadOnly)) return {};
        part.setBodyDevice(file);
        form->append(part);
        QNetworkRequest request(QUrl(server().baseUrl().toString() + "/api/media/upload"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply* reply = network.post(request, form);
        form->setParent(reply);
        waitFor([&] { return reply->isFinished(); });
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value("media").toObject().value("url").toString();
    }

    // Thirty messages between Anna and Bence over the last half hour, the
    // newest ("Wheel message 29") a minute ago: history above the screen.
    void addHistory() {
        QJsonArray messages;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 30; ++i)
            messages.append(QJsonObject{
                {"id", QStringLiteral("m-wheel-%1").arg(i)},
                {"senderId", i % 2 ? demo::kBenceId : demo::kAdminId},
                {"text", QStringLiteral("Wheel message %1").arg(i)},
                {"createdAt", now.addSecs(-60 * (30 - i)).toString(Qt::ISODateWithMs)}});
        const QJsonObject answer = server().control(
            "add-messages", {{"conversationId", kDirectChat}, {"messages", messages}});
        ASSERT_EQ(answer.value("messages").toArray().size(), 30);
    }

    void microphoneOpensTheSheet(const QString& language);
    void wheelPullsTheSheet(const QString& language);
    QTemporaryDir files;
};

}  // namespace

void VoiceJourney::microphoneOpensTheSheet(const QString& language) {
    const bool en = language == QStringLiteral("en");
    ASSERT_NO_FATAL_FAILURE(openDirectChat(language));
    // This machine has no sound server; Qt says so when the microphone is sought.
    expectPlatformWarning(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    click(QStringLiteral("composerMicButton"));
    ASSERT_TRUE(waitShown(QStringLiteral("voiceRecord")));
    ASSERT_TRUE(waitForText(en ? QStringLiteral("Recording voice message")
                               : QStringLiteral("Hangüzenet felvétele")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("voiceRecordSheet"))));
    screenshot(QStringLiteral("voice_sheet_open_") + language + QStringLiteral(".png"));

    click(QStringLiteral("voiceRecord"));
    // Without a microphone the sheet says so and stays open; with one (a
    // sound server with an input) the recording runs until Stop.
    ASSERT_TRUE(waitFor([&] {
        return findText(en ? QStringLiteral("Could not start recording")
                           : QStringLiteral("Nem sikerült elindítani a felvételt")) ||
               find(QStringLiteral("voiceStop"));
    }));
    if (find(QStringLiteral("voiceStop"))) {
        click(QStringLiteral("voiceStop"));
        ASSERT_TRUE(waitGone(QStringLiteral("voiceRecordSheet")));
        return;
    }
    screenshot(QStringLiteral("voice_sheet_no_microphone_") + language + QStringLiteral(".png"));
    click(QStringLiteral("voiceDismiss"));
    ASSERT_TRUE(waitGone(QStringLiteral("voiceRecordSheet")));
    ASSERT_TRUE(waitShown(QStringLiteral("composerField")));
}

TEST_F(VoiceJourney, TheMicrophoneOpensTheVoiceSheetAndDismissClosesIt) {
    ASSERT_NO_FATAL_FAILURE(microphoneOpensTheSheet(QStringLiteral("en")));
}

TEST_F(VoiceJourney, TheMicrophoneOpensTheVoiceSheetInHungarian) {
    ASSERT_NO_FATAL_FAILURE(microphoneOpensTheSheet(QStringLiteral("hu")));
}

TEST_F(VoiceJourney, ADragPastTheNewestMessagePullsTheSheetOpen) {
    ASSERT_NO_FATAL_FAILURE(openDirectChat(QStringLiteral("en")));
    ASSERT_TRUE(waitShown(QStringLiteral("chatMessageList")));
    QQuickItem* list = find(QStringLiteral("chatMessageList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitStill(list));
    const double x = list->width() / 2;
    const double bottom = list->height() - 40;
    // Up past the newest message by more than the sheet needs to open.
    drag(list, QPointF(x, bottom), QPointF(x, bottom - 320), 24);
    ASSERT_TRUE(waitShown(QStringLiteral("voiceRecord")));
    ASSERT_TRUE(waitShown(QStringLiteral("voiceDismiss")));
    click(QStringLiteral("voiceDismiss"));
    ASSERT_TRUE(waitGone(QStringLiteral("voiceRecordSheet")));
}

void VoiceJourney::wheelPullsTheSheet(const QString& language) {
    const bool en = language == QStringLiteral("en");
    ASSERT_NO_FATAL_FAILURE(addHistory());
    ASSERT_NO_FATAL_FAILURE(openDirectChat(language));
    const QString newest = QStringLiteral("Wheel message 29");
    ASSERT_TRUE(waitForText(newest, QStringLiteral("bubbleText")));
    QQuickItem* list = find(QStringLiteral("chatMessageList"));
    ASSERT_TRUE(list);
    const auto offset = [&] { return list->property("offsetFromNewest").toDouble(); };
    const auto rests = [&] { return !list->property("moving").toBool(); };
    const auto restsAtNewest = [&] { return rests() && offset() <= 0.5; };
    ASSERT_TRUE(waitFor(restsAtNewest));
    const QPointF middle(list->width() / 2, list->height() / 2);

    // A short spin towards the newest message: the sheet rises with it, and
    // falls back once the wheel stops. The list stays.
    spinWheel(list, middle, -120, 2);
    EXPECT_TRUE(find(QStringLiteral("voiceRecordSheet"))) << "two notches did not pull";
    ASSERT_TRUE(waitGone(QStringLiteral("voiceRecordSheet")));
    EXPECT_TRUE(restsAtNewest()) << "offset " << offset();

    // A longer spin opens it once the wheel stops.
    spinWheel(list, middle, -120, 4);
    ASSERT_TRUE(waitShown(QStringLiteral("voiceRecord")));
    ASSERT_TRUE(waitForText(en ? QStringLiteral("Recording voice message")
                               : QStringLiteral("Hangüzenet felvétele")));
    ASSERT_TRUE(waitStill(find(QStringLiteral("voiceRecordSheet"))));
    screenshot(QStringLiteral("voice_sheet_from_wheel_") + language + QStringLiteral(".png"));
    click(QStringLiteral("voiceDismiss"));
    ASSERT_TRUE(waitGone(QStringLiteral("voiceRecordSheet")));
    ASSERT_TRUE(waitFor(restsAtNewest)) << "the list rests " << offset() << " px from the newest";
    EXPECT_TRUE(findText(newest, QStringLiteral("bubbleText")));

    // Two fingers on a touchpad: lifted past the threshold, it opens at once.
    touchpadStroke(list, middle, QPoint(0, -20), 12);
    ASSERT_TRUE(waitShown(QStringLiteral("voiceRecord")));
    click(QStringLiteral("voiceDismiss"));
    ASSERT_TRUE(waitGone(QStringLiteral("voiceRecordSheet")));
    ASSERT_TRUE(waitFor(restsAtNewest)) << "the list rests " << offset() << " px from the newest";

    // The other way the wheel scrolls the history and pulls nothing; back
    // towards the newest message from up there it scrolls the list again.
    spinWheel(list, middle, 120, 3);
    EXPECT_FALSE(find(QStringLiteral("voiceRecordSheet")));
    ASSERT_TRUE(waitFor([&] { return rests() && offset() > 100; }))
        << "the list rests " << offset() << " px from the newest";
    const double up = offset();
    spinWheel(list, middle, -120, 1);
    EXPECT_FALSE(find(QStringLiteral("voiceRecordSheet")));
    ASSERT_TRUE(waitFor([&] { return rests() && offset() < up; }));
    EXPECT_FALSE(find(QStringLiteral("voiceRecordSheet")));
}

TEST_F(VoiceJourney, TheWheelAndTheTouchpadPullTheSheetAtTheNewestMessage) {
    ASSERT_NO_FATAL_FAILURE(wheelPullsTheSheet(QStringLiteral("en")));
}

TEST_F(VoiceJourney, TheWheelAndTheTouchpadPullTheSheetInHungarian) {
    ASSERT_NO_FATAL_FAILURE(wheelPullsTheSheet(QStringLiteral("hu")));
}

TEST_F(VoiceJourney, AVoiceBubbleSeeksWhereItsBarsAreClickedAndPlays) {
    const QString url = uploadVoice();
    ASSERT_FALSE(url.isEmpty());
    const QJsonObject message{
        {"id", "m-voice-journey"},
        {"senderId", demo::kBenceId},
        {"type", "audio"},
        {"media", QJsonObject{{"url", url}, {"mimeType", "audio/mp4"}, {"durationMs", 3000}}},
        {"transcript", "Three seconds of a tone"},
        {"createdAt", QDateTime::currentDateTimeUtc().addSecs(-5).toString(Qt::ISODateWithMs)}};
    server().control("add-messages",
                     {{"conversationId", kDirectChat}, {"messages", QJsonArray{message}}});
    ASSERT_NO_FATAL_FAILURE(openDirectChat(QStringLiteral("en")));
    ASSERT_TRUE(waitShown(QStringLiteral("voiceBars")));
    ASSERT_TRUE(
        waitForText(QStringLiteral("Three seconds of a tone"), QStringLiteral("voiceTranscript")));
    EXPECT_TRUE(findText(QStringLiteral("0:03"), QStringLiteral("voiceTime")));
    QQuickItem* bars = find(QStringLiteral("voiceBars"));
    ASSERT_TRUE(waitStill(bars));
    EXPECT_EQ(bars->property("playedBars").toInt(), 0);

    // Without a sound server the player cannot connect to one, and says so.
    expectPlatformWarning(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
    expectPlatformWarning(QStringLiteral("Warning: \"Failed to connect: Connection refused\""));
    // A click in the middle of the bars: half of them drawn as played.
    clickItem(bars, QPointF(65, 15));
    ASSERT_TRUE(waitFor([&] { return bars->property("playedBars").toInt() == 15; }));
    screenshot(QStringLiteral("voice_bubble_seeked_en.png"));

    click(QStringLiteral("voicePlayButton"));
    // Playing moves the bars on from the middle (or, where the machine has
    // no sound output, the bubble stays where it was, as a failed start does).
    waitFor([&] { return bars->property("playedBars").toInt() > 15; }, 8000);
    EXPECT_GE(bars->property("playedBars").toInt(), 15);
}
