// Bug reports and feature requests: opened from the rail, written with a
// picture, seen live as others file theirs, resolved and reopened by the
// founder.

#include "journey.h"
#include "picked_file.h"
#include "services/diagnostics/device_issue_log.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Files tickets by three routes, the form in the app, the issue log's Report button and direct
// requests to the server, and checks that each reaches both the screen and the server. Other
// people's actions go through the server with their own token, so the app stays signed in as its
// one user throughout. Ticket ids taken from the server's answers name the tiles to look for, and
// each test starts its own app and makes its own data.
class FeedbackJourney : public Journey {
protected:
    QJsonArray serverTickets() { return server().control("feedback").value("tickets").toArray(); }
};

}  // namespace

TEST_F(FeedbackJourney, ATicketWithAPictureIsFiledSeenLiveAndResolvedByTheFounder) {
    // Deletes its folder when it goes out of scope, so it has to live until the picture has been
    // uploaded.
    QTemporaryDir files;
    const QString picture = files.path() + "/send-button.png";
    QImage shot(320, 200, QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels until it is filled.
    shot.fill(QColor(0x7C, 0x6F, 0xF0));
    ASSERT_TRUE(shot.save(picture, "PNG"));

    startApp();
    signIn(demo::kAdminEmail);
    // Puts the prepared picture in place of a file dialog, which the test could not operate. It
    // must be set before the attach button is clicked; the container takes ownership.
    container().overrideWith(mediaDialogsProvider,
                             std::unique_ptr<MediaDialogs>(new PickedFileDialog(picture)));
    click("railFeedback");
    ASSERT_TRUE(waitShown("feedbackEmpty"));
    ASSERT_TRUE(waitForText("Bugs & feature requests"));

    // A new bug with a picture.
    click("feedbackNewTicket");
    ASSERT_TRUE(waitShown("feedbackDetails"));
    click("feedbackAttach");
    ASSERT_TRUE(waitShown("feedbackPreview"));
    ASSERT_TRUE(waitForText("send-button.png", "feedbackAttachName"));
    // Puts the focus back in the text field, since the attach button was clicked last and typing
    // goes to the focused item.
    click("feedbackDetails");
    type("The send button jumps when I type fast");
    screenshot("feedback_new_journey_en");
    click("feedbackSubmit");
    ASSERT_TRUE(waitForText("Ticket submitted"));
    ASSERT_TRUE(waitForText("The send button jumps when I type fast", "feedbackTileTitle"));
    // Asserted before the first ticket is read by index below.
    ASSERT_EQ(serverTickets().size(), 1);
    EXPECT_EQ(serverTickets()[0].toObject().value("media").toObject().value("name"),
              "send-button.png");

    // Csilla files a feature request elsewhere; it shows up here at once.
    const QString token =
        server().signIn(demo::kCsillaEmail).object().value("accessToken").toString();
    const auto made =
        server().request("POST", "/api/feedback",
                         QJsonObject{{"kind", "feature"}, {"body", "Stickers of our cats"}}, token);
    ASSERT_EQ(made.status, 200);
    // The tile is named after the id the server gave, so the test waits for exactly this ticket.
    const QString csillas = made.object().value("ticket").toObject().value("id").toString();
    // Nothing is clicked or reloaded in between, so the tile can only come from a live update.
    ASSERT_TRUE(waitShown("feedbackTile_" + csillas));
    screenshot("feedback_list_journey_en");

    // The founder resolves it in the next release, then opens it again.
    click("feedbackTile_" + csillas);
    ASSERT_TRUE(waitForText("Stickers of our cats", "feedbackDetailHeading"));
    click("feedbackResolve");
    ASSERT_TRUE(waitShown("feedbackResolveConfirm"));
    click("feedbackResolveConfirm");
    ASSERT_TRUE(waitShown("feedbackResolvedHeader"));
    ASSERT_TRUE(waitForText("Resolved (1)", "feedbackResolvedLabel"));
    // Passes whether the tile is gone or merely hidden; the second find runs only if the first one
    // found something.
    EXPECT_FALSE(find("feedbackTile_" + csillas) && find("feedbackTile_" + csillas)->isVisible());
    // Resolved tickets sit folded away under this header, so it has to be opened before the tile
    // can be clicked.
    click("feedbackResolvedHeader");
    ASSERT_TRUE(waitShown("feedbackTile_" + csillas));
    click("feedbackTile_" + csillas);
    ASSERT_TRUE(waitShown("feedbackReopen"));
    click("feedbackReopen");
    // The Resolve button returning shows that the app has taken the ticket as open again; only
    // then is the server asked.
    ASSERT_TRUE(waitShown("feedbackResolve"));
    EXPECT_EQ(serverTickets()[0].toObject().value("status"), "open");
}

TEST_F(FeedbackJourney, TheIssueLogsReportButtonFilesTheEntryAsABug) {
    startApp();
    signIn(demo::kBenceEmail);
    // Written straight into the log, as if the app had recorded a fault, with its message, source
    // and stack.
    DeviceIssueLog::record("Photo grid crashed while scrolling", "media_cache", "at grid.cpp:42");
    ASSERT_TRUE(waitShown("issuesHomeBanner"));
    click("issuesHomeBanner");
    // The Report button of the card that shows this entry (a device under
    // load may have logged others).
    QQuickItem* report = nullptr;
    // Climbs from the message through its parents and stops at the first one that holds a Report
    // button. With two cards, that is the message's own card; one level too far, the list would
    // hold both buttons and the last would win. While the message is not shown, the loop does not
    // run and the next poll tries again.
    ASSERT_TRUE(waitFor([&] {
        // The nearest item around the message that holds a Report button.
        const QList<QQuickItem*> buttons = findAll("issueReport");
        QQuickItem* message = findText("Photo grid crashed while scrolling");
        for (QQuickItem* card = message; card && !report; card = card->parentItem())
            for (QQuickItem* button : buttons)
                if (card->isAncestorOf(button)) report = button;
        return report != nullptr;
    }));
    clickItem(report);
    ASSERT_TRUE(waitShown("issueReported"));
    const QJsonArray uploads = server().control("feedback").value("fromDebug").toArray();
    ASSERT_EQ(uploads.size(), 1);
    const QJsonArray entries = uploads[0].toObject().value("entries").toArray();
    // Just the chosen entry may be sent, even if the device has logged others.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].toObject().value("message"), "Photo grid crashed while scrolling");
    // The one click leaves two traces on the server: the uploaded entry and a ticket of kind bug.
    ASSERT_EQ(serverTickets().size(), 1);
    EXPECT_EQ(serverTickets()[0].toObject().value("kind"), "bug");
}

TEST_F(FeedbackJourney, ATicketsVideoPlaysFullScreenAndBackLeadsToTheTicket) {
    QTemporaryDir files;
    // The clip is uploaded first because the ticket below carries only its URL, type and name, not
    // the file.
    const QString url = uploadClipAs(demo::kCsillaEmail, files.path(), "send jumps.mp4");
    ASSERT_FALSE(url.isEmpty());
    const QString token =
        server().signIn(demo::kCsillaEmail).object().value("accessToken").toString();
    const auto made = server().request(
        "POST", "/api/feedback",
        QJsonObject{
            {"kind", "bug"},
            {"body", "The send button jumps, see the video"},
            {"media",
             QJsonObject{{"url", url}, {"mimeType", "video/mp4"}, {"name", "send jumps.mp4"}}}},
        token);
    ASSERT_EQ(made.status, 200);
    const QString id = made.object().value("ticket").toObject().value("id").toString();
    // The player's sound output finds no sound server under Xvfb.
    expectPlatformWarning("PulseAudioService: pa_context_connect() failed");
    // Both warnings are announced before the app starts, so they are in place when the player
    // opens.
    expectPlatformWarning("Warning: \"Failed to connect: Connection refused\"");

    startApp();
    signIn(demo::kAdminEmail);
    click("railFeedback");
    ASSERT_TRUE(waitShown("feedbackTile_" + id));
    click("feedbackTile_" + id);
    ASSERT_TRUE(waitShown("feedbackDetailMedia"));
    // The page may still be sliding in, and a click aimed at a moving item can miss it.
    ASSERT_TRUE(waitStill(find("feedbackDetailMedia")));
    screenshot("feedback_detail_video_en");
    click("feedbackDetailMedia");
    ASSERT_TRUE(waitShown("mediaGalleryScreen"));
    // It plays: the elapsed time moves on from the start.
    ASSERT_TRUE(waitShown("videoScrubBar"));
    // A visible player is not proof of playback, so this waits until the clock leaves 00:00, for
    // example to 00:01.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* elapsed = find("videoElapsed");
        return elapsed && shownText(elapsed) != "00:00";
    }));
    screenshot("feedback_video_playing_en");
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone("mediaGalleryScreen"));
    // The body text belongs to the ticket's page, so finding it shows that Escape closed only the
    // player and did not fall through to the list.
    ASSERT_TRUE(waitForText("The send button jumps, see the video", "feedbackDetailBody"));
}
