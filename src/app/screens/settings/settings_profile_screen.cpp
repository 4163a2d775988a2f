/*
 * Lets the signed-in user change photo, display name, password and biometric sign-in. Each action
 * starts a coroutine that gets the container and a weak pointer to the page, so work already sent
 * goes on if the page closes, while toasts and page state are skipped. Questions go through a
 * single prompt: ask() stores a callback, and answerPrompt() closes the prompt and calls it.
 * Profile answers from the server go into the session, whose change signal refreshes the page.
 * Actions report their end through finish().
 */
#include "screens/settings/settings_profile_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/session/session.h"
#include "core/settings/profile_api.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/contacts/avatar_pages.h"
#include "screens/people/connection_requests.h"
#include "services/media/media_dialogs.h"
#include "services/session/biometric_login.h"
#include "services/upload/media_service.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcProfile, "quillo.profile")

namespace {
namespace ProfileTexts {
const TextPair title{"Profile", "Profil"};
const TextPair changePhoto{"Change photo", "Fot\u00F3 m\u00F3dos\u00EDt\u00E1sa"};
const TextPair removeAvatar{"Remove avatar", "Avatar elt\u00E1vol\u00EDt\u00E1sa"};
const TextPair changeName{"Change display name",
                          "Megjelen\u00EDtett n\u00E9v m\u00F3dos\u00EDt\u00E1sa"};
const TextPair changePassword{"Change password", "Jelsz\u00F3 m\u00F3dos\u00EDt\u00E1sa"};
const TextPair biometric{"Biometric sign-in", "Biometrikus bejelentkez\u00E9s"};
const TextPair biometricSub{"Sign in with Face ID or fingerprint after signing out",
                            "Bejelentkez\u00E9s arcazonos\u00EDt\u00F3val vagy ujjlenyomattal "
                            "kijelentkez\u00E9s ut\u00E1n"};
const TextPair pickTitle{"Choose a profile photo", "V\u00E1lassz profilk\u00E9pet"};
const TextPair photoUpdated{"Profile photo updated", "Profilk\u00E9p friss\u00EDtve"};
const TextPair removeTitle{"Remove avatar?", "Avatar elt\u00E1vol\u00EDt\u00E1sa?"};
const TextPair removeBody{"Your profile photo will be removed.",
                          "A profilk\u00E9ped elt\u00E1vol\u00EDt\u00E1sra ker\u00FCl."};
const TextPair cancel{"Cancel", "M\u00E9gse"};
const TextPair remove{"Delete", "T\u00F6rl\u00E9s"};
const TextPair save{"Save", "Ment\u00E9s"};
const TextPair nameTitle{"Display name", "Megjelen\u00EDtett n\u00E9v"};
const TextPair nameHint{"Your name", "A neved"};
const TextPair passwordTitle{"New password", "\u00DAj jelsz\u00F3"};
const TextPair passwordHint{"Min 8 characters", "Legal\u00E1bb 8 karakter"};
const TextPair passwordChanged{"Password changed", "Jelsz\u00F3 megv\u00E1ltoztatva"};
const TextPair oneTimeTitle{"One-time password", "Egyszeri jelsz\u00F3"};
const TextPair oneTimeBody{
    "Enter your Quillo password once so the app can sign you in after you sign out. It stays "
    "encrypted on this device.",
    "Add meg egyszer a Quillo jelszavad, hogy kijelentkez\u00E9s ut\u00E1n is be tudj "
    "l\u00E9pni. Biztons\u00E1gosan, csak ezen az eszk\u00F6z\u00F6n t\u00E1rol\u00F3dik."};
const TextPair oneTimeHint{"Password", "Jelsz\u00F3"};
const TextPair enable{"Enable", "Bekapcsol\u00E1s"};
const TextPair biometricEnabled{"Biometric sign-in enabled",
                                "Biometrikus bejelentkez\u00E9s bekapcsolva"};
}  // namespace ProfileTexts

namespace pt = ProfileTexts;
using ProfileScreenPtr = QPointer<SettingsProfileScreenModel>;

// Does nothing once the page is gone, so the coroutines can call it on each way out without
// checking first.
void finishProfileAction(const ProfileScreenPtr& screen, const char* action, bool ok) {
    if (screen) screen->finish(action, ok);
}

// Logs the failure in any case, but shows a toast only while the page exists. `what` is used in
// the log line, as in "profile photo failed: ...", and never reaches the user.
void profileErrorToast(ProviderContainer* container, const ProfileScreenPtr& screen,
                       const char* what, const std::exception& e) {
    qCWarning(lcProfile).noquote() << what << "failed:" << e.what();
    if (screen) container->read(appToastProvider).error(apiErrorMessage(e));
}

// The server's answer is the account as it now is, whether or not the page
// still shows: the session takes it unless it has meanwhile signed out (or
// in as someone else).
void adoptUser(ProviderContainer* container, const AppUser& user) {
    SessionNotifier& session = container->read(sessionProvider);
    const auto& me = session.state().me;
    // If a request was sent by one account and the answer arrives after another has signed in, the
    // ids differ and the answer is dropped.
    if (me && me->id == user.id) session.updateMe(user);
}

// Finds out whether the biometric switch can be offered and how it stands. The stored state is
// asked for only on a supported device, so an unsupported one is reported as not enabled.
QCoro::Task<void> loadBiometricState(ProviderContainer* container, ProfileScreenPtr screen) {
    BiometricLoginService& biometric = container->read(biometricLoginServiceProvider);
    auto asking = biometric.isDeviceSupported();
    const bool supported = co_await std::move(asking);
    bool enabled = false;
    if (supported) {
        auto reading = biometric.isEnabled();
        enabled = co_await std::move(reading);
    }
    // The page may have been closed during either wait above, so the pointer is tested after the
    // last of them.
    if (!screen) co_return;
    screen->setBiometricState(supported, enabled);
    // The flag carries the support itself: an unsupported device ends with false although nothing
    // has failed.
    screen->finish("biometricState", supported);
}

// Takes a photo through picking, framing, uploading and saving. The arguments are passed by value,
// because the coroutine outlives the call that started it. Closing the page stops the work only
// before the upload; from then on it runs to its end.
QCoro::Task<void> runPhotoChange(ProviderContainer* container, ProfileScreenPtr screen) {
    const auto& l10n = container->read(appLocalizationsProvider);
    auto picking = container->read(mediaDialogsProvider).openImage(l10n.text(pt::pickTitle));
    const std::optional<QString> picked = co_await std::move(picking);
    // Covers a cancelled dialog, an empty path and a page closed while the dialog was open.
    if (!picked || picked->isEmpty() || !screen) {
        finishProfileAction(screen, "avatar", false);
        co_return;
    }
    auto cropping = openAvatarCrop(&container->read(appNavigatorProvider), *picked);
    const std::optional<QString> cropped = co_await std::move(cropping);
    if (!cropped || !screen) {
        // The framed file belongs to this coroutine once it has been returned. If the page closed
        // during framing, it has to be deleted here, since the removal at the end is not reached.
        if (cropped) QFile::remove(*cropped);
        finishProfileAction(screen, "avatar", false);
        co_return;
    }
    // Busy starts with the upload, not while the user is still picking and framing.
    screen->setBusy(true);
    bool ok = false;
    try {
        ApiClient* api = &container->read(apiProvider);
        // Retries wait on the app's clock, as every other upload's.
        MediaService service(*api, &container->read(clockProvider).clock());
        UploadFileOptions options;
        options.uploadKind = QStringLiteral("image");
        auto uploading = service.uploadFile(*cropped, options);
        const MediaInfo media = co_await std::move(uploading);
        // Uploading only yields an address for the picture. The account shows it after this second
        // request, whose answer is the updated user.
        auto saving = ProfileApi::setAvatar(api, media.url);
        const AppUser user = co_await std::move(saving);
        adoptUser(container, user);
        ok = true;
        if (screen) container->read(appToastProvider).success(l10n.text(pt::photoUpdated));
    } catch (const std::exception& e) {
        profileErrorToast(container, screen, "profile photo", e);
    }
    // The framed file was only the way to the server.
    QFile::remove(*cropped);
    // Busy is cleared before the result is announced, so a handler of actionFinished can start the
    // next action without being turned away.
    if (screen) screen->setBusy(false);
    finishProfileAction(screen, "avatar", ok);
}

// One profile change whose answer replaces the session's user; no toast
// when it works.
QCoro::Task<void> runProfileChange(ProviderContainer* container, ProfileScreenPtr screen,
                                   const char* action,
                                   std::function<QCoro::Task<AppUser>(ApiClient*)> request) {
    // Stays false unless both the request and adoptUser() complete, so an exception is reported as
    // a failed action.
    bool ok = false;
    try {
        // `request` is held by value in the coroutine, which keeps anything its lambda captured,
        // such as the new name, alive until the answer is here.
        auto sending = request(&container->read(apiProvider));
        const AppUser user = co_await std::move(sending);
        adoptUser(container, user);
        ok = true;
    } catch (const std::exception& e) {
        // The action name doubles as the log label here, for example "removeAvatar failed: ...".
        profileErrorToast(container, screen, action, e);
    }
    finishProfileAction(screen, action, ok);
}

// Sets the password on the server first and only then brings the stored biometric credentials into
// line. In the other order, a refused password would replace one that still works.
QCoro::Task<void> runPasswordChange(ProviderContainer* container, ProfileScreenPtr screen,
                                    QString password) {
    bool ok = false;
    try {
        auto sending = ProfileApi::setPassword(&container->read(apiProvider), password);
        const AppUser user = co_await std::move(sending);
        // A biometric sign-in must not go on with the password that no
        // longer works.
        BiometricLoginService& biometric = container->read(biometricLoginServiceProvider);
        auto checking = biometric.isEnabled();
        const bool stored = co_await std::move(checking);
        // Stored credentials are replaced only if there were some, so changing the password never
        // turns biometric sign-in on by itself. The email comes from the server's answer, not from
        // the session.
        if (stored) {
            auto storing = biometric.enable(user.email, password);
            co_await std::move(storing);
        }
        ok = true;
        if (screen)
            container->read(appToastProvider)
                .success(container->read(appLocalizationsProvider).text(pt::passwordChanged));
    } catch (const std::exception& e) {
        profileErrorToast(container, screen, "password", e);
    }
    finishProfileAction(screen, "password", ok);
}

// First half of switching biometric sign-in on. Passing the check stores nothing yet: it opens the
// password prompt, whose answer starts runBiometricStore().
QCoro::Task<void> runBiometricCheck(ProviderContainer* container, ProfileScreenPtr screen) {
    const auto& l10n = container->read(appLocalizationsProvider);
    auto checking =
        container->read(biometricLoginServiceProvider)
            .authenticate(l10n.state(), BiometricLoginService::enableReason(l10n.texts()));
    const bool passed = co_await std::move(checking);
    // A failed check ends the action here. A passed one sends no result yet; that comes from the
    // prompt's callback or from runBiometricStore().
    if (!passed || !screen) {
        finishProfileAction(screen, "biometric", false);
        co_return;
    }
    screen->askBiometricPassword();
}

// Second half of switching on. Email and password are copies, since the prompt's answer is gone,
// and the session may have changed, by the time the task resumes.
QCoro::Task<void> runBiometricStore(ProviderContainer* container, ProfileScreenPtr screen,
                                    QString email, QString password) {
    bool ok = false;
    try {
        auto storing = container->read(biometricLoginServiceProvider).enable(email, password);
        co_await std::move(storing);
        ok = true;
        if (screen) {
            // Support can be given as true without asking again, because setBiometric() turns away
            // devices that lack it.
            screen->setBiometricState(true, true);
            container->read(appToastProvider)
                .success(container->read(appLocalizationsProvider).text(pt::biometricEnabled));
        }
    } catch (const std::exception& e) {
        profileErrorToast(container, screen, "biometric sign-in", e);
    }
    finishProfileAction(screen, "biometric", ok);
}

// Needs neither a check nor a password, and shows no toast on success. If disable() throws, the
// model's flag is left as it was, so the switch goes on showing biometric sign-in as enabled.
QCoro::Task<void> runBiometricOff(ProviderContainer* container, ProfileScreenPtr screen) {
    bool ok = false;
    try {
        auto removing = container->read(biometricLoginServiceProvider).disable();
        co_await std::move(removing);
        ok = true;
        if (screen) screen->setBiometricState(true, false);
    } catch (const std::exception& e) {
        profileErrorToast(container, screen, "biometric sign-in off", e);
    }
    finishProfileAction(screen, "biometric", ok);
}
}  // namespace

