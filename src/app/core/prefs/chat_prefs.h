#pragma once
// Fifteen saved choices about chats and media. Each has a loader that the
// start-up preload calls once, a preloaded value it stores the result in, and
// a notifier that starts from that value when first read, so screens read the
// saved choice synchronously. Setters change the state at once, then write
// the store; they return false when the write failed.
//
// The loaders are synchronous reads of the local preferences file (see
// BoolPreference); an absent or mistyped value gives the default.

#include "core/base/bool_preference.h"
#include "core/base/providers.h"
#include "core/prefs/upload_video_settings.h"

#include <QString>

#include <functional>

// ---- the twelve switches: key, default and preloaded value ----
BoolPreference& imdbPreviewsEnabledPreference();          // "imdb_previews_enabled", true
BoolPreference& youtubePreviewsEnabledPreference();       // "youtube_previews_enabled", true
BoolPreference& linkPreviewsEnabledPreference();          // "link_previews_enabled", true
BoolPreference& instagramPreviewsEnabledPreference();     // "instagram_previews_enabled", true
BoolPreference& tiktokPreviewsEnabledPreference();        // "tiktok_previews_enabled", true
BoolPreference& videoStartMutedPreference();              // "video_start_muted", true
BoolPreference& cameraVideoStabilizationPreference();     // "camera_video_stabilization", false
BoolPreference& cameraShutterSoundPreference();           // "camera_shutter_sound", true
BoolPreference& chatBubbleAnimationsPreference();         // "chat_bubble_animations", true
BoolPreference& composerFormatButtonEnabledPreference();  // "composer_format_button_enabled", false
BoolPreference& mediaPrefetchEnabledPreference();         // "media_prefetch_enabled", false
BoolPreference& compactChatMediaThumbnailsPreference();   // "compact_chat_media_thumbnails", false

// ---- loaders, in the order start-up calls them ----
bool loadSavedImdbPreviewsEnabled();
bool loadSavedYoutubePreviewsEnabled();
bool loadSavedLinkPreviewsEnabled();
bool loadSavedInstagramPreviewsEnabled();
bool loadSavedTiktokPreviewsEnabled();
bool loadSavedVideoStartMuted();
bool loadSavedCameraVideoStabilization();
bool loadSavedCameraShutterSound();
bool loadSavedChatBubbleAnimations();
bool loadSavedComposerFormatButtonEnabled();
enum class ComposerImageButtonMode { inAppCamera, deviceCameraApp, recentGallery };
ComposerImageButtonMode loadSavedComposerImageButtonMode();  // "composer_image_button_mode"
UploadVideoQuality loadSavedUploadVideoQuality();            // "upload_video_quality"
UploadVideoEncoder loadSavedUploadVideoEncoder();            // "upload_video_encoder"
bool loadSavedMediaPrefetchEnabled();
bool loadSavedCompactChatMediaThumbnails();

// ---- preloaded values of the three choices that are not switches ----
// "ComposerImageButtonMode.inAppCamera" and so on.
QString composerImageButtonModeText(ComposerImageButtonMode mode);
void setPreloadedComposerImageButtonMode(ComposerImageButtonMode mode);
ComposerImageButtonMode preloadedComposerImageButtonMode();
// Sets the preloaded quality and the upload preparation's default.
void preloadUploadVideoQualitySetting(UploadVideoQuality quality);
UploadVideoQuality preloadedUploadVideoQuality();
// Sets the preloaded encoder and the upload preparation's default.
void preloadUploadVideoEncoderSetting(UploadVideoEncoder encoder);
UploadVideoEncoder preloadedUploadVideoEncoder();
// Sets the preloaded prefetch switch and switches background prefetching.
void preloadMediaPrefetchEnabled(bool enabled);

// The background media prefetcher registers here to be switched on and off;
// it is told the current value at once. An empty function unregisters.
void setMediaPrefetchSwitch(std::function<void(bool enabled)> apply);

// Runs the fifteen loaders in start-up order and stores each value as its
// preloaded value (through the preload functions where there are some).
void preloadChatPreferences();

