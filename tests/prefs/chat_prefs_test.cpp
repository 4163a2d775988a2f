// Chat preferences from the saved file to the notifiers, and back.

#include "core/prefs/chat_prefs.h"
#include "prefs_fixture.h"

#include <QFile>

namespace {

// The preloaded chat values live outside the store and outside a container, so they survive from
// one test to the next. This fixture therefore resets them before and after each test.
class ChatPrefsTest : public PrefsTest {
protected:
    void SetUp() override {
        // The base class has to run first: it points the store at a fresh file, and the preload
        // below then finds no keys and falls back to the defaults.
        PrefsTest::SetUp();
        preloadChatPreferences();  // every preloaded value back to its default
    }
    void TearDown() override {
        // Tests register lambdas that capture their own local vectors by reference. Those locals
        // are gone by now, and the preload below would call the switch, so it has to be dropped
        // first.
        setMediaPrefetchSwitch({});
        PrefsTest::TearDown();
        // Runs after the base class has lifted the path override, so that the values read from
        // this test's file do not stay behind in the preloaded state.
        preloadChatPreferences();
    }
};

// A setter under test: which notifier, how to call it, and its key.
struct SwitchSetter {
    const char* name;
    const char* key;
    // The result tells whether the write to the store succeeded, not whether the state changed.
    std::function<bool(ProviderContainer&, bool)> set;
    std::function<bool(ProviderContainer&)> state;
    // Returns a reference because the test connects to the changed signal of the very object the
    // container holds.
    std::function<NotifierBase&(ProviderContainer&)> notifier;
};

// Wraps notifiers of different types in one plain struct so that a single loop can test them all.
// N has to match in both the provider and the method, so pairing a provider with another
// notifier's setter does not compile.
template <class N>
SwitchSetter setter(const char* name, const char* key, const Provider<N>& provider,
                    bool (N::*method)(bool)) {
    // The provider is captured by reference and must outlive the returned setter, while the
    // container is passed in at call time so that every round can use a new one. The last lambda
    // spells out its return type because a deduced one would drop the reference.
    return {
        name, key,
        [&provider, method](ProviderContainer& c, bool v) { return (c.read(provider).*method)(v); },
        [&provider](ProviderContainer& c) { return c.read(provider).state(); },
        [&provider](ProviderContainer& c) -> NotifierBase& { return c.read(provider); }};
}

std::vector<SwitchSetter> switchSetters() {
    // The keys are written out as text, so a key renamed in the code fails here; under a new name,
    // choices already saved would no longer be found.
    return {
        setter("link", "link_previews_enabled", linkPreviewsEnabledProvider,
               &LinkPreviewsNotifier::setEnabled),
        setter("youtube", "youtube_previews_enabled", youtubePreviewsEnabledProvider,
               &YoutubePreviewsNotifier::setEnabled),
        setter("imdb", "imdb_previews_enabled", imdbPreviewsEnabledProvider,
               &ImdbPreviewsNotifier::setEnabled),
        setter("instagram", "instagram_previews_enabled", instagramPreviewsEnabledProvider,
               &InstagramPreviewsNotifier::setEnabled),
        setter("tiktok", "tiktok_previews_enabled", tiktokPreviewsEnabledProvider,
               &TiktokPreviewsNotifier::setEnabled),
        setter("bubbles", "chat_bubble_animations", chatBubbleAnimationsEnabledProvider,
               &ChatBubbleAnimationsNotifier::setEnabled),
        setter("video muted", "video_start_muted", videoStartMutedProvider,
               &VideoStartMutedNotifier::setStartMuted),
        setter("compact", "compact_chat_media_thumbnails", compactChatMediaThumbnailsProvider,
               &CompactChatMediaThumbnailsNotifier::setCompact),
        setter("prefetch", "media_prefetch_enabled", mediaPrefetchEnabledProvider,
               &MediaPrefetchEnabledNotifier::setEnabled),
    };
}

}  // namespace

