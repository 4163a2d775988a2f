// Every start-up loader against what may be in the store: nothing, each
// stored value, and values of the wrong type or unlisted text.

#include "core/prefs/chat_prefs.h"
#include "core/prefs/journal_prefs.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "core/prefs/screen_security_prefs.h"
#include "prefs_fixture.h"

#include <functional>

namespace {

// One row per switch. It ties the loader function and the preference object to the same key and
// default, so the two cannot drift apart unnoticed.
struct BoolLoader {
    const char* name;
    std::function<bool()> load;
    // Refers to the object the accessor returns, not to a copy, so that object has to outlive the
    // row.
    BoolPreference& preference;
    const char* key;
    // What the loader gives when the key is missing, and equally when it holds something other
    // than a bool.
    bool absent;
};

std::vector<BoolLoader> boolLoaders() {
    // A switch is covered only if it has a row here. Keys and defaults are written out rather than
    // taken from the preference object, since otherwise the test would compare the object with
    // itself. Both defaults occur, which matters for the wrong-type checks: a fallback to true and
    // a fallback to false must each be seen to win over the stored text.
    return {
        {"imdb", loadSavedImdbPreviewsEnabled, imdbPreviewsEnabledPreference(),
         "imdb_previews_enabled", true},
        {"youtube", loadSavedYoutubePreviewsEnabled, youtubePreviewsEnabledPreference(),
         "youtube_previews_enabled", true},
        {"link", loadSavedLinkPreviewsEnabled, linkPreviewsEnabledPreference(),
         "link_previews_enabled", true},
        {"instagram", loadSavedInstagramPreviewsEnabled, instagramPreviewsEnabledPreference(),
         "instagram_previews_enabled", true},
        {"tiktok", loadSavedTiktokPreviewsEnabled, tiktokPreviewsEnabledPreference(),
         "tiktok_previews_enabled", true},
        {"video muted", loadSavedVideoStartMuted, videoStartMutedPreference(), "video_start_muted",
         true},
        {"stabilization", loadSavedCameraVideoStabilization, cameraVideoStabilizationPreference(),
         "camera_video_stabilization", false},
        {"shutter", loadSavedCameraShutterSound, cameraShutterSoundPreference(),
         "camera_shutter_sound", true},
        {"bubbles", loadSavedChatBubbleAnimations, chatBubbleAnimationsPreference(),
         "chat_bubble_animations", true},
        {"format button", loadSavedComposerFormatButtonEnabled,
         composerFormatButtonEnabledPreference(), "composer_format_button_enabled", false},
        {"prefetch", loadSavedMediaPrefetchEnabled, mediaPrefetchEnabledPreference(),
         "media_prefetch_enabled", false},
        {"compact thumbs", loadSavedCompactChatMediaThumbnails,
         compactChatMediaThumbnailsPreference(), "compact_chat_media_thumbnails", false},
        {"screen security", loadSavedScreenSecurityEnabled, screenSecurityEnabledPreference(),
         "screen_security_enabled", true},
        {"morning routine", loadSavedMorningRoutineEnabled, morningRoutineEnabledPreference(),
         "nivora_morning_routine_enabled", true},
        {"geofences", loadSavedShowGeofencesOnMap, showGeofencesOnMapPreference(),
         "kitten_map_show_geofences", true},
        {"label zones", loadSavedShowLabelZonesOnMap, showLabelZonesOnMapPreference(),
         "kitten_map_show_label_zones", true},
        {"phone quick ref", loadSavedJournalShowPhoneQuickRef, journalShowPhoneQuickRefPreference(),
         "journal_show_phone_quick_ref", true},
        {"address quick ref", loadSavedJournalShowAddressQuickRef,
         journalShowAddressQuickRefPreference(), "journal_show_address_quick_ref", true},
        {"ticket reminders", loadSavedJournalTicketRemindersEnabled,
         journalTicketRemindersEnabledPreference(), "journal_ticket_reminders_enabled", true},
        {"danger panel", loadSavedKittenDangerPanelEnabled, kittenDangerPanelEnabledPreference(),
         "kitten_danger_panel_enabled", true},
        {"in-chat alert", loadSavedKittenInChatAlertEnabled, kittenInChatAlertEnabledPreference(),
         "kitten_in_chat_alert_enabled", false},
    };
}

}  // namespace

