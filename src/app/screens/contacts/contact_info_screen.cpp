/*
 * Backs the contact page: it gathers what the app knows of one person and one conversation, and
 * carries out the page's actions. The constructor subscribes to the sources and relays their
 * changes as one `changed` signal, after which the getters read the current values again. Slow
 * actions run as free coroutines that hold the screen only through a QPointer, since the page may
 * close while they wait. They check that pointer after each wait and report through
 * actionFinished. Two flags, m_busy and m_deletingMedia, keep conflicting actions from starting
 * twice.
 */
#include "screens/contacts/contact_info_screen.h"

#include "core/base/async.h"
#include "core/chat/chat_controller.h"
#include "core/chat/chat_wallpaper.h"
#include "core/chat/contact_prefs.h"
#include "core/location/kitten_battery.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/people/presence_texts.h"
#include "core/prefs/nivora_routine_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "e2e/e2e_service.h"
#include "screens/contacts/avatar_pages.h"
#include "screens/contacts/contact_info_texts.h"
#include "screens/media/media_gallery_screen.h"
#include "screens/people/connection_requests.h"
#include "services/media/media_dialogs.h"
#include "widgets/people/avatar.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcContactInfo, "quillo.contact_info")

namespace cit = ContactInfoTexts;

namespace {
// The value of a dialog's confirming button. Cancel carries an empty value, and the handlers treat
// everything other than this as a refusal.
const QString kContactInfoOk = QStringLiteral("ok");
using ContactScreenPtr = QPointer<ContactInfoScreenModel>;

// Safe to call after the page has closed itself: a screen that is gone simply gets no signal.
void finishContactAction(const ContactScreenPtr& screen, const char* action, bool ok) {
    if (screen) emit screen->actionFinished(QString::fromLatin1(action), ok);
}

// Shows the error only while the page is still there; once the user has left, a failure raises no
// toast.
void contactErrorToast(ProviderContainer* container, const ContactScreenPtr& screen,
                       const std::exception& e) {
    if (screen) container->read(appToastProvider).error(apiErrorMessage(e));
}

// The id is held by value and the screen weakly, so the read can finish after the page is gone. A
// failure is logged and passed on as an empty state, which takeMeState records as failed.
QCoro::Task<void> fetchMeState(ProviderContainer* container, ContactScreenPtr screen,
                               QString conversationId) {
    std::optional<ConversationMeState> state;
    try {
        auto reading = container->read(conversationsProvider).meState(conversationId);
        state = co_await std::move(reading);
    } catch (const std::exception& e) {
        qCInfo(lcContactInfo).noquote() << "me-state failed:" << e.what();
    }
    if (screen) screen->takeMeState(state);
}

// Goes from file dialog to crop page to stored picture. Leaving at either of the first two steps
// ends it quietly, without an actionFinished signal.
QCoro::Task<void> pickLocalAvatar(ProviderContainer* container, ContactScreenPtr screen,
                                  QString userId) {
    const auto& l10n = container->read(appLocalizationsProvider);
    auto picking = container->read(mediaDialogsProvider).openImage(l10n.text(cit::pickTitle));
    const std::optional<QString> picked = co_await std::move(picking);
    // The dialog may have outlived the page, so the screen is tested again before a crop page is
    // pushed over whatever is open now.
    if (!picked || picked->isEmpty() || !screen) co_return;
    auto cropping = openAvatarCrop(&container->read(appNavigatorProvider), *picked);
    const std::optional<QString> cropped = co_await std::move(cropping);
    if (!cropped || !screen) co_return;
    // Busy covers only the storing, not the time spent in the dialog or on the crop page.
    screen->setBusy(true);
    bool ok = false;
    try {
        container->read(contactPrefsProvider).saveLocalAvatar(userId, *cropped);
        ok = true;
        // The framed file was only the way here; the stored copy is what stays.
        QFile::remove(*cropped);
        // Goes through the shared events object, so other places showing this contact can follow
        // too. This page hears it through its own connection, which matches on the user id.
        if (screen) emit ContactPictureEvents::instance().changed(userId);
    } catch (const std::exception& e) {
        qCWarning(lcContactInfo).noquote() << "storing the contact picture failed:" << e.what();
    }
    if (screen) screen->setBusy(false);
    finishContactAction(screen, "avatar", ok);
}

// Expects the caller to have set busy, and clears it on success and failure alike.
QCoro::Task<void> runHideFromChats(ProviderContainer* container, ContactScreenPtr screen,
                                   QString conversationId, bool hidden) {
    const auto& l10n = container->read(appLocalizationsProvider);
    bool ok = false;
    try {
        auto storing =
            container->read(conversationsProvider).setHiddenFromChats(conversationId, hidden);
        co_await std::move(storing);
        ok = true;
        if (screen) {
            // The switch's value is read afresh instead of being assumed from `hidden`, so it
            // shows what was really stored.
            screen->reloadMeState();
            container->read(appToastProvider)
                .success(l10n.text(hidden ? cit::hiddenFromChatsToast : cit::shownInChatsToast));
        }
    } catch (const std::exception& e) {
        contactErrorToast(container, screen, e);
    }
    if (screen) screen->setBusy(false);
    finishContactAction(screen, "hide", ok);
}

// Empties (or, with `deleting`, deletes for this user) the chat, then clears
// what this device holds of it.
QCoro::Task<void> runEmptyOrDelete(ProviderContainer* container, ContactScreenPtr screen,
                                   QString conversationId, bool deleting) {
    const auto& l10n = container->read(appLocalizationsProvider);
    bool ok = false;
    try {
        // Copied before the request, because the chat's own list may be emptied by it and the
        // purge needs to know which messages there were. With no chat at hand the list stays
        // empty.
        QList<Message> copy;
        if (auto chat = container->peek(chatProvider, conversationId))
            copy = chat->state().messages;
        auto& conversations = container->read(conversationsProvider);
        auto asking = deleting ? conversations.deleteForMe(conversationId)
                               : conversations.clearChat(conversationId);
        co_await std::move(asking);
        // Only reached once the request has succeeded; if it throws, what this device holds is
        // left alone.
        auto purging = purgeConversationLocally(container, conversationId, copy);
        co_await std::move(purging);
        ok = true;
        if (screen) {
            container->read(appToastProvider)
                .success(l10n.text(deleting ? cit::deletedToast : cit::emptiedToast));
            // Busy is cleared first, as closing the pages may destroy the screen.
            screen->setBusy(false);
            // Deleting also closes the chat page beneath, which would have nothing left to show;
            // emptying closes just this page and returns to the chat.
            screen->closePages(deleting ? 2 : 1);
        }
    } catch (const std::exception& e) {
        contactErrorToast(container, screen, e);
        if (screen) screen->setBusy(false);
    }
    finishContactAction(screen, deleting ? "delete" : "empty", ok);
}

// Holds no busy flag; the outcome is shown by emitting `changed`, which makes the page read
// encrypted() again.
QCoro::Task<void> runEncryption(ProviderContainer* container, ContactScreenPtr screen,
                                QString conversationId, bool enabled) {
    bool ok = false;
    try {
        E2eService& e2e = container->read(e2eServiceProvider);
        auto switching = enabled ? e2e.enableE2e(conversationId) : e2e.disableE2e(conversationId);
        co_await std::move(switching);
        ok = true;
    } catch (const E2ePartnerKeysMissing&) {
        // Missing partner keys get a message of their own, since the general error text would not
        // tell the user why the switch can't be turned on.
        if (screen)
            container->read(appToastProvider)
                .error(container->read(appLocalizationsProvider).text(cit::partnerHasNoKeys));
    } catch (const std::exception& e) {
        contactErrorToast(container, screen, e);
    }
    if (screen) emit screen->changed();  // the switch shows the conversation's value again
    finishContactAction(screen, "encryption", ok);
}

QCoro::Task<void> runHideSeen(ProviderContainer* container, ContactScreenPtr screen, QString userId,
                              bool hidden) {
    bool ok = false;
    try {
        auto changing = container->read(privacySettingsProvider).setHideSeenFrom(userId, hidden);
        co_await std::move(changing);
        ok = true;
    } catch (const std::exception& e) {
        // A switch that silently springs back would look like it worked.
        qCWarning(lcContactInfo).noquote() << "hide seen status failed:" << e.what();
        contactErrorToast(container, screen, e);
    }
    // Emitted after success and failure alike, so the switch returns to the value in the privacy
    // settings.
    if (screen) emit screen->changed();
    finishContactAction(screen, "hideSeen", ok);
}

// Removes the chat's photos and videos from this device, then refreshes the preview and closes the
// page. On failure the page stays open with an error toast.
QCoro::Task<void> runDeleteAllMedia(ProviderContainer* container, ContactScreenPtr screen,
                                    QString conversationId) {
    bool ok = false;
    try {
        auto removing =
            removeChatPhotosAndVideos(container, conversationId, &MediaCache::instance());
        const int count = co_await std::move(removing);
        qCInfo(lcContactInfo) << "media hidden on this device:" << count;
        ok = true;
    } catch (const std::exception& e) {
        qCWarning(lcContactInfo).noquote() << "deleting the chat's media failed:" << e.what();
        contactErrorToast(container, screen, e);
    }
    // Runs whatever the outcome and even without the screen, because the preview belongs to the
    // container and may be in use elsewhere.
    if (auto preview = container->peek(contactMediaPreviewProvider, conversationId))
        preview->reload();
    if (screen) {
        screen->setDeletingMedia(false);
        if (ok) {
            container->read(appToastProvider)
                .success(container->read(appLocalizationsProvider).text(cit::mediaRemovedToast));
            screen->closePages(1);
        }
    }
    finishContactAction(screen, "deleteMedia", ok);
}
}  // namespace