SettingsProfileScreenModel::SettingsProfileScreenModel(ProviderContainer& container,
                                                       QObject* parent)
    : QObject(parent), m_container(container) {
    // Connected to the notifier's general change signal, so each session change makes the page
    // read the user again, including those made by adoptUser().
    connect(&container.read(sessionProvider), &NotifierBase::changed, this,
            &SettingsProfileScreenModel::userChanged);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    // After the first frame: the page shows at once, the card when known.
    QTimer::singleShot(0, this, [this] {
        fireAndForget(loadBiometricState(&m_container, ProfileScreenPtr(this)),
                      QStringLiteral("profile biometric state"));
    });
}

SettingsProfileScreenModel::~SettingsProfileScreenModel() = default;

QString SettingsProfileScreenModel::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

// Contains the texts of the page itself. Those of the dialogs are put into the Prompt by whichever
// method asks.
QVariant SettingsProfileScreenModel::texts() const {
    return QVariantMap{{QStringLiteral("title"), text(pt::title)},
                       {QStringLiteral("changePhoto"), text(pt::changePhoto)},
                       {QStringLiteral("removeAvatar"), text(pt::removeAvatar)},
                       {QStringLiteral("changeName"), text(pt::changeName)},
                       {QStringLiteral("changePassword"), text(pt::changePassword)},
                       {QStringLiteral("biometric"), text(pt::biometric)},
                       {QStringLiteral("biometricSub"), text(pt::biometricSub)}};
}