// ---- notifiers ----
class LinkPreviewsNotifier : public BoolPreferenceNotifier {
public:
    LinkPreviewsNotifier() : BoolPreferenceNotifier(linkPreviewsEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
class YoutubePreviewsNotifier : public BoolPreferenceNotifier {
public:
    YoutubePreviewsNotifier() : BoolPreferenceNotifier(youtubePreviewsEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
class ImdbPreviewsNotifier : public BoolPreferenceNotifier {
public:
    ImdbPreviewsNotifier() : BoolPreferenceNotifier(imdbPreviewsEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
class InstagramPreviewsNotifier : public BoolPreferenceNotifier {
public:
    InstagramPreviewsNotifier() : BoolPreferenceNotifier(instagramPreviewsEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
class TiktokPreviewsNotifier : public BoolPreferenceNotifier {
public:
    TiktokPreviewsNotifier() : BoolPreferenceNotifier(tiktokPreviewsEnabledPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
class ChatBubbleAnimationsNotifier : public BoolPreferenceNotifier {
public:
    ChatBubbleAnimationsNotifier() : BoolPreferenceNotifier(chatBubbleAnimationsPreference()) {}
    bool setEnabled(bool enabled) { return change(enabled); }
};
class VideoStartMutedNotifier : public BoolPreferenceNotifier {
public:
    VideoStartMutedNotifier() : BoolPreferenceNotifier(videoStartMutedPreference()) {}
    bool setStartMuted(bool muted) { return change(muted); }
};
class CompactChatMediaThumbnailsNotifier : public BoolPreferenceNotifier {
public:
    CompactChatMediaThumbnailsNotifier()
        : BoolPreferenceNotifier(compactChatMediaThumbnailsPreference()) {}
    // Also the preloaded value, so a notifier made again later agrees.
    bool setCompact(bool compact);
};
class MediaPrefetchEnabledNotifier : public BoolPreferenceNotifier {
public:
    MediaPrefetchEnabledNotifier() : BoolPreferenceNotifier(mediaPrefetchEnabledPreference()) {}
    // Prefetching switches at once (off drops what is queued).
    bool setEnabled(bool enabled);
};
// Read only in this build: the stored value, when an earlier version wrote one.
class ComposerFormatButtonNotifier : public BoolPreferenceNotifier {
public:
    ComposerFormatButtonNotifier()
        : BoolPreferenceNotifier(composerFormatButtonEnabledPreference()) {}
};
class CameraShutterSoundNotifier : public BoolPreferenceNotifier {
public:
    CameraShutterSoundNotifier() : BoolPreferenceNotifier(cameraShutterSoundPreference()) {}
};
class CameraVideoStabilizationNotifier : public BoolPreferenceNotifier {
public:
    CameraVideoStabilizationNotifier()
        : BoolPreferenceNotifier(cameraVideoStabilizationPreference()) {}
};

class UploadVideoQualityNotifier : public StateNotifier<UploadVideoQuality> {
public:
    UploadVideoQualityNotifier() : StateNotifier(preloadedUploadVideoQuality()) {}
    // The next upload uses the new quality.
    bool setQuality(UploadVideoQuality quality);
};
class UploadVideoEncoderNotifier : public StateNotifier<UploadVideoEncoder> {
public:
    UploadVideoEncoderNotifier() : StateNotifier(preloadedUploadVideoEncoder()) {}
};
class ComposerImageButtonModeNotifier : public StateNotifier<ComposerImageButtonMode> {
public:
    ComposerImageButtonModeNotifier() : StateNotifier(preloadedComposerImageButtonMode()) {}
};

extern const Provider<LinkPreviewsNotifier> linkPreviewsEnabledProvider;
extern const Provider<YoutubePreviewsNotifier> youtubePreviewsEnabledProvider;
extern const Provider<ImdbPreviewsNotifier> imdbPreviewsEnabledProvider;
extern const Provider<InstagramPreviewsNotifier> instagramPreviewsEnabledProvider;
extern const Provider<TiktokPreviewsNotifier> tiktokPreviewsEnabledProvider;
extern const Provider<CompactChatMediaThumbnailsNotifier> compactChatMediaThumbnailsProvider;
extern const Provider<ChatBubbleAnimationsNotifier> chatBubbleAnimationsEnabledProvider;
extern const Provider<VideoStartMutedNotifier> videoStartMutedProvider;
extern const Provider<MediaPrefetchEnabledNotifier> mediaPrefetchEnabledProvider;
extern const Provider<UploadVideoQualityNotifier> uploadVideoQualityProvider;
extern const Provider<UploadVideoEncoderNotifier> uploadVideoEncoderProvider;
extern const Provider<ComposerImageButtonModeNotifier> composerImageButtonModeProvider;
extern const Provider<ComposerFormatButtonNotifier> composerFormatButtonEnabledProvider;
extern const Provider<CameraShutterSoundNotifier> cameraShutterSoundProvider;
extern const Provider<CameraVideoStabilizationNotifier> cameraVideoStabilizationProvider;
