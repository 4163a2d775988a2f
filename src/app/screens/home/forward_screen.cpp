/*
 * Lets the user pick a chat and sends it a copy of each given message. The model sorts the
 * messages by creation time once, and builds the chat rows afresh from the providers at every
 * read, so change signals are all it needs to keep the list current. A tap goes through forwardTo,
 * which marks the model busy and starts the sendCopies coroutine; that awaits one send after
 * another and reports back through finishForward. The coroutine owns its data and may outlive the
 * screen, so it checks that the model still exists before touching it.
 */
#include "screens/home/forward_screen.h"

#include "core/base/async.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "screens/people/connection_requests.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcForward, "quillo.forward")

namespace {
const TextPair kForwardGroupFallback{"Group", "Csoport"};
const TextPair kForwardOne{"Forward to...", "Továbbítás ide..."};
const TextPair kForwardMany{"Forward %1 messages", "%1 üzenet továbbítása"};
const TextPair kForwarded{"Forwarded to %1", "Továbbítva ide: %1"};
const TextPair kForwardFailed{"Forward failed", "A továbbítás nem sikerült"};

// An unset value becomes an explicit JSON null, so the key stays in the object. The media block
// uses this for its optional fields, while sticker size and emoji label are left out altogether
// when unset.
QJsonValue forwardOrNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue forwardOrNull(const std::optional<qint64>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Declared ahead because forwardTo starts it and the body stands at the end of the file.
// Everything but the container is passed by value: the coroutine frame keeps its own copies, which
// stay valid after the screen and its list are destroyed. The container is a raw pointer and has
// to outlive the sending.
QCoro::Task<void> sendCopies(ProviderContainer* container, QPointer<ForwardScreenModel> screen,
                             std::shared_ptr<bool> alive, QList<Message> messages,
                             QString conversationId, QString title, int routeId);
}  // namespace

// The parts are tested independently of the type, except for the text. A message of type "text"
// with the text "hi" gives type, forwarded and text; one of another type with media gives type,
// forwarded and media, even if its text is set.
QJsonObject forwardPayloadFor(const Message& message) {
    QJsonObject payload{{QStringLiteral("type"), message.type},
                        {QStringLiteral("forwarded"), true}};
    if (message.type == QLatin1String("text") && message.text)
        payload.insert(QStringLiteral("text"), *message.text);
    if (const auto& m = message.media) {
        payload.insert(QStringLiteral("media"),
                       QJsonObject{{QStringLiteral("url"), m->url},
                                   {QStringLiteral("thumbUrl"), forwardOrNull(m->thumbUrl)},
                                   {QStringLiteral("mimeType"), forwardOrNull(m->mimeType)},
                                   {QStringLiteral("size"), forwardOrNull(m->size)},
                                   {QStringLiteral("name"), forwardOrNull(m->name)},
                                   {QStringLiteral("durationMs"), forwardOrNull(m->durationMs)},
                                   {QStringLiteral("width"), forwardOrNull(m->width)},
                                   {QStringLiteral("height"), forwardOrNull(m->height)}});
    }
    if (message.location) payload.insert(QStringLiteral("location"), message.location->toJson());
    if (const auto& c = message.contact) {
        payload.insert(
            QStringLiteral("contact"),
            QJsonObject{{QStringLiteral("name"), c->name},
                        {QStringLiteral("phones"), QJsonArray::fromStringList(c->phones)},
                        {QStringLiteral("emails"), QJsonArray::fromStringList(c->emails)}});
    }
    if (const auto& s = message.sticker) {
        QJsonObject sticker{{QStringLiteral("packId"), s->packId},
                            {QStringLiteral("file"), s->file}};
        if (s->size) sticker.insert(QStringLiteral("size"), *s->size);
        payload.insert(QStringLiteral("sticker"), sticker);
    }
    if (const auto& e = message.emoji) {
        QJsonObject emoji{{QStringLiteral("packId"), e->packId}, {QStringLiteral("id"), e->id}};
        if (e->label) emoji.insert(QStringLiteral("label"), *e->label);
        payload.insert(QStringLiteral("emoji"), emoji);
    }
    return payload;
}

void openForwardScreen(AppNavigator& navigator, QList<Message> messages) {
    // The list travels inside a QVariant and is read back by the page factory below with
    // value<QList<Message>>(), so the key and the exact type must match on both sides.
    navigator.push(AppPage{QStringLiteral("ForwardScreen"),
                           {{QStringLiteral("messages"), QVariant::fromValue(messages)}}});
}

ForwardScreenModel::ForwardScreenModel(ProviderContainer& container, QList<Message> messages,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_ordered(std::move(messages)) {
    // The sort is stable, so messages with the same createdAt keep the order in which they were
    // handed in: times 5, 3, 3 become 3, 3, 5 with the two 3s unswapped. sendCopies relies on this
    // order.
    std::stable_sort(m_ordered.begin(), m_ordered.end(),
                     [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; });
    // The rows are computed from the visible chats, the users and the language, and none of it is
    // cached here. A change in one of the three therefore has to emit chatsChanged, or the view
    // would keep showing old rows.
    connect(&container.read(visibleChatsProvider), &NotifierBase::changed, this,
            &ForwardScreenModel::chatsChanged);
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            &ForwardScreenModel::chatsChanged);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit chatsChanged(); });
}

// A running sendCopies holds the same shared flag, so it can see that the model is gone without
// touching the model itself.
ForwardScreenModel::~ForwardScreenModel() {
    *m_alive = false;
}

