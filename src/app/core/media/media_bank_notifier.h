#pragma once
// The user's media bank as this device holds it: the server's list, loaded on
// first use and again after each burst of "mediabank:changed" events (a
// trailing 400 ms debounce on the app's clock) or a Retry; uploads and
// deletions made here change the list in memory without a new request.
//
// The list belongs to the signed-in account: when another user signs in or
// everyone signs out, it is emptied at once and loaded afresh for the new
// user, and answers still on their way for the previous one are dropped.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "core/upload/media_upload_queue.h"
#include "models/server_items.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiCancelToken;
class ApiClient;
class AppTimer;

struct MediaBankViewState {
    // The server's order, with items uploaded from this device in front.
    QList<MediaBankItem> items;
    // Set by a failed load.
    std::optional<QString> error;
    bool operator==(const MediaBankViewState&) const = default;
};
using MediaBankAsyncState = AsyncValue<MediaBankViewState>;

// One run of neighbouring items of the same local calendar day.
struct MediaBankDayGroup {
    QDate day;
    QList<MediaBankItem> items;
    int startIndex = 0;  // of the run's first item in the whole list
    bool operator==(const MediaBankDayGroup&) const = default;
};

// The list in runs of the same local day, in list order (a day that comes
// back after another starts a run of its own).
QList<MediaBankDayGroup> groupBankMediaByDay(const QList<MediaBankItem>& items,
                                             const QTimeZone& zone = QTimeZone::systemTimeZone());

// Puts one local file into the bank on the server and answers the new item.
// The app's is the media service's bank upload; until the root puts it in
// place every upload fails.
class MediaBankUploader {
public:
    virtual ~MediaBankUploader() = default;
    virtual QCoro::Task<MediaBankItem> uploadToBank(ApiClient& api, QString path,
                                                    std::shared_ptr<ApiCancelToken> cancelToken,
                                                    std::optional<QString> name,
                                                    MediaUploadProgress onProgress);
};
extern const Provider<MediaBankUploader> mediaBankUploaderProvider;

class MediaBankNotifier : public StateNotifier<MediaBankAsyncState> {
    Q_OBJECT
public:
    static constexpr int kReloadDebounceMs = 400;

    explicit MediaBankNotifier(ProviderContainer& container, QObject* parent = nullptr);
    ~MediaBankNotifier() override;

    // Loads the list again and publishes it; never fails (a failed load is
    // an empty list with the error's one line).
    QCoro::Task<void> refresh();
    // The remaining operations raise the HTTP client's error and then leave
    // the list as it was.
    QCoro::Task<MediaBankItem> uploadFile(QString path, std::shared_ptr<ApiCancelToken> cancelToken,
                                          std::optional<QString> name,
                                          MediaUploadProgress onProgress);
    QCoro::Task<void> deleteItem(QString id);
    // One request per id, all at once; the list changes only when every one
    // succeeded (the first failure is raised after all have finished).
    QCoro::Task<void> deleteMany(QStringList ids);
    QCoro::Task<void> deleteAll();

    // The current list, or the empty one while loading.
    MediaBankViewState current() const;

private:
    QCoro::Task<MediaBankViewState> load();
    void followSession();
    void publish(MediaBankViewState next);

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_reloadTimer;
    // Whose bank the list is ("" when nobody is signed in).
    QString m_userId;
    // Raised at each change of account: answers of an older one are dropped.
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<MediaBankNotifier> mediaBankProvider;