TEST_F(PrefsTest, EverySwitchLoaderReadsItsKeyWithItsDefault) {
    for (const BoolLoader& c : boolLoaders()) {
        SCOPED_TRACE(c.name);
        // All rows share one store, so each row removes or overwrites its own key before reading
        // it. The "_x" keys left by earlier rows match no key in the table.
        Prefs& prefs = Prefs::instance();
        EXPECT_EQ(c.preference.key(), QLatin1String(c.key));
        EXPECT_EQ(c.preference.defaultValue(), c.absent);

        prefs.remove(c.key);
        EXPECT_EQ(c.load(), c.absent) << "absent";
        // One of the two values always equals the default, so only the pair shows that the stored
        // value is really being read.
        for (bool stored : {true, false}) {
            prefs.setBool(c.key, stored);
            EXPECT_EQ(c.load(), stored) << "stored " << stored;
        }
        // Not a bool: what an absent key means, never the text's truthiness.
        for (const char* wrong : {"yes", "1", "0", "TRUE", "", "no"}) {
            // Qt's usual conversion of text to bool would read "0" as false and "no" as true. Here
            // "0" under the imdb key must still give true, and "no" under the stabilization key
            // must still give false, because those are the defaults.
            prefs.setString(c.key, QString::fromLatin1(wrong));
            EXPECT_EQ(c.load(), c.absent) << "stored text '" << wrong << "'";
        }
        // An integer is not converted either: 1 under a switch that defaults to false still reads
        // as false.
        prefs.setInteger(c.key, 1);
        EXPECT_EQ(c.load(), c.absent) << "stored integer";
        // A neighbour's key never leaks in.
        prefs.remove(c.key);
        // The neighbour holds the opposite of the default, so a lookup that matched on the start
        // of a key would return the wrong value.
        prefs.setBool(QString::fromLatin1(c.key) + "_x", !c.absent);
        EXPECT_EQ(c.load(), c.absent);
    }
}

TEST_F(PrefsTest, UploadVideoQualityReadsOnlyItsExactTexts) {
    // Matching is exact: case counts, and spaces are not trimmed, so "SD" and " sd" both fall back
    // to hd. The enumerator's own spelling "twoK" is not a stored text; only "two_k" selects that
    // quality.
    const std::vector<std::pair<std::optional<QString>, UploadVideoQuality>> cases = {
        {std::nullopt, UploadVideoQuality::hd}, {"sd", UploadVideoQuality::sd},
        {"hd", UploadVideoQuality::hd},         {"two_k", UploadVideoQuality::twoK},
        {"SD", UploadVideoQuality::hd},         {"Two_K", UploadVideoQuality::hd},
        {"twoK", UploadVideoQuality::hd},       {"2k", UploadVideoQuality::hd},
        {" sd", UploadVideoQuality::hd},        {"", UploadVideoQuality::hd},
        {"true", UploadVideoQuality::hd},
    };
    for (const auto& [stored, expected] : cases) {
        // The store keeps its content between cases, so an empty optional has to remove the key
        // rather than skip the write, or the case would read the text of an earlier one.
        if (stored)
            Prefs::instance().setString("upload_video_quality", *stored);
        else
            Prefs::instance().remove("upload_video_quality");
        EXPECT_EQ(loadSavedUploadVideoQuality(), expected)
            << stored.value_or("<absent>").toStdString();
    }
}