ContactInfoScreenModel::ContactInfoScreenModel(ProviderContainer& container, QString userId,
                                               QString conversationId, QObject* parent)
    : InfoDialogHost(parent)
    , m_container(container)
    , m_userId(std::move(userId))
    , m_conversationId(std::move(conversationId)) {
    // Made while being pushed: the top route is still the one beneath.
    const AppRoute& beneath = container.read(appNavigatorProvider).top();
    // Remembered only when the page beneath is the chat of this very conversation. Otherwise the
    // id keeps its initial value and closePages won't close a second page.
    if (beneath.page.kind == u"ChatScreen" &&
        beneath.page.args.value(QStringLiteral("conversationId")).toString() == m_conversationId)
        m_chatRouteId = beneath.id;
    // One relay serves nearly every source, so a single signal tells the page to read all its
    // values again.
    auto relay = [this] { emit changed(); };
    // The acquired handles are kept in members because the getters read their state() for as long
    // as the page lives.
    m_conversation = container.acquire(conversationByIdProvider, m_conversationId);
    connect(m_conversation.get(), &NotifierBase::changed, this, relay);
    connect(&container.read(usersProvider), &NotifierBase::changed, this, relay);
    m_showPresence = container.acquire(showPresenceToUserProvider, m_userId);
    connect(m_showPresence.get(), &NotifierBase::changed, this, relay);
    m_nickname = container.acquire(contactNicknameProvider, m_userId);
    connect(m_nickname.get(), &NotifierBase::changed, this, relay);
    connect(&container.read(privacySettingsProvider), &NotifierBase::changed, this, relay);
    connect(&container.read(nivoraMorningRoutineProvider), &NotifierBase::changed, this, relay);
    container.read(appLocalizationsProvider).onSwitch(this, relay);
    connect(&ContactPictureEvents::instance(), &ContactPictureEvents::changed, this,
            [this](const QString& id) {
                if (id == m_userId) emit changed();
            });
    // For a bot m_clients stays null, so the client getters test it before use. A user not known
    // yet counts as a person here.
    if (!isBot()) {
        m_clients = container.acquire(contactActiveClientsProvider, m_userId);
        connect(m_clients.get(), &NotifierBase::changed, this, relay);
    }
    m_media = container.acquire(contactMediaPreviewProvider, m_conversationId);
    // Not the plain relay: the cache size has to be brought up to date before the page is told to
    // read it.
    connect(m_media.get(), &NotifierBase::changed, this, [this] {
        // A card shown after a reload measures anew.
        if (m_media->state().isLoading()) {
            m_measured = false;
            m_cachedBytes.reset();
        }
        measureCache();
        emit changed();
    });
    // The preview may be loaded already, in which case no change signal would come to start the
    // measuring.
    measureCache();
    // Comes last, since it emits `changed` and starts a coroutine that points back at this object.
    reloadMeState();
}

