/*
 * Builds the contact page's media preview from one of two sources and clears a conversation's
 * photos and videos from the device. rebuild() is the centre of the preview: the watched
 * conversation, the encrypted chat, reload() and a finished fetch lead to it, and it picks the
 * source, drops hidden messages and publishes. The server page is kept unfiltered in m_page, so a
 * rebuild can apply a changed hidden set without a new request. removeChatPhotosAndVideos() works
 * apart from the notifier and announces its result through HiddenMediaEvents.
 */
#include "core/chat/contact_media.h"

#include "core/base/async.h"
#include "core/chat/chat_controller.h"
#include "core/chat/chat_search.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcContactMedia, "quillo.contact_media")

namespace {
bool isContactPhotoOrVideo(const QString& type) {
    return type == QLatin1String("image") || type == QLatin1String("video");
}
}  // namespace

ContactMediaPreviewNotifier::ContactMediaPreviewNotifier(ProviderContainer& container,
                                                         QString conversationId)
    : StateNotifier<ContactMediaPreviewState>(ContactMediaPreviewState::loading())
    , m_container(container)
    , m_conversationId(std::move(conversationId)) {
    FamilyRef<ConversationByIdNotifier> conversation =
        container.acquire(conversationByIdProvider, m_conversationId);
    connect(conversation.get(), &NotifierBase::changed, this, [this] { rebuild(); });
    // The reference is stored behind a void pointer, so the deleter must cast back to the exact
    // type created here. rebuild() makes the same cast to read the conversation; change the type
    // in one place and the others must follow.
    m_conversation = std::shared_ptr<void>(
        new FamilyRef<ConversationByIdNotifier>(conversation),
        [](void* p) { delete static_cast<FamilyRef<ConversationByIdNotifier>*>(p); });
    rebuild();
}

ContactMediaPreviewNotifier::~ContactMediaPreviewNotifier() {
    *m_alive = false;
}

// Clearing m_fetching lets a new request start while an old one is still under way, and the raised
// generation makes the old reply worthless. With generation 0 in flight, reload() moves to 1 and
// the reply carrying 0 is dropped in runFetch().
void ContactMediaPreviewNotifier::reload() {
    m_page = ContactMediaPreviewState::loading();
    m_fetching = false;
    ++m_generation;
    setState(ContactMediaPreviewState::loading());
    rebuild();
}

void ContactMediaPreviewNotifier::rebuild() {
    const auto& conversation =
        static_cast<FamilyRef<ConversationByIdNotifier>*>(m_conversation.get())->get()->state();
    // A conversation that is not in the list yet counts as unencrypted. When it turns up, its
    // change signal brings rebuild() back here to decide again.
    const bool encrypted = conversation && conversation->e2eEnabled;
    // m_encrypted starts empty, which differs from both true and false, so the first call always
    // enters this block. Later calls enter it just when the mode flips, which keeps the chat from
    // being connected twice.
    if (m_encrypted != encrypted) {
        m_encrypted = encrypted;
        if (encrypted) {
            m_chat = m_container.acquire(chatProvider, m_conversationId);
            connect(m_chat.get(), &NotifierBase::changed, this, [this] { rebuild(); });
        } else {
            // Another holder may keep the chat alive after the reset, and its changes would then
            // still call rebuild().
            if (m_chat) disconnect(m_chat.get(), nullptr, this, nullptr);
            m_chat.reset();
        }
    }
    const QSet<QString> hidden =
        m_container.read(contactPrefsProvider).hiddenMessageIds(m_conversationId);
    if (encrypted) {
        QList<MediaGridItem> items;
        // The server page is not used for an encrypted chat; the items come from the messages the
        // chat has loaded, so the preview grows as more are loaded.
        for (const Message& m : m_chat->state().messages) {
            if (m.deleted || hidden.contains(m.id) || !isContactPhotoOrVideo(m.type) || !m.media)
                continue;
            items.append(MediaGridItem{m.id, m.type, *m.media, m.createdAt, m.senderId});
        }
        setState(ContactMediaPreviewState::data(std::move(items)));
        return;
    }
    if (m_page.isLoading()) {
        fetchFirstPage();
        if (!state().isLoading()) setState(ContactMediaPreviewState::loading());
        return;
    }
    if (m_page.hasError()) {
        setState(ContactMediaPreviewState::failure(m_page.error));
        return;
    }
    QList<MediaGridItem> items;
    for (const MediaGridItem& item : *m_page.value)
        if (!hidden.contains(item.messageId)) items.append(item);
    ContactMediaPreviewState next = ContactMediaPreviewState::data(std::move(items));
    // Skips the signal when the visible items are the same, for example when the conversation
    // changed in some way that does not touch its media.
    if (!(next == state())) setState(std::move(next));
}