TEST_F(PrefsTest, UploadVideoEncoderReadsOnlyItsExactTexts) {
    // Only "native" and "ffmpeg" lead away from automatic. "auto" gives the same result as an
    // absent key or an unlisted text, so a value unknown to this build simply lets the app choose
    // automatically.
    const std::vector<std::pair<std::optional<QString>, UploadVideoEncoder>> cases = {
        {std::nullopt, UploadVideoEncoder::automatic}, {"native", UploadVideoEncoder::native},
        {"ffmpeg", UploadVideoEncoder::ffmpeg},        {"auto", UploadVideoEncoder::automatic},
        {"Native", UploadVideoEncoder::automatic},     {"FFMPEG", UploadVideoEncoder::automatic},
        {"hw", UploadVideoEncoder::automatic},         {"", UploadVideoEncoder::automatic},
    };
    for (const auto& [stored, expected] : cases) {
        // As with the quality, a case without text means that the key itself is missing.
        if (stored)
            Prefs::instance().setString("upload_video_encoder", *stored);
        else
            Prefs::instance().remove("upload_video_encoder");
        EXPECT_EQ(loadSavedUploadVideoEncoder(), expected)
            << stored.value_or("<absent>").toStdString();
    }
}

TEST_F(PrefsTest, ComposerImageButtonModeReadsOnlyItsExactTexts) {
    using M = ComposerImageButtonMode;
    // "in_app" and "device" are the only texts here that change the mode. The enumerator name
    // "inAppCamera" is not accepted and gives recentGallery like other unlisted text, so code that
    // saves a mode has to write the short form.
    const std::vector<std::pair<std::optional<QString>, M>> cases = {
        {std::nullopt, M::recentGallery},
        {"in_app", M::inAppCamera},
        {"device", M::deviceCameraApp},
        {"recent_gallery", M::recentGallery},
        {"recentGallery", M::recentGallery},
        {"IN_APP", M::recentGallery},
        {"Device", M::recentGallery},
        {"inAppCamera", M::recentGallery},
        {"", M::recentGallery},
    };
    for (const auto& [stored, expected] : cases) {
        // Removing the key matters here as well, because the cases run against one file.
        if (stored)
            Prefs::instance().setString("composer_image_button_mode", *stored);
        else
            Prefs::instance().remove("composer_image_button_mode");
        EXPECT_EQ(loadSavedComposerImageButtonMode(), expected)
            << stored.value_or("<absent>").toStdString();
    }
    // This text carries the type name and the enumerator name, and so differs from the stored
    // form: inAppCamera is saved as "in_app". The two must not be mixed up, as the loader matches
    // only the stored texts.
    EXPECT_EQ(composerImageButtonModeText(M::inAppCamera), "ComposerImageButtonMode.inAppCamera");
    EXPECT_EQ(composerImageButtonModeText(M::deviceCameraApp),
              "ComposerImageButtonMode.deviceCameraApp");
    EXPECT_EQ(composerImageButtonModeText(M::recentGallery),
              "ComposerImageButtonMode.recentGallery");
}

TEST(UploadVideoSettings, QualitiesKeepTheirEdgesAndNamesRoundTrip) {
    // The sizes are pinned as numbers because the round trips below would not notice a changed
    // edge.
    EXPECT_EQ(uploadVideoMaxLongEdge(UploadVideoQuality::sd), 720);
    EXPECT_EQ(uploadVideoMaxLongEdge(UploadVideoQuality::hd), 1080);
    EXPECT_EQ(uploadVideoMaxLongEdge(UploadVideoQuality::twoK), 1440);
    // Checks that the name function and its parser undo each other for every listed quality. The
    // list is kept by hand, so a new quality has to be added here to be covered.
    for (auto q : {UploadVideoQuality::sd, UploadVideoQuality::hd, UploadVideoQuality::twoK})
        EXPECT_EQ(uploadVideoQualityFromName(uploadVideoQualityName(q)), q);
    // The same round trip for the encoders, automatic included, which must therefore have a name
    // of its own that parses back to it.
    for (auto e :
         {UploadVideoEncoder::automatic, UploadVideoEncoder::ffmpeg, UploadVideoEncoder::native})
        EXPECT_EQ(uploadVideoEncoderFromName(uploadVideoEncoderName(e)), e);
}