QString ForwardScreenModel::title() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // An empty list takes the single-message wording too; from two on the count is shown, so three
    // messages give "Forward 3 messages".
    if (m_ordered.size() < 2) return l10n.text(kForwardOne);
    return l10n.text(kForwardMany).arg(m_ordered.size());
}

QVariantList chatPickerRows(ProviderContainer& container) {
    const ConversationsState& list = container.read(visibleChatsProvider).state();
    const auto& users = container.read(usersProvider).state().value;
    const auto& me = container.read(sessionProvider).state().me;
    // Without a signed-in user this is empty, and the loop below then takes the first member with
    // a non-empty id as the other side.
    const QString myId = me ? me->id : QString();
    QVariantList out;
    // A list that has no value yet gives no rows; the changed signal of the chats provider brings
    // the view back here once it has one.
    if (!list.value) return out;
    for (const Conversation& c : *list.value) {
        QVariantMap row{{QStringLiteral("conversationId"), c.id},
                        {QStringLiteral("isGroup"), c.isGroup()}};
        if (c.isGroup()) {
            // value_or folds a missing name and an empty one into the same case, so *c.name is
            // read only when it is set and not empty.
            const QString name =
                c.name.value_or(QString()).isEmpty()
                    ? container.read(appLocalizationsProvider).text(kForwardGroupFallback)
                    : *c.name;
            row.insert(QStringLiteral("title"), name);
            row.insert(QStringLiteral("groupName"), name);
            row.insert(QStringLiteral("avatarUrl"), c.avatarUrl.value_or(QString()));
        } else {
            // Starting from the user's own id covers the chat with oneself: members [me] leave it
            // at me, while [me, b] give b. The search stops at the first member who is someone
            // else.
            QString other = myId;
            for (const QString& member : c.members)
                if (member != myId) {
                    other = member;
                    break;
                }
            const std::optional<AppUser> user = lookupAppUser(users, other);
            row.insert(QStringLiteral("title"), user ? user->displayName : QStringLiteral("..."));
            // A null pointer value reaches QML as null, which a view can test for; an invalid
            // QVariant would arrive as undefined.
            row.insert(QStringLiteral("user"),
                       user ? QVariant(personToVariant(*user)) : QVariant::fromValue(nullptr));
        }
        out.append(row);
    }
    return out;
}

QVariantList ForwardScreenModel::chats() const {
    return chatPickerRows(m_container);
}

void ForwardScreenModel::forwardTo(const QString& conversationId) {
    // One forward at a time: a second tap while copies are on their way is ignored, and
    // finishForward opens the gate again.
    if (m_forwarding) return;
    QString title;
    // The title is looked up now and carried along as a copy, so the toast names the chat as it
    // was shown at the tap, even if the list changes during the sending.
    for (const QVariant& row : chats()) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("conversationId")).toString() == conversationId)
            title = map.value(QStringLiteral("title")).toString();
    }
    // Set before the signal, so a handler that reads forwarding sees true and a nested call to
    // forwardTo returns at once.
    m_forwarding = true;
    emit forwardingChanged();
    // The screen is the top page while the user taps a chat.
    m_routeId = m_container.read(appNavigatorProvider).top().id;
    fireAndForget(sendCopies(&m_container, QPointer<ForwardScreenModel>(this), m_alive, m_ordered,
                             conversationId, title, m_routeId),
                  QStringLiteral("forward"));
}

// Runs on both outcomes and frees the model for another try first. On failure the page stays open,
// so the user can pick a chat again.
void ForwardScreenModel::finishForward(bool ok, const QString& title) {
    m_forwarding = false;
    emit forwardingChanged();
    auto& toast = m_container.read(appToastProvider);
    const auto& l10n = m_container.read(appLocalizationsProvider);
    if (ok) {
        toast.success(l10n.text(kForwarded).arg(title));
        auto& navigator = m_container.read(appNavigatorProvider);
        // The user may have left or opened another page during the sending. The page is popped
        // only if it is still the top one, otherwise the pop would close somebody else's page.
        if (navigator.isOpen(m_routeId) && navigator.top().id == m_routeId) navigator.pop();
    } else {
        toast.error(l10n.text(kForwardFailed));
    }
    emit forwardFinished(ok);
}

namespace {
QCoro::Task<void> sendCopies(ProviderContainer* container, QPointer<ForwardScreenModel> screen,
                             std::shared_ptr<bool> alive, QList<Message> messages,
                             QString conversationId, QString title, int) {
    bool ok = true;
    try {
        FamilyRef<ChatController> chat = container->acquire(chatProvider, conversationId);
        for (const Message& message : messages) {
            auto sending = chat->send(forwardPayloadFor(message));
            // Waiting for each send before starting the next keeps the copies in the sorted order.
            const bool taken = co_await std::move(sending);
            // A refusal is turned into an exception so that it shares the path of a failing send:
            // the loop ends there, later messages are not tried, and the screen hears one result
            // for the whole batch.
            if (!taken) throw std::runtime_error("the chat did not take the copy");
        }
    } catch (const std::exception& e) {
        qCWarning(lcForward) << "forwarding failed:" << e.what();
        ok = false;
    }
    // The flag turns false at the start of the model's destructor, earlier than the QPointer
    // clears. When the screen is gone the copies are still sent, but no toast is shown and nothing
    // is popped.
    if (!*alive || !screen) co_return;
    screen->finishForward(ok, title);
}

const PageRegistration forwardPage{
    {QStringLiteral("ForwardScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/home/ForwardScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // A page without the "messages" argument yields an empty list, as value() returns a
         // default-built one for an invalid QVariant.
         return new ForwardScreenModel(
             c, page.args.value(QStringLiteral("messages")).value<QList<Message>>());
     }}};
}  // namespace