ContactInfoScreenModel::~ContactInfoScreenModel() {
    *m_alive = false;
}

// Looked up on each call and empty while the user is unknown, so every getter built on it needs an
// answer for that case.
std::optional<AppUser> ContactInfoScreenModel::partner() const {
    return m_container.read(usersProvider).userById(m_userId);
}

// An unknown user counts as not a bot.
bool ContactInfoScreenModel::isBot() const {
    const auto user = partner();
    return user && user->isBot;
}

// The nickname given on this device wins, then the user's own name. An empty nickname counts as
// none, and an unknown user shows as dots.
QString ContactInfoScreenModel::displayName() const {
    if (const auto& nickname = m_nickname->state(); nickname && !nickname->isEmpty())
        return *nickname;
    const auto user = partner();
    return user ? user->displayName : QStringLiteral("...");
}

QVariantMap ContactInfoScreenModel::user() const {
    const auto user = partner();
    // The id is there even for an unknown user, so the page can still tell whom it is about.
    return user ? personToVariant(*user) : QVariantMap{{QStringLiteral("id"), m_userId}};
}

QString ContactInfoScreenModel::localAvatar() const {
    if (isBot()) return {};
    const auto path = m_container.read(contactPrefsProvider).localAvatarPath(m_userId);
    // The file can vanish while its path is still stored; checking here lets the page fall back to
    // another picture instead of a broken link.
    if (!path || path->isEmpty() || !QFileInfo::exists(*path)) return {};
    return QUrl::fromLocalFile(*path).toString();
}

