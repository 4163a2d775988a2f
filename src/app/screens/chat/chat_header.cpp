/*
 * Feeds the chat header from shared providers. The getters hold no cached answers: they read
 * provider state on each call, and the listeners emit one signal, changed, that makes QML read
 * them again. The nickname and presence subscriptions belong to one partner, so watchPartner()
 * moves them when the partner changes. The paw stands apart, with its own flag, timer and signal,
 * and hands its state on to the kitten panel model.
 */
#include "screens/chat/chat_header.h"

#include "core/base/clock.h"
#include "core/chat/contact_prefs.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/people/presence_texts.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "l10n/text_pair.h"
#include "screens/chat/chat_kitten_panel.h"

#include <QCoro/QCoroTask>

namespace {
namespace HeaderTexts {
const TextPair group{"Group", "Csoport"};
// The title of a direct chat when neither a nickname nor a display name is known.
const TextPair unknown = TextPair::englishOnly("...");
const TextPair typing{"typing...", "épp ír…"};
// subtitle() puts the member count in place of %1, so each translation has to keep it.
const TextPair members{"%1 members", "%1 tag"};
const TextPair encrypted{"End-to-end encrypted", "Végponttól végpontig titkosított"};
const TextPair search{"Search in chat", "Keresés a beszélgetésben"};
const TextPair media{"Shared media", "Megosztott média"};
const TextPair paw{"Show kitten zones", "Macskák zónáinak mutatása"};
const TextPair back{"Back", "Vissza"};
}  // namespace HeaderTexts
}  // namespace

ChatHeaderModel::ChatHeaderModel(ProviderContainer& container, QString conversationId,
                                 QObject* parent)
    : QObject(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    m_kittenPawTimer = container.read(clockProvider).clock().createTimer(this);
    m_kittenPawTimer->setSingleShot(true);
    m_kittenPanel = new ChatKittenPanelModel(container, this);
    // The end of the paw's time. The flag falls and the panel is told before the signal goes out,
    // so whoever reads on that signal finds both already off.
    connect(m_kittenPawTimer.get(), &AppTimer::timeout, this, [this] {
        m_kittenPawActive = false;
        m_kittenPanel->setPawActive(false);
        emit kittenPawActiveChanged();
    });
    // watchPartner() comes before the signal, so that the getters QML then calls read the nickname
    // and presence of the present partner, not of the one before.
    const auto update = [this](const auto&, const auto&) {
        watchPartner();
        emit changed();
    };
    m_conversation = container.acquire(conversationByIdProvider, m_conversationId);
    m_conversation->listen(this, update);
    m_typing = container.acquire(typingForConversationProvider, m_conversationId);
    m_typing->listen(this, update);
    container.read(usersProvider).listen(this, update);
    container.read(sessionProvider).listen(this, update);
    container.read(kittenTrackingProvider).listen(this, update);
    container.read(kittenDangerPanelProvider).listen(this, update);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
    // Sets up the partner's subscriptions from the state as it stands, without waiting for a first
    // change.
    watchPartner();
}

ChatHeaderModel::~ChatHeaderModel() {
    // Stopped first, so that no timeout runs the lambda while the members are being taken down.
    m_kittenPawTimer->stop();
}

// Moves the presence and nickname subscriptions to the current partner. It also runs when just the
// typing set has changed, so an unchanged id returns early and keeps the subscriptions. A group
// counts as an empty id: the old ones are dropped and none are acquired.
void ChatHeaderModel::watchPartner() {
    const QString id = isGroup() ? QString() : partnerId();
    if (id == m_watchedPartner) return;
    m_watchedPartner = id;
    m_showPresence.reset();
    m_nickname.reset();
    if (id.isEmpty()) return;
    m_showPresence = m_container.acquire(showPresenceToUserProvider, id);
    // These two listeners only emit: neither value has a part in who the partner is.
    m_showPresence->listen(this, [this](const bool&, const bool&) { emit changed(); });
    // A nickname set on the contact page shows in the title at once.
    m_nickname = m_container.acquire(contactNicknameProvider, id);
    m_nickname->listen(this, [this](const auto&, const auto&) { emit changed(); });
}

std::optional<Conversation> ChatHeaderModel::conversation() const {
    return m_conversation ? m_conversation->state() : std::nullopt;
}

std::optional<AppUser> ChatHeaderModel::user(const QString& id) const {
    return lookupAppUser(m_container.read(usersProvider).state().value, id);
}

QString ChatHeaderModel::myId() const {
    // Empty while nobody is signed in.
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->id : QString();
}

// Members [a, b] with a signed in give b; [a] alone gives a. Until the conversation has loaded the
// result is also the signed-in user's id.
QString ChatHeaderModel::partnerId() const {
    const auto c = conversation();
    const QString me = myId();
    if (c)
        for (const QString& member : c->members)
            if (member != me) return member;
    return me;
}

// Also false while the conversation is not loaded, so a caller that needs a known direct chat
// tests conversation() as well, as isBotDirectChat() does.
bool ChatHeaderModel::isGroup() const {
    const auto c = conversation();
    return c && c->isGroup();
}

bool ChatHeaderModel::isBotDirectChat() const {
    if (!conversation() || isGroup()) return false;
    const auto partner = user(partnerId());
    return partner && partner->isBot;
}