TEST_F(ChatPrefsTest, PreloadHandsEverySavedValueToTheNotifiersAndTheUploadDefaults) {
    Prefs& prefs = Prefs::instance();
    // Every value stored here differs from its default, for example false for the previews and
    // "two_k" where the default is hd. A value that the preload failed to hand over would
    // therefore show up below.
    prefs.setBool("imdb_previews_enabled", false);
    prefs.setBool("youtube_previews_enabled", false);
    prefs.setBool("link_previews_enabled", false);
    prefs.setBool("instagram_previews_enabled", false);
    prefs.setBool("tiktok_previews_enabled", false);
    prefs.setBool("video_start_muted", false);
    prefs.setBool("camera_video_stabilization", true);
    prefs.setBool("camera_shutter_sound", false);
    prefs.setBool("chat_bubble_animations", false);
    prefs.setBool("composer_format_button_enabled", true);
    prefs.setString("composer_image_button_mode", "device");
    prefs.setString("upload_video_quality", "two_k");
    prefs.setString("upload_video_encoder", "native");
    prefs.setBool("media_prefetch_enabled", true);
    prefs.setBool("compact_chat_media_thumbnails", true);

    std::vector<bool> switched;
    setMediaPrefetchSwitch([&](bool on) { switched.push_back(on); });
    EXPECT_EQ(switched, std::vector<bool>{false}) << "told the current value when registered";
    preloadChatPreferences();
    // The first entry came from registering the switch and the second from the preload, which
    // passed on the stored true.
    EXPECT_EQ(switched, (std::vector<bool>{false, true}));
    EXPECT_EQ(defaultUploadVideoQuality(), UploadVideoQuality::twoK);
    EXPECT_EQ(defaultUploadVideoEncoder(), UploadVideoEncoder::native);

    // Created after the preload on purpose: a notifier takes the preloaded value when it is built
    // and does not look again later.
    ProviderContainer c;
    EXPECT_FALSE(c.read(imdbPreviewsEnabledProvider).state());
    EXPECT_FALSE(c.read(youtubePreviewsEnabledProvider).state());
    EXPECT_FALSE(c.read(linkPreviewsEnabledProvider).state());
    EXPECT_FALSE(c.read(instagramPreviewsEnabledProvider).state());
    EXPECT_FALSE(c.read(tiktokPreviewsEnabledProvider).state());
    EXPECT_FALSE(c.read(videoStartMutedProvider).state());
    EXPECT_TRUE(c.read(cameraVideoStabilizationProvider).state());
    EXPECT_FALSE(c.read(cameraShutterSoundProvider).state());
    EXPECT_FALSE(c.read(chatBubbleAnimationsEnabledProvider).state());
    EXPECT_TRUE(c.read(composerFormatButtonEnabledProvider).state());
    EXPECT_EQ(c.read(composerImageButtonModeProvider).state(),
              ComposerImageButtonMode::deviceCameraApp);
    EXPECT_EQ(c.read(uploadVideoQualityProvider).state(), UploadVideoQuality::twoK);
    EXPECT_EQ(c.read(uploadVideoEncoderProvider).state(), UploadVideoEncoder::native);
    EXPECT_TRUE(c.read(mediaPrefetchEnabledProvider).state());
    EXPECT_TRUE(c.read(compactChatMediaThumbnailsProvider).state());
}

TEST_F(ChatPrefsTest, NotifiersBuiltBeforeThePreloadKeepTheDefaultsTheyFound) {
    ProviderContainer c;
    // These reads build the notifiers, which fixes the values they start from before anything is
    // stored.
    EXPECT_TRUE(c.read(linkPreviewsEnabledProvider).state());
    EXPECT_EQ(c.read(uploadVideoQualityProvider).state(), UploadVideoQuality::hd);
    EXPECT_EQ(c.read(uploadVideoEncoderProvider).state(), UploadVideoEncoder::automatic);
    EXPECT_EQ(c.read(composerImageButtonModeProvider).state(),
              ComposerImageButtonMode::recentGallery);
    EXPECT_FALSE(c.read(mediaPrefetchEnabledProvider).state());

    Prefs::instance().setBool("link_previews_enabled", false);
    Prefs::instance().setString("upload_video_quality", "sd");
    // Replaces the preloaded values but does not reach into notifiers that already exist, so what
    // the views show does not change under them.
    preloadChatPreferences();
    EXPECT_TRUE(c.read(linkPreviewsEnabledProvider).state());
    EXPECT_EQ(c.read(uploadVideoQualityProvider).state(), UploadVideoQuality::hd);
    // The upload itself follows the saved choice at once.
    EXPECT_EQ(defaultUploadVideoQuality(), UploadVideoQuality::sd);
}