// Without a signed-in user this is an empty map, just as the name and email below are empty
// strings, so the page can still be bound during a sign-out.
QVariantMap SettingsProfileScreenModel::user() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? personToVariant(*me) : QVariantMap();
}

QString SettingsProfileScreenModel::displayName() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->displayName : QString();
}

QString SettingsProfileScreenModel::email() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->email : QString();
}

bool SettingsProfileScreenModel::canRemoveAvatar() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me && me->avatarUrl.has_value();
}

// A closed prompt has only the "open" key, so the page must test that before using the others. The
// cancel text is the same for all prompts and is therefore added here and not stored in each.
QVariantMap SettingsProfileScreenModel::prompt() const {
    if (!m_prompt) return {{QStringLiteral("open"), false}};
    return {{QStringLiteral("open"), true},
            {QStringLiteral("kind"), m_prompt->kind},
            {QStringLiteral("title"), m_prompt->title},
            {QStringLiteral("body"), m_prompt->body},
            {QStringLiteral("hint"), m_prompt->hint},
            {QStringLiteral("text"), m_prompt->text},
            {QStringLiteral("obscured"), m_prompt->obscured},
            {QStringLiteral("cancelText"), text(pt::cancel)},
            {QStringLiteral("okText"), m_prompt->okText},
            {QStringLiteral("danger"), m_prompt->danger}};
}

