/*
 * Loads the saved chat and media choices, keeps a preloaded copy of each for the running program,
 * and writes some of them back when a setter is called. At start-up preloadChatPreferences reads
 * the store and fills the copies; notifiers made afterwards start from them. It therefore has to
 * run before the first notifier is made. Video quality, video encoder and media prefetching also
 * pass their value on to the code that acts on it, so their copies should be changed through the
 * preload functions.
 */
#include "core/prefs/chat_prefs.h"

#include "core/base/prefs.h"

namespace {

// These strings are the names under which choices are stored. Changing one makes a value saved
// earlier read as absent, so the default returns.
const QString kComposerImageButtonModeKey = QStringLiteral("composer_image_button_mode");
const QString kUploadVideoQualityKey = QStringLiteral("upload_video_quality");
const QString kUploadVideoEncoderKey = QStringLiteral("upload_video_encoder");

// These starting values are what the getters give before the preload has run. They match the
// fallbacks in the loaders below, and the two should change together.
ComposerImageButtonMode preloadedImageButtonMode = ComposerImageButtonMode::recentGallery;
UploadVideoQuality preloadedQuality = UploadVideoQuality::hd;
UploadVideoEncoder preloadedEncoder = UploadVideoEncoder::automatic;

// Holds the one registered switch function, empty until somebody registers. Being a local static,
// it is constructed on first use and so does not depend on the initialization order of other
// globals.
std::function<void(bool)>& mediaPrefetchSwitch() {
    static std::function<void(bool)> apply;
    return apply;
}

}  // namespace

// Each accessor owns one local static made at its first call, and later calls return the same
// object. That sharing lets the preload store a value which a notifier built later finds. The key
// must be a string literal, as QStringLiteral requires.
#define QUILLO_BOOL_PREFERENCE(name, key, fallback)                      \
    BoolPreference& name() {                                             \
        static BoolPreference preference(QStringLiteral(key), fallback); \
        return preference;                                               \
    }

QUILLO_BOOL_PREFERENCE(imdbPreviewsEnabledPreference, "imdb_previews_enabled", true)
QUILLO_BOOL_PREFERENCE(youtubePreviewsEnabledPreference, "youtube_previews_enabled", true)
QUILLO_BOOL_PREFERENCE(linkPreviewsEnabledPreference, "link_previews_enabled", true)
QUILLO_BOOL_PREFERENCE(instagramPreviewsEnabledPreference, "instagram_previews_enabled", true)
QUILLO_BOOL_PREFERENCE(tiktokPreviewsEnabledPreference, "tiktok_previews_enabled", true)
QUILLO_BOOL_PREFERENCE(videoStartMutedPreference, "video_start_muted", true)
QUILLO_BOOL_PREFERENCE(cameraVideoStabilizationPreference, "camera_video_stabilization", false)
QUILLO_BOOL_PREFERENCE(cameraShutterSoundPreference, "camera_shutter_sound", true)
QUILLO_BOOL_PREFERENCE(chatBubbleAnimationsPreference, "chat_bubble_animations", true)
QUILLO_BOOL_PREFERENCE(composerFormatButtonEnabledPreference, "composer_format_button_enabled",
                       false)
QUILLO_BOOL_PREFERENCE(mediaPrefetchEnabledPreference, "media_prefetch_enabled", false)
QUILLO_BOOL_PREFERENCE(compactChatMediaThumbnailsPreference, "compact_chat_media_thumbnails", false)

#undef QUILLO_BOOL_PREFERENCE

bool loadSavedImdbPreviewsEnabled() {
    // Like the loaders below, this hands the value to its caller; preloadChatPreferences is what
    // stores it as the preloaded one.
    return imdbPreviewsEnabledPreference().load();
}
bool loadSavedYoutubePreviewsEnabled() {
    return youtubePreviewsEnabledPreference().load();
}
bool loadSavedLinkPreviewsEnabled() {
    return linkPreviewsEnabledPreference().load();
}
bool loadSavedInstagramPreviewsEnabled() {
    return instagramPreviewsEnabledPreference().load();
}
bool loadSavedTiktokPreviewsEnabled() {
    return tiktokPreviewsEnabledPreference().load();
}
bool loadSavedVideoStartMuted() {
    return videoStartMutedPreference().load();
}
bool loadSavedCameraVideoStabilization() {
    return cameraVideoStabilizationPreference().load();
}
bool loadSavedCameraShutterSound() {
    return cameraShutterSoundPreference().load();
}
bool loadSavedChatBubbleAnimations() {
    return chatBubbleAnimationsPreference().load();
}
bool loadSavedComposerFormatButtonEnabled() {
    return composerFormatButtonEnabledPreference().load();
}
bool loadSavedMediaPrefetchEnabled() {
    return mediaPrefetchEnabledPreference().load();
}
bool loadSavedCompactChatMediaThumbnails() {
    return compactChatMediaThumbnailsPreference().load();
}