TEST_F(ChatPrefsTest, EverySetterChangesTheStateAtOnceAndTheNextStartReadsIt) {
    for (const SwitchSetter& s : switchSetters()) {
        SCOPED_TRACE(s.name);
        for (bool value : {true, false}) {
            // Storing the opposite first makes the moment of the write visible: the key holds
            // !value until the setter writes it.
            Prefs::instance().setBool(s.key, !value);
            ProviderContainer c;
            // Views hear the new state before the store is written.
            std::optional<bool> storedWhenNotified;
            // Declared after the variable the lambda captures, so it is destroyed first and takes
            // the connection with it before that variable goes away.
            QObject context;
            QObject::connect(&s.notifier(c), &NotifierBase::changed, &context,
                             [&] { storedWhenNotified = Prefs::instance().boolean(s.key); });
            EXPECT_TRUE(s.set(c, value));
            EXPECT_EQ(s.state(c), value);
            // Also proves that the signal fired, since the optional would otherwise still be
            // empty. That holds even when nothing changes: link previews start as true, and
            // setting true must still notify.
            EXPECT_EQ(storedWhenNotified, !value);
            // A second store on the same file sees only what has been written out, so the setter
            // may not leave the value in memory alone.
            EXPECT_EQ(reopened().boolean(s.key), value) << "flushed to the file";
        }
    }
}

TEST_F(ChatPrefsTest, CompactThumbnailsAlsoMoveThePreloadedValue) {
    {
        // This container is gone before the next one is made, so the true read there can only have
        // come through the preloaded value.
        ProviderContainer c;
        c.read(compactChatMediaThumbnailsProvider).setCompact(true);
    }
    ProviderContainer later;
    EXPECT_TRUE(later.read(compactChatMediaThumbnailsProvider).state());
    // An ordinary switch does not: a notifier made again starts from the preload.
    {
        ProviderContainer c;
        // Changes this container's notifier and the store, but not the preloaded value. The link
        // notifier in the later container is first built by the read below and so still starts as
        // true.
        c.read(linkPreviewsEnabledProvider).setEnabled(false);
    }
    EXPECT_TRUE(later.read(linkPreviewsEnabledProvider).state());
}

TEST_F(ChatPrefsTest, PrefetchSwitchFollowsTheSetterAtOnce) {
    std::vector<bool> switched;
    setMediaPrefetchSwitch([&](bool on) { switched.push_back(on); });
    ProviderContainer c;
    auto& notifier = c.read(mediaPrefetchEnabledProvider);
    notifier.setEnabled(true);
    notifier.setEnabled(false);
    // One call on registration with the current false, then one for each setter call, in order and
    // without waiting for a new preload.
    EXPECT_EQ(switched, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(mediaPrefetchEnabledPreference().preloaded());
    EXPECT_EQ(reopened().boolean("media_prefetch_enabled"), false);
}

TEST_F(ChatPrefsTest, QualitySetterStoresItsTextAndTheNextUploadUsesIt) {
    ProviderContainer c;
    auto& notifier = c.read(uploadVideoQualityProvider);
    // hd is the default and comes last, when the state is sd, so storing it is a real change too.
    const std::vector<std::pair<UploadVideoQuality, QString>> cases = {
        {UploadVideoQuality::twoK, "two_k"},
        {UploadVideoQuality::sd, "sd"},
        {UploadVideoQuality::hd, "hd"},
    };
    for (const auto& [quality, text] : cases) {
        EXPECT_TRUE(notifier.setQuality(quality));
        EXPECT_EQ(notifier.state(), quality);
        // The choice has to agree in every place it is read from: the notifier, the upload
        // default, the preloaded value, the file's text, and the loader that turns that text back
        // into a quality.
        EXPECT_EQ(defaultUploadVideoQuality(), quality);
        EXPECT_EQ(preloadedUploadVideoQuality(), quality);
        EXPECT_EQ(reopened().string("upload_video_quality"), text);
        EXPECT_EQ(loadSavedUploadVideoQuality(), quality);
    }
}

TEST_F(ChatPrefsTest, AFailedWriteReachesTheCallerAfterTheStateChanged) {
    // The store's folder cannot exist: its parent is a plain file.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Moves the store away from the file that SetUp chose. The preloaded values stay at their
    // defaults because no preload runs here.
    Prefs::overridePath(dir.filePath("blocker/prefs.ini"));

    ProviderContainer c;
    auto& links = c.read(linkPreviewsEnabledProvider);
    // The false result is the caller's only sign here that the choice was not saved. The state is
    // not rolled back, so the switch stays off for this run.
    EXPECT_FALSE(links.setEnabled(false));
    EXPECT_FALSE(links.state());
    auto& quality = c.read(uploadVideoQualityProvider);
    EXPECT_FALSE(quality.setQuality(UploadVideoQuality::sd));
    EXPECT_EQ(quality.state(), UploadVideoQuality::sd);
    // The upload default follows the new choice as well, even though its write failed.
    EXPECT_EQ(defaultUploadVideoQuality(), UploadVideoQuality::sd);
}