// Shows one prompt at a time. The callbacks may capture a plain `this`, because they are kept in
// m_onAnswer and called only by answerPrompt() on the same object.
void SettingsProfileScreenModel::ask(Prompt prompt,
                                     std::function<void(std::optional<QString>)> onAnswer) {
    // The open prompt is cancelled before its callback is overwritten, so its action still gets an
    // end. Asking for a name while the password prompt is open first reports "password" as false,
    // then shows the name prompt.
    if (m_prompt) answerPrompt(false);
    m_prompt = std::move(prompt);
    m_onAnswer = std::move(onAnswer);
    emit promptChanged();
}

void SettingsProfileScreenModel::answerPrompt(bool accepted, const QString& text) {
    // Makes a second answer harmless, such as a dialog that reports its closing after the button
    // was already pressed.
    if (!m_prompt) return;
    // The callback is taken out and the prompt reset before the callback runs. It may then call
    // ask() itself, and nothing afterwards would wipe the new prompt.
    auto onAnswer = std::exchange(m_onAnswer, {});
    m_prompt.reset();
    emit promptChanged();
    // Cancelling gives nullopt whatever was typed. Accepting gives a value even when the text is
    // empty, so callbacks can tell the two apart.
    if (onAnswer) onAnswer(accepted ? std::optional<QString>(text) : std::nullopt);
}

void SettingsProfileScreenModel::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit stateChanged();
}

// The two flags change together under one signal, so the page does not see a new support value
// next to an old enabled value.
void SettingsProfileScreenModel::setBiometricState(bool supported, bool enabled) {
    if (supported == m_biometricSupported && enabled == m_biometricEnabled) return;
    m_biometricSupported = supported;
    m_biometricEnabled = enabled;
    emit stateChanged();
}

// Action names are plain ASCII literals, so the Latin-1 conversion keeps them intact. The page
// tells actions apart by these strings, and a rename has to be made there too.
void SettingsProfileScreenModel::finish(const char* action, bool ok) {
    emit actionFinished(QString::fromLatin1(action), ok);
}

void SettingsProfileScreenModel::changeAvatar() {
    if (m_busy) return;
    fireAndForget(runPhotoChange(&m_container, ProfileScreenPtr(this)),
                  QStringLiteral("profile photo"));
}

void SettingsProfileScreenModel::removeAvatar() {
    // A call turned away here ends silently, without an actionFinished; the false result is sent
    // only for a prompt that was opened and then cancelled.
    if (m_busy || !canRemoveAvatar()) return;
    Prompt prompt;
    prompt.kind = QStringLiteral("confirm");
    prompt.title = text(pt::removeTitle);
    prompt.body = text(pt::removeBody);
    prompt.okText = text(pt::remove);
    prompt.danger = true;
    ask(std::move(prompt), [this](const std::optional<QString>& answer) {
        // Only the presence of an answer counts. A confirmation has no text field, so an accepted
        // one may well carry an empty string.
        if (!answer) {
            finish("removeAvatar", false);
            return;
        }
        // Removing is the same request as setting a photo, with an empty address in place of the
        // uploaded one.
        fireAndForget(
            runProfileChange(&m_container, ProfileScreenPtr(this), "removeAvatar",
                             [](ApiClient* api) { return ProfileApi::setAvatar(api, QString()); }),
            QStringLiteral("remove profile photo"));
    });
}