// The first text that is not empty wins: for a group its name, then the word for a group; for a
// direct chat the nickname, the display name, then the dots. An empty nickname with the display
// name "Anna" gives "Anna".
QString ChatHeaderModel::title() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto c = conversation();
    if (c && c->isGroup()) {
        if (c->name && !c->name->isEmpty()) return *c->name;
        return l10n.text(HeaderTexts::group);
    }
    const QString id = partnerId();
    if (m_nickname && m_nickname->state() && !m_nickname->state()->isEmpty())
        return *m_nickname->state();
    if (const auto partner = user(id); partner && !partner->displayName.isEmpty())
        return partner->displayName;
    return l10n.text(HeaderTexts::unknown);
}

bool ChatHeaderModel::typing() const {
    if (!m_typing) return false;
    // A copy, so taking out the signed-in user leaves the shared set as it was. A set holding just
    // that user gives false.
    QSet<QString> ids = m_typing->state();
    ids.remove(myId());
    return !ids.isEmpty();
}

bool ChatHeaderModel::showOnline() const {
    return !isGroup() && m_showPresence && m_showPresence->state();
}

// Typing goes before everything else. The group count is the whole member list, the signed-in user
// included. A direct chat gets an empty line while the partner is not loaded or their presence may
// not be shown.
QString ChatHeaderModel::subtitle() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (typing()) return l10n.text(HeaderTexts::typing);
    const auto c = conversation();
    if (!c) return {};
    if (c->isGroup()) return l10n.text(HeaderTexts::members).arg(c->members.size());
    const auto partner = user(partnerId());
    if (!partner || !showOnline()) return {};
    return formatSeenStatus(l10n.texts(), partner->lastSeenAt, l10n.texts().localeName(),
                            partner->online);
}

QVariantMap ChatHeaderModel::partner() const {
    if (isGroup()) return {};
    const QString id = partnerId();
    const auto found = user(id);
    // A partner who is not loaded has just an id and a title: the isBot and online keys are
    // absent, not false. In the same way avatarUrl is left out below when there is none.
    if (!found) return {{QStringLiteral("id"), id}, {QStringLiteral("displayName"), title()}};
    QVariantMap map{{QStringLiteral("id"), found->id},
                    {QStringLiteral("displayName"), found->displayName},
                    {QStringLiteral("isBot"), found->isBot},
                    {QStringLiteral("online"), found->online}};
    if (found->avatarUrl) map.insert(QStringLiteral("avatarUrl"), *found->avatarUrl);
    return map;
}

QString ChatHeaderModel::groupAvatarUrl() const {
    const auto c = conversation();
    return c && c->avatarUrl ? *c->avatarUrl : QString();
}

bool ChatHeaderModel::encrypted() const {
    const auto c = conversation();
    return c && c->e2eEnabled;
}

bool ChatHeaderModel::hasBotMember() const {
    const auto c = conversation();
    if (!c) return false;
    const QString me = myId();
    for (const QString& member : c->members) {
        if (member == me) continue;
        // A member missing from the user list is passed over, so the answer can turn true once the
        // users have loaded.
        if (const auto u = user(member); u && u->isBot) return true;
    }
    return false;
}

// The panel model tests the same two conditions, so change both together, or the paw could be
// offered for a panel that stays hidden.
bool ChatHeaderModel::showKittenPaw() const {
    return m_container.read(kittenDangerPanelProvider).state() &&
           m_container.read(kittenTrackingProvider).state().gatesOpen();
}

// The text getters look the language up on each call; the language switch emits changed, which
// renews the labels.
QString ChatHeaderModel::encryptedText() const {
    return m_container.read(appLocalizationsProvider).text(HeaderTexts::encrypted);
}
QString ChatHeaderModel::searchText() const {
    return m_container.read(appLocalizationsProvider).text(HeaderTexts::search);
}
QString ChatHeaderModel::mediaText() const {
    return m_container.read(appLocalizationsProvider).text(HeaderTexts::media);
}
QString ChatHeaderModel::pawText() const {
    return m_container.read(appLocalizationsProvider).text(HeaderTexts::paw);
}
QString ChatHeaderModel::backText() const {
    return m_container.read(appLocalizationsProvider).text(HeaderTexts::back);
}

void ChatHeaderModel::openInfo() {
    auto& navigator = m_container.read(appNavigatorProvider);
    if (isGroup()) {
        navigator.push(AppPage{QStringLiteral("GroupInfoScreen"),
                               {{QStringLiteral("conversationId"), m_conversationId}}});
        return;
    }
    navigator.push(AppPage{QStringLiteral("ContactInfoScreen"),
                           {{QStringLiteral("userId"), partnerId()},
                            {QStringLiteral("conversationId"), m_conversationId}}});
}

void ChatHeaderModel::openMediaGrid() {
    auto& navigator = m_container.read(appNavigatorProvider);
    // The reply arrives when the task ends. With this object as context, the callback is dropped
    // if the model has gone by then.
    QCoro::connect(
        navigator.pushAppPage(AppPage{QStringLiteral("ChatMediaGridScreen"),
                                      {{QStringLiteral("conversationId"), m_conversationId}}}),
        this, [this](const QVariant& result) {
            const QString id = result.toMap().value(QStringLiteral("messageId")).toString();
            // A result without a messageId, such as an empty variant, gives an empty id and no
            // signal.
            if (!id.isEmpty()) emit sharedMediaPicked(id);
        });
}

void ChatHeaderModel::kittenPaw() {
    // Stopped here and started anew below, so each press gets a full run: a second press at 4 s
    // moves the end from 6 s to 10 s. The flag and the signal change just on the first press.
    m_kittenPawTimer->stop();
    if (!m_kittenPawActive) {
        m_kittenPawActive = true;
        m_kittenPanel->setPawActive(true);
        emit kittenPawActiveChanged();
    }
    m_kittenPawTimer->start(kKittenPawMs);
}
