#pragma once
// The photos and videos of one conversation as the contact page shows them:
// a preview (the first server page, or the loaded messages of an encrypted
// chat, without the media hidden on this device), the space their files take
// in the media cache, and removing all of them from this device.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/media_grid_item.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

#include <optional>

class ApiClient;
class ChatController;
class MediaCache;

using ContactMediaPreviewState = AsyncValue<QList<MediaGridItem>>;

class ContactMediaPreviewNotifier : public StateNotifier<ContactMediaPreviewState> {
    Q_OBJECT
public:
    ContactMediaPreviewNotifier(ProviderContainer& container, QString conversationId);
    ~ContactMediaPreviewNotifier() override;
    // Reads the hidden set again and, for an unencrypted chat, the first
    // media page; the state goes back to loading meanwhile.
    void reload();

private:
    void rebuild();
    void fetchFirstPage();
    QCoro::Task<void> runFetch(int generation);

    ProviderContainer& m_container;
    QString m_conversationId;
    std::shared_ptr<void> m_conversation;  // keeps the watched conversation alive
    FamilyRef<ChatController> m_chat;
    std::optional<bool> m_encrypted;
    ContactMediaPreviewState m_page = ContactMediaPreviewState::loading();
    bool m_fetching = false;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Family<ContactMediaPreviewNotifier, QString> contactMediaPreviewProvider;

// The cache keys of the items' files: each url and, when present, thumbUrl.
QStringList mediaCacheKeys(const QList<MediaGridItem>& items);
// The bytes the cached copies of those files take; nothing is downloaded and
// files not in the cache count zero.
qint64 cachedMediaBytes(ApiClient* api, MediaCache& cache, const QList<MediaGridItem>& items);
// "<n> B", "<n/1024 with one decimal> KB" or "... MB".
QString formatCacheBytes(qint64 bytes);

// Pages back through all of the conversation's media on the server (not only
// the first page) and, for every photo and video, hides its message on this
// device and evicts its files from the cache. Other media types are left
// alone. Returns how many items were hidden; a failed page request throws
// (what was done before stays done).
QCoro::Task<int> removeChatPhotosAndVideos(ProviderContainer* container, QString conversationId,
                                           MediaCache* cache);

// Tells the chat screens of a conversation that its hidden media changed.
class HiddenMediaEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void hiddenMediaChanged(const QString& conversationId);
};
extern const Provider<HiddenMediaEvents> hiddenMediaEventsProvider;