void SettingsProfileScreenModel::changeName() {
    const auto& me = m_container.read(sessionProvider).state().me;
    if (!me) return;
    Prompt prompt;
    prompt.kind = QStringLiteral("text");
    prompt.title = text(pt::nameTitle);
    prompt.hint = text(pt::nameHint);
    // Starts the field with the current name, so that accepting it untouched is recognised below
    // as no change.
    prompt.text = me->displayName;
    prompt.okText = text(pt::save);
    ask(std::move(prompt), [this](const std::optional<QString>& answer) {
        // A cancelled prompt becomes an empty name here and so shares the path of a blank one.
        // Typing "  Anna " gives "Anna".
        const QString name = answer.value_or(QString()).trimmed();
        // Read again and not taken from the outer call, because the user may have signed out or
        // been updated while the prompt was open.
        const auto& current = m_container.read(sessionProvider).state().me;
        // An empty or unchanged name sends no request and is reported as false, the same as a
        // cancel.
        if (name.isEmpty() || !current || name == current->displayName) {
            finish("name", false);
            return;
        }
        fireAndForget(runProfileChange(
                          &m_container, ProfileScreenPtr(this), "name",
                          [name](ApiClient* api) { return ProfileApi::setDisplayName(api, name); }),
                      QStringLiteral("display name"));
    });
}

void SettingsProfileScreenModel::changePassword() {
    Prompt prompt;
    prompt.kind = QStringLiteral("text");
    prompt.title = text(pt::passwordTitle);
    prompt.hint = text(pt::passwordHint);
    prompt.obscured = true;
    prompt.okText = text(pt::save);
    // Unlike the display name, the text is not trimmed, so spaces at either end are part of the
    // password. Only a cancel or an empty field stops here.
    ask(std::move(prompt), [this](const std::optional<QString>& answer) {
        // As typed: the server alone decides what a good password is.
        if (!answer || answer->isEmpty()) {
            finish("password", false);
            return;
        }
        fireAndForget(runPasswordChange(&m_container, ProfileScreenPtr(this), *answer),
                      QStringLiteral("password change"));
    });
}

// Starts the switch in either direction without touching the enabled flag. The flag follows once
// the credentials have been stored or removed, so a cancelled or failed attempt leaves it as it
// was.
void SettingsProfileScreenModel::setBiometric(bool enabled) {
    if (m_busy || !m_biometricSupported) return;
    if (enabled)
        fireAndForget(runBiometricCheck(&m_container, ProfileScreenPtr(this)),
                      QStringLiteral("biometric sign-in on"));
    else
        fireAndForget(runBiometricOff(&m_container, ProfileScreenPtr(this)),
                      QStringLiteral("biometric sign-in off"));
}

// Called by runBiometricCheck() after the device check has passed. The password is asked for
// because it has to be stored, and the session is read here only for the user and email.
void SettingsProfileScreenModel::askBiometricPassword() {
    Prompt prompt;
    prompt.kind = QStringLiteral("text");
    prompt.title = text(pt::oneTimeTitle);
    prompt.body = text(pt::oneTimeBody);
    prompt.hint = text(pt::oneTimeHint);
    prompt.obscured = true;
    prompt.okText = text(pt::enable);
    ask(std::move(prompt), [this](const std::optional<QString>& answer) {
        // The account is looked up when the answer comes, not when the prompt opens: after a
        // sign-out in between there is no email to store the password under, and the action ends
        // as false.
        const auto& me = m_container.read(sessionProvider).state().me;
        if (!answer || answer->isEmpty() || !me) {
            finish("biometric", false);
            return;
        }
        fireAndForget(runBiometricStore(&m_container, ProfileScreenPtr(this), me->email, *answer),
                      QStringLiteral("biometric sign-in on"));
    });
}

namespace {
// Registers the page by name for the navigator. The model is created without a parent, so the
// caller owns it, and the coroutines' weak pointers become null when it is deleted.
const PageRegistration profilePage{
    {QStringLiteral("SettingsProfileScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsProfileScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsProfileScreenModel(c);
     }}};
}  // namespace