// Emits only on a real change, so clearing a flag that is already clear costs no refresh.
void ContactInfoScreenModel::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit changed();
}

void ContactInfoScreenModel::setDeletingMedia(bool deleting) {
    if (deleting == m_deletingMedia) return;
    m_deletingMedia = deleting;
    emit changed();
}

// ---- presence, battery, clients ----

QString ContactInfoScreenModel::presenceText() const {
    const auto user = partner();
    // Empty when the user is unknown, when presence must not be shown to them or for a bot.
    if (!user || !m_showPresence->state() || isBot()) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider).texts();
    return formatPeoplePresenceLabel(l10n, user->lastSeenAt, l10n.localeName(), user->online);
}

bool ContactInfoScreenModel::presenceOnline() const {
    const auto user = partner();
    return user && user->online;
}

// Needs an online person with a known battery level. batteryText relies on this check before it
// dereferences the level, so the level test must stay part of it.
bool ContactInfoScreenModel::batteryVisible() const {
    const auto user = partner();
    return user && !isBot() && m_showPresence->state() && user->online && user->batteryPercent;
}

QString ContactInfoScreenModel::batteryText() const {
    if (!batteryVisible()) return {};
    return m_container.read(appLocalizationsProvider)
        .text(cit::batteryLine)
        .arg(*partner()->batteryPercent);
}

QColor ContactInfoScreenModel::batteryColor() const {
    const auto user = partner();
    // An unknown level is coloured as 0 percent.
    return kittenBatteryColor(user && user->batteryPercent ? *user->batteryPercent : 0);
}

bool ContactInfoScreenModel::batteryAlert() const {
    const auto user = partner();
    // An unknown level alerts as well. At 13 percent the alert is on, at 14 it is off.
    return !user || !user->batteryPercent || *user->batteryPercent <= 13;
}

bool ContactInfoScreenModel::batteryCharging() const {
    const auto user = partner();
    return user && user->batteryCharging;
}

bool ContactInfoScreenModel::clientsHeaderVisible() const {
    if (!m_clients || !m_showPresence->state() || !m_clients->state().hasValue()) return false;
    // A loaded list isn't enough: usefulClientLabels may leave nothing worth showing.
    return !usefulClientLabels(*m_clients->state().value).isEmpty();
}

QString ContactInfoScreenModel::clientsText() const {
    // While loading nothing is shown, so the last known client doesn't flash up just before the
    // active ones replace it.
    if (!m_clients || !m_showPresence->state() || m_clients->state().isLoading()) return {};
    if (clientsHeaderVisible())
        return usefulClientLabels(*m_clients->state().value).join(QStringLiteral(", "));
    // Reached when loading ended without a useful label: the client last seen stands in, or an
    // empty text if there is none.
    const auto user = partner();
    return user && user->lastClientLabel ? user->lastClientLabel->trimmed() : QString();
}

// ---- switches ----

bool ContactInfoScreenModel::morningRoutine() const {
    return m_container.read(nivoraMorningRoutineProvider).state();
}

bool ContactInfoScreenModel::hiddenFromChats() const {
    // Reads false while the state is loading or after a failed read, so false alone doesn't prove
    // the chat is shown.
    return m_meState && m_meState->hiddenFromChats;
}