// Only "in_app" and "device" are ever written; the gallery of recent photos
// is what every other text means.
ComposerImageButtonMode loadSavedComposerImageButtonMode() {
    // An absent value equals neither word, so it falls through to the gallery without a check of
    // its own.
    const auto stored = Prefs::instance().string(kComposerImageButtonModeKey);
    if (stored == QLatin1String("in_app")) return ComposerImageButtonMode::inAppCamera;
    if (stored == QLatin1String("device")) return ComposerImageButtonMode::deviceCameraApp;
    return ComposerImageButtonMode::recentGallery;
}

// There are two ways to the default: nothing stored, or a stored name that
// uploadVideoQualityFromName does not recognize.
UploadVideoQuality loadSavedUploadVideoQuality() {
    const auto stored = Prefs::instance().string(kUploadVideoQualityKey);
    if (!stored) return UploadVideoQuality::hd;
    return uploadVideoQualityFromName(*stored).value_or(UploadVideoQuality::hd);
}

// Falls back in the same two cases as the quality, here to `automatic`.
UploadVideoEncoder loadSavedUploadVideoEncoder() {
    const auto stored = Prefs::instance().string(kUploadVideoEncoderKey);
    if (!stored) return UploadVideoEncoder::automatic;
    return uploadVideoEncoderFromName(*stored).value_or(UploadVideoEncoder::automatic);
}

// This text is not the stored form. The store holds "in_app" where this gives
// "ComposerImageButtonMode.inAppCamera", and the loader would read the latter as the gallery.
QString composerImageButtonModeText(ComposerImageButtonMode mode) {
    switch (mode) {
        case ComposerImageButtonMode::inAppCamera:
            return QStringLiteral("ComposerImageButtonMode.inAppCamera");
        case ComposerImageButtonMode::deviceCameraApp:
            return QStringLiteral("ComposerImageButtonMode.deviceCameraApp");
        case ComposerImageButtonMode::recentGallery:
            break;
    }
    return QStringLiteral("ComposerImageButtonMode.recentGallery");
}

// Changes only the copy in memory: nothing is saved, and a notifier that already exists keeps its
// state because it took the value when it was constructed.
void setPreloadedComposerImageButtonMode(ComposerImageButtonMode mode) {
    preloadedImageButtonMode = mode;
}
ComposerImageButtonMode preloadedComposerImageButtonMode() {
    return preloadedImageButtonMode;
}

// Both values must move together, or a notifier made later would show one quality while uploads
// default to another.
void preloadUploadVideoQualitySetting(UploadVideoQuality quality) {
    preloadedQuality = quality;
    setDefaultUploadVideoQuality(quality);
}
UploadVideoQuality preloadedUploadVideoQuality() {
    return preloadedQuality;
}

void preloadUploadVideoEncoderSetting(UploadVideoEncoder encoder) {
    preloadedEncoder = encoder;
    setDefaultUploadVideoEncoder(encoder);
}
UploadVideoEncoder preloadedUploadVideoEncoder() {
    return preloadedEncoder;
}

void preloadMediaPrefetchEnabled(bool enabled) {
    mediaPrefetchEnabledPreference().setPreloaded(enabled);
    // With no function registered the value is only stored; setMediaPrefetchSwitch delivers it
    // when one arrives.
    if (const auto& apply = mediaPrefetchSwitch()) apply(enabled);
}

// Replaces any function registered earlier, then calls the new one with the preloaded value.
// Registration and preload can thus come in either order: if true was preloaded first, the
// function is called with true here.
void setMediaPrefetchSwitch(std::function<void(bool enabled)> apply) {
    mediaPrefetchSwitch() = std::move(apply);
    if (const auto& now = mediaPrefetchSwitch()) now(mediaPrefetchEnabledPreference().preloaded());
}