void ContactMediaPreviewNotifier::fetchFirstPage() {
    if (m_fetching) return;
    m_fetching = true;
    fireAndForget(runFetch(m_generation), QStringLiteral("contact media preview"));
}

QCoro::Task<void> ContactMediaPreviewNotifier::runFetch(int generation) {
    auto alive = m_alive;
    ContactMediaPreviewState page;
    try {
        auto fetching = fetchChatMedia(&m_container.read(apiProvider), m_conversationId);
        page = ContactMediaPreviewState::data(co_await std::move(fetching));
    } catch (const std::exception& e) {
        qCInfo(lcContactMedia).noquote() << "media preview failed:" << e.what();
        page = ContactMediaPreviewState::failure(QString::fromUtf8(e.what()));
    }
    // This check must come before m_fetching is cleared: an outdated reply would otherwise reset
    // the flag that belongs to the newer request and overwrite its page.
    if (!*alive || generation != m_generation) co_return;
    m_fetching = false;
    m_page = std::move(page);
    rebuild();
}

const Family<ContactMediaPreviewNotifier, QString> contactMediaPreviewProvider{
    [](ProviderContainer& c, const QString& id) {
        return std::make_unique<ContactMediaPreviewNotifier>(c, id);
    }};

QStringList mediaCacheKeys(const QList<MediaGridItem>& items) {
    QStringList keys;
    for (const MediaGridItem& item : items) {
        if (!item.media.url.isEmpty()) keys.append(item.media.url);
        if (item.media.thumbUrl && !item.media.thumbUrl->isEmpty())
            keys.append(*item.media.thumbUrl);
    }
    return keys;
}

qint64 cachedMediaBytes(ApiClient* api, MediaCache& cache, const QList<MediaGridItem>& items) {
    qint64 total = 0;
    for (const QString& key : mediaCacheKeys(items)) {
        const auto cached = cache.manager().fileFromCache(cache.absoluteUrl(api, key));
        if (cached) total += QFileInfo(cached->path).size();
    }
    return total;
}

// The limits are 1024 and 1024 * 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 5242880 gives
// "5.0 MB". Megabytes are the largest unit, however big the number.
QString formatCacheBytes(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1048576.0, 0, 'f', 1);
}

// The container and the cache are used again after each wait, so both must outlive the task. The
// first request has no cursor; each later one starts from the last item of the page before.
QCoro::Task<int> removeChatPhotosAndVideos(ProviderContainer* container, QString conversationId,
                                           MediaCache* cache) {
    ApiClient* api = &container->read(apiProvider);
    const ContactPrefs& prefs = container->read(contactPrefsProvider);
    QSet<QString> seen;
    std::optional<QDateTime> before;
    QString beforeId;
    int hiddenCount = 0;
    HiddenMediaEvents& events = container->read(hiddenMediaEventsProvider);
    try {
        for (;;) {
            auto fetching = fetchChatMedia(api, conversationId, before, beforeId);
            const QList<MediaGridItem> page = co_await std::move(fetching);
            bool anyNew = false;
            for (const MediaGridItem& item : page) {
                // A page may repeat the boundary's millisecond (see
                // nextMediaPage); the items already done are passed over.
                if (seen.contains(item.messageId)) continue;
                // Other media types are marked as seen as well. A page holding nothing but those
                // still counts as progress, and the loop goes on to older pages.
                seen.insert(item.messageId);
                anyNew = true;
                if (!isContactPhotoOrVideo(item.type)) continue;
                // Hiding and counting come before the eviction, which may throw, so the catch
                // block below knows that something changed.
                prefs.hideMessage(conversationId, item.messageId);
                ++hiddenCount;
                for (const QString& key : mediaCacheKeys({item})) {
                    auto evicting = cache->evictUrl(api, key);
                    co_await std::move(evicting);
                }
            }
            // A page without a new item ends the loop. If the pages are a, b, c, then c, d, then
            // d, the second still brings d, and the third brings nothing and stops it.
            if (!anyNew || page.isEmpty()) break;
            const MediaPageCursor next = nextMediaPage(page.last());
            before = next.before;
            beforeId = next.beforeId;
        }
    } catch (...) {
        // What was hidden before the failure stays hidden: the chat follows it.
        if (hiddenCount > 0) emit events.hiddenMediaChanged(conversationId);
        throw;
    }
    emit events.hiddenMediaChanged(conversationId);
    co_return hiddenCount;
}

const Provider<HiddenMediaEvents> hiddenMediaEventsProvider{
    [](ProviderContainer&) { return std::make_unique<HiddenMediaEvents>(); }};