bool ContactInfoScreenModel::encrypted() const {
    const auto& c = m_conversation->state();
    return c && c->e2eEnabled;
}

bool ContactInfoScreenModel::hideSeen() const {
    const auto& set = m_container.read(privacySettingsProvider).state();
    // Also false before the settings have loaded; hideSeenLoading() tells the two cases apart.
    return set.hasValue() && set.value->contains(m_userId);
}

bool ContactInfoScreenModel::hideSeenLoading() const {
    return m_container.read(privacySettingsProvider).state().isLoading();
}

// An empty state means the read failed. Both members change together, so the page never sees a
// state alongside a failure.
void ContactInfoScreenModel::takeMeState(std::optional<ConversationMeState> state) {
    m_meState = std::move(state);
    m_meStateFailed = !m_meState.has_value();
    emit changed();
}

void ContactInfoScreenModel::reloadMeState() {
    // With neither a state nor a failure held, the page is told at once that the old value no
    // longer counts; the answer arrives later through takeMeState.
    m_meState.reset();
    m_meStateFailed = false;
    emit changed();
    fireAndForget(fetchMeState(&m_container, ContactScreenPtr(this), m_conversationId),
                  QStringLiteral("contact me-state"));
}

// ---- media ----

QString ContactInfoScreenModel::mediaState() const {
    const auto& state = m_media->state();
    // Loading is tested first, so a reload reports it even if older items are still held. A failed
    // load counts as empty.
    if (state.isLoading()) return QStringLiteral("loading");
    if (!state.hasValue() || state.value->isEmpty()) return QStringLiteral("empty");
    return QStringLiteral("data");
}

QVariantList ContactInfoScreenModel::mediaTiles() const {
    QVariantList tiles;
    const auto& state = m_media->state();
    if (!state.hasValue()) return tiles;
    // mid() copes with shorter lists, so fewer than four items simply give fewer tiles. The count
    // must match the one in mediaRest().
    for (const MediaGridItem& item : state.value->mid(0, 4))
        tiles.append(QVariantMap{
            {QStringLiteral("messageId"), item.messageId},
            {QStringLiteral("type"), item.type},
            {QStringLiteral("url"), item.media.url},
            {QStringLiteral("thumbUrl"),
             item.media.thumbUrl.value_or(item.type == u"image" ? item.media.url : QString())}});
    return tiles;
}

// How many items the tiles leave out: 11 items give 7, and 3 items give 0 rather than −1.
int ContactInfoScreenModel::mediaRest() const {
    const auto& state = m_media->state();
    return state.hasValue() ? std::max<int>(0, state.value->size() - 4) : 0;
}

void ContactInfoScreenModel::measureCache() {
    const auto& state = m_media->state();
    // Measured once per load, not on each change signal. The constructor's handler clears
    // m_measured when a reload begins; an empty or failed list leaves it unset, so a later one is
    // still measured.
    if (m_measured || !state.hasValue() || state.value->isEmpty()) return;
    m_measured = true;
    m_cachedBytes =
        cachedMediaBytes(&m_container.read(apiProvider), MediaCache::instance(), *state.value);
}

QString ContactInfoScreenModel::cacheText() const {
    // No measured size yet is different from a size of zero, which is formatted like any other.
    if (!m_cachedBytes) return m_container.read(appLocalizationsProvider).text(cit::calculating);
    return formatCacheBytes(*m_cachedBytes);
}

UploadQueueViewModel* ContactInfoScreenModel::uploads() const {
    return &m_container.read(uploadQueueViewModelProvider);
}

QVariantMap ContactInfoScreenModel::texts() const {
    return contactInfoTextMap(m_container.read(appLocalizationsProvider));
}

// ---- actions ----

void ContactInfoScreenModel::editNickname() {
    const auto user = partner();
    if (user && user->isBot) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto stored = m_container.read(contactPrefsProvider).nickname(m_userId);
    InfoDialogSpec spec;
    spec.title = l10n.text(cit::nicknameTitle);
    // Starts from the stored nickname, or from the user's own name when there is none, so the user
    // edits instead of typing anew.
    spec.field = stored ? *stored : (user ? user->displayName : QString());
    spec.hint = l10n.text(cit::nicknameHint);
    spec.actions = {{l10n.text(cit::cancel), QString()}, {l10n.text(cit::save), kContactInfoOk}};
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        if (answer.value != kContactInfoOk) return;
        // Every screen holding this contact's nickname follows (list, header, people).
        saveContactNickname(m_container, m_userId, answer.field.trimmed());
        emit actionFinished(QStringLiteral("nickname"), true);
    });
}

