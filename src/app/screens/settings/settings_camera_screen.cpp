/*
 * Backs the camera settings page, where the user picks the default quality for video uploads. The
 * choice lives in the upload quality notifier: quality() reads it, chooseQuality() writes it, and
 * the notifier's change comes back through the constructor's listener as qualityChanged, so QML
 * reads the property again. Texts are looked up in the current language on each read, which is why
 * a language switch only has to emit textsChanged.
 */
#include "screens/settings/settings_camera_screen.h"

#include "core/prefs/chat_prefs.h"
#include "core/prefs/upload_video_settings.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"

#include <QVariantList>
#include <QVariantMap>

const TextPair kSettingsCameraRow{"Camera", "Kamera"};
const TextPair kSettingsCameraRowSubtitle{
    "Composer button, in-app camera, and video uploads",
    "Szerkeszt\u0151 gomb, alkalmaz\u00E1son bel\u00FCli kamera \u00E9s vide\u00F3 "
    "felt\u00F6lt\u00E9s"};

namespace {
namespace CameraTexts {
const TextPair section{"Video uploads", "Vide\u00F3 felt\u00F6lt\u00E9s"};
const TextPair qualityTitle{"Video upload quality",
                            "Vide\u00F3 felt\u00F6lt\u00E9si min\u0151s\u00E9g"};
const TextPair qualitySubtitle{
    "Default when sending videos \u2014 change for one clip in the editor",
    "Alap\u00E9rtelmezett k\u00FCld\u00E9skor \u2014 egy kliphez a szerkeszt\u0151ben "
    "v\u00E1ltoztathat\u00F3"};
}  // namespace CameraTexts
}  // namespace

SettingsCameraScreenModel::SettingsCameraScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The old and new values are ignored, because QML fetches the current one through quality()
    // after the signal.
    container.read(uploadVideoQualityProvider).listen(this, [this](const auto&, const auto&) {
        emit qualityChanged();
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

QVariant SettingsCameraScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return QVariantMap{
        {QStringLiteral("title"), l10n.text(kSettingsCameraRow)},
        {QStringLiteral("section"), l10n.text(CameraTexts::section)},
        {QStringLiteral("qualityTitle"), l10n.text(CameraTexts::qualityTitle)},
        {QStringLiteral("qualitySubtitle"), l10n.text(CameraTexts::qualitySubtitle)}};
}

// Uses the labels for both languages, which lets the property be CONSTANT. The order of this array
// is the order of the button's segments.
QVariant SettingsCameraScreenModel::qualities() const {
    QVariantList list;
    const std::pair<UploadVideoQuality, const char*> segments[] = {
        {UploadVideoQuality::sd, "SD"},
        {UploadVideoQuality::hd, "HD"},
        {UploadVideoQuality::twoK, "2K"}};
    for (const auto& [value, label] : segments)
        list.append(QVariantMap{{QStringLiteral("value"), uploadVideoQualityName(value)},
                                {QStringLiteral("label"), QString::fromLatin1(label)}});
    return list;
}

QString SettingsCameraScreenModel::quality() const {
    return uploadVideoQualityName(m_container.read(uploadVideoQualityProvider).state());
}

// Expects a name that qualities() gave out as a value, not a label.
void SettingsCameraScreenModel::chooseQuality(const QString& name) {
    const std::optional<UploadVideoQuality> chosen = uploadVideoQualityFromName(name);
    if (!chosen) return;
    UploadVideoQualityNotifier& notifier = m_container.read(uploadVideoQualityProvider);
    // Choosing the segment that is already current ends here, so the notifier is not asked to set
    // what it holds.
    if (*chosen == notifier.state()) return;
    notifier.setQuality(*chosen);
}

namespace {
// Built during static initialisation; the page name given here is the string a push must use. The
// model gets no parent, so the factory's caller has to take ownership of it.
const PageRegistration cameraPage{
    {QStringLiteral("SettingsCameraScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsCameraScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsCameraScreenModel(c);
     }}};
}  // namespace