void preloadChatPreferences() {
    imdbPreviewsEnabledPreference().setPreloaded(loadSavedImdbPreviewsEnabled());
    youtubePreviewsEnabledPreference().setPreloaded(loadSavedYoutubePreviewsEnabled());
    linkPreviewsEnabledPreference().setPreloaded(loadSavedLinkPreviewsEnabled());
    instagramPreviewsEnabledPreference().setPreloaded(loadSavedInstagramPreviewsEnabled());
    tiktokPreviewsEnabledPreference().setPreloaded(loadSavedTiktokPreviewsEnabled());
    videoStartMutedPreference().setPreloaded(loadSavedVideoStartMuted());
    cameraVideoStabilizationPreference().setPreloaded(loadSavedCameraVideoStabilization());
    cameraShutterSoundPreference().setPreloaded(loadSavedCameraShutterSound());
    chatBubbleAnimationsPreference().setPreloaded(loadSavedChatBubbleAnimations());
    composerFormatButtonEnabledPreference().setPreloaded(loadSavedComposerFormatButtonEnabled());
    setPreloadedComposerImageButtonMode(loadSavedComposerImageButtonMode());
    preloadUploadVideoQualitySetting(loadSavedUploadVideoQuality());
    preloadUploadVideoEncoderSetting(loadSavedUploadVideoEncoder());
    // Unlike the plain setPreloaded calls around it, this one also calls the registered switch, if
    // there is one.
    preloadMediaPrefetchEnabled(loadSavedMediaPrefetchEnabled());
    compactChatMediaThumbnailsPreference().setPreloaded(loadSavedCompactChatMediaThumbnails());
}

// The preloaded value is set before the change and stays set even if the result is false.
bool CompactChatMediaThumbnailsNotifier::setCompact(bool compact) {
    compactChatMediaThumbnailsPreference().setPreloaded(compact);
    return change(compact);
}

// State and prefetching switch before the save, and neither is rolled back when the save returns
// false: the choice then holds for this run although it was not stored.
bool MediaPrefetchEnabledNotifier::setEnabled(bool enabled) {
    setState(enabled);
    preloadMediaPrefetchEnabled(enabled);
    return preference().save(enabled);
}

// The quality is stored by name, the form that loadSavedUploadVideoQuality turns back into a
// value. The result comes from sync alone; by then the state and the upload default have already
// changed.
bool UploadVideoQualityNotifier::setQuality(UploadVideoQuality quality) {
    setState(quality);
    preloadUploadVideoQualitySetting(quality);
    Prefs& prefs = Prefs::instance();
    prefs.setString(kUploadVideoQualityKey, uploadVideoQualityName(quality));
    return prefs.sync();
}

// The notifier is constructed when the lambda runs, not when this global is initialized, so it
// picks up the value preloaded by then. The container is not needed, because these notifiers
// depend on no other provider.
#define QUILLO_PROVIDER(type, name) \
    const Provider<type> name{[](ProviderContainer&) { return std::make_unique<type>(); }};

QUILLO_PROVIDER(LinkPreviewsNotifier, linkPreviewsEnabledProvider)
QUILLO_PROVIDER(YoutubePreviewsNotifier, youtubePreviewsEnabledProvider)
QUILLO_PROVIDER(ImdbPreviewsNotifier, imdbPreviewsEnabledProvider)
QUILLO_PROVIDER(InstagramPreviewsNotifier, instagramPreviewsEnabledProvider)
QUILLO_PROVIDER(TiktokPreviewsNotifier, tiktokPreviewsEnabledProvider)
QUILLO_PROVIDER(CompactChatMediaThumbnailsNotifier, compactChatMediaThumbnailsProvider)
QUILLO_PROVIDER(ChatBubbleAnimationsNotifier, chatBubbleAnimationsEnabledProvider)
QUILLO_PROVIDER(VideoStartMutedNotifier, videoStartMutedProvider)
QUILLO_PROVIDER(MediaPrefetchEnabledNotifier, mediaPrefetchEnabledProvider)
QUILLO_PROVIDER(UploadVideoQualityNotifier, uploadVideoQualityProvider)
QUILLO_PROVIDER(UploadVideoEncoderNotifier, uploadVideoEncoderProvider)
QUILLO_PROVIDER(ComposerImageButtonModeNotifier, composerImageButtonModeProvider)
QUILLO_PROVIDER(ComposerFormatButtonNotifier, composerFormatButtonEnabledProvider)
QUILLO_PROVIDER(CameraShutterSoundNotifier, cameraShutterSoundProvider)
QUILLO_PROVIDER(CameraVideoStabilizationNotifier, cameraVideoStabilizationProvider)

#undef QUILLO_PROVIDER