void ContactInfoScreenModel::changeAvatar() {
    // Busy here means another action is running; picking itself doesn't set it until a cropped
    // picture has come back.
    if (isBot() || m_busy) return;
    fireAndForget(pickLocalAvatar(&m_container, ContactScreenPtr(this), m_userId),
                  QStringLiteral("contact picture"));
}

void ContactInfoScreenModel::openAvatar() {
    const auto user = partner();
    if (!user) return;
    // localAvatar() returns a URL for the page, while the viewer is given a plain path, so it is
    // turned back. Without a local picture this stays empty.
    const QString local = isBot() ? QString() : QUrl(localAvatar()).toLocalFile();
    openAvatarViewer(m_container, user->avatarUrl.value_or(QString()), local);
}

void ContactInfoScreenModel::setHiddenFromChats(bool hidden) {
    // While the state is loading the switch has no real value to flip, so the call is dropped.
    if (m_busy || meStateLoading()) return;
    // Set before the coroutine starts, so a second flip is refused at once; runHideFromChats
    // clears it.
    setBusy(true);
    fireAndForget(runHideFromChats(&m_container, ContactScreenPtr(this), m_conversationId, hidden),
                  QStringLiteral("hide from chats"));
}

void ContactInfoScreenModel::setMorningRoutine(bool enabled) {
    m_container.read(nivoraMorningRoutineProvider).setEnabled(enabled);
}

void ContactInfoScreenModel::setEncryption(bool enabled) {
    fireAndForget(runEncryption(&m_container, ContactScreenPtr(this), m_conversationId, enabled),
                  QStringLiteral("encryption switch"));
}

void ContactInfoScreenModel::setHideSeen(bool hidden) {
    // Until the settings load, hideSeen() reads false whatever is stored, so a flip would start
    // from a wrong value.
    if (hideSeenLoading()) return;
    fireAndForget(runHideSeen(&m_container, ContactScreenPtr(this), m_userId, hidden),
                  QStringLiteral("hide seen status"));
}

void ContactInfoScreenModel::emptyChat() {
    if (m_busy) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    InfoDialogSpec spec;
    spec.title = l10n.text(cit::emptyTitle);
    spec.body = l10n.text(cit::emptyBody);
    spec.actions = {{l10n.text(cit::cancel), QString()},
                    {l10n.text(cit::emptyChatRow), kContactInfoOk}};
    spec.danger = true;
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        // Busy is tested again because another action may have started while the dialog was open.
        if (answer.value != kContactInfoOk || m_busy) return;
        setBusy(true);
        fireAndForget(
            runEmptyOrDelete(&m_container, ContactScreenPtr(this), m_conversationId, false),
            QStringLiteral("empty chat"));
    });
}

// Asks twice, as deleting also closes the chat. Nothing is marked busy until the second dialog is
// confirmed, so backing out of either one leaves no state to undo.
void ContactInfoScreenModel::deleteConversation() {
    if (m_busy || isBot()) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    InfoDialogSpec spec;
    spec.title = l10n.text(cit::deleteTitle);
    spec.body = l10n.text(cit::deleteBody);
    spec.actions = {{l10n.text(cit::cancel), QString()},
                    {l10n.text(cit::deleteButton), kContactInfoOk}};
    spec.danger = true;
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        if (answer.value != kContactInfoOk) return;
        // Read again because this runs after deleteConversation() has returned, when its local
        // reference no longer exists.
        const auto& l10n = m_container.read(appLocalizationsProvider);
        InfoDialogSpec sure;
        sure.title = l10n.text(cit::sureTitle);
        sure.body = l10n.text(cit::sureBody);
        sure.actions = {{l10n.text(cit::cancel), QString()},
                        {l10n.text(cit::deleteRow), kContactInfoOk}};
        sure.danger = true;
        ask(std::move(sure), [this](const InfoDialogAnswer& second) {
            // Only this last answer starts the work, so this is where busy has to be tested again.
            if (second.value != kContactInfoOk || m_busy) return;
            setBusy(true);
            fireAndForget(
                runEmptyOrDelete(&m_container, ContactScreenPtr(this), m_conversationId, true),
                QStringLiteral("delete conversation"));
        });
    });
}

void ContactInfoScreenModel::openMediaGallery() {
    const auto& state = m_media->state();
    // Opens nothing for a list that is loading without items, failed or empty, since the grid
    // would have nothing to show.
    if (!state.hasValue() || state.value->isEmpty()) return;
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("ChatMediaGridScreen"),
                      {{QStringLiteral("conversationId"), m_conversationId}}});
}

void ContactInfoScreenModel::openWallpaper() {
    showChatWallpaperPicker(m_container, m_conversationId);
}

void ContactInfoScreenModel::deleteAllMedia() {
    // Uses its own flag instead of m_busy, so a long removal doesn't block the page's other
    // actions.
    if (m_deletingMedia) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    InfoDialogSpec spec;
    spec.title = l10n.text(cit::deleteMediaTitle);
    spec.body = l10n.text(cit::deleteMediaBody);
    spec.actions = {{l10n.text(cit::cancel), QString()},
                    {l10n.text(cit::deleteButton), kContactInfoOk}};
    spec.danger = true;
    ask(std::move(spec), [this](const InfoDialogAnswer& answer) {
        if (answer.value != kContactInfoOk || m_deletingMedia) return;
        setDeletingMedia(true);
        fireAndForget(runDeleteAllMedia(&m_container, ContactScreenPtr(this), m_conversationId),
                      QStringLiteral("delete all media"));
    });
}

// Closes this page and, for a count of 2, the chat page it was opened from. This page must go
// first, because the chat is popped only once it is on top.
void ContactInfoScreenModel::closePages(int count) {
    AppNavigator& navigator = m_container.read(appNavigatorProvider);
    int ownRouteId = 0;
    // The page doesn't know its own route id, so it looks for the route whose model is this
    // object; 0 means none was found.
    for (const AppRoute& route : navigator.routes())
        if (navigator.modelFor(route.id) == this) ownRouteId = route.id;
    // pop() takes whatever is on top, so a page opened over this one meanwhile must not be closed
    // in its place.
    if (ownRouteId && navigator.top().id == ownRouteId) navigator.pop();
    // The chat page this page was pushed from closes too; over the home (the
    // chat embedded in its panel) the home stays and its panel lets the
    // conversation go by itself.
    if (count > 1 && m_chatRouteId && navigator.isOpen(m_chatRouteId) &&
        navigator.top().id == m_chatRouteId)
        navigator.pop();
}

namespace {
// Ties the page name to its QML file and model. Whoever pushes the page must use these two
// argument keys; a missing one arrives as an empty string.
const PageRegistration contactInfoPage{
    {QStringLiteral("ContactInfoScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/contacts/ContactInfoScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new ContactInfoScreenModel(
             c, page.args.value(QStringLiteral("userId")).toString(),
             page.args.value(QStringLiteral("conversationId")).toString());
     }}};
}  // namespace

QVariantMap contactInfoTextMap(const LocalizationsNotifier& l10n) {
    using namespace ContactInfoTexts;
    // The keys are the names the page looks texts up by, and some differ from the text's own name,
    // such as "nickname" for nicknameTitle. Renaming a key here means renaming it in the QML too.
    const std::pair<const char*, const TextPair*> entries[] = {
        {"activeClients", &activeClients},
        {"morningRoutine", &morningRoutine},
        {"morningRoutineSub", &morningRoutineSub},
        {"hideFromChats", &hideFromChats},
        {"hideFromChatsSub", &hideFromChatsSub},
        {"encryption", &encryption},
        {"encryptionSub", &encryptionSub},
        {"nickname", &nicknameTitle},
        {"hideSeen", &hideSeenTitle},
        {"hideSeenSub", &hideSeenSub},
        {"allMedia", &allMedia},
        {"seeAll", &seeAll},
        {"noMedia", &noMedia},
        {"cachedHere", &cachedHere},
        {"deleteAllMedia", &deleteAllMedia},
        {"wallpaper", &wallpaper},
        {"wallpaperSub", &wallpaperSub},
        {"emptyChat", &emptyChatRow},
        {"emptyChatSub", &emptyChatSub},
        {"deleteConversation", &deleteRow},
        {"deleteConversationSub", &deleteRowSub}};
    QVariantMap map;
    // Texts are resolved on each call, so a map fetched after a language switch holds the new
    // language.
    for (const auto& [key, pair] : entries) map.insert(QString::fromLatin1(key), l10n.text(*pair));
    return map;
}
