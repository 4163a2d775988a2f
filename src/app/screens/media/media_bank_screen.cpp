/*
 * Keeps the media bank page in step with the shared bank and turns the user's taps, menu choices
 * and selection into uploads, gallery openings, saves and deletions. The bank behind the provider
 * owns the data: followBank copies its items into m_items, rebuildLines turns them into grid
 * lines, and uploads and deletions go to the bank, whose next state change comes back through
 * followBank. The selection is a separate list of ids, so it can name items the bank no longer
 * holds, and the bulk actions match it against m_items first. Slow work runs as coroutines whose
 * results return through callbacks tied to this object.
 */
#include "screens/media/media_bank_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/task_outcome.h"
#include "core/message_text/chat_media_thumbnail_layout.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "core/upload/media_upload_queue.h"
#include "screens/media/media_bank_texts.h"
#include "screens/media/media_gallery_screen.h"
#include "services/media/media_dialogs.h"
#include "services/media/media_saver.h"
#include "widgets/media/media_action_menu.h"
#include "widgets/upload/upload_view_models.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

Q_LOGGING_CATEGORY(lcMediaBankScreen, "quillo.media.bank.screen")

namespace {

// A page pushed without the "embedded" argument counts as standalone, so its close() pops the
// navigator.
const PageRegistration mediaBankPage{
    {QStringLiteral("MediaBankScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/media/MediaBankScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new MediaBankScreenModel(
             c, page.args.value(QStringLiteral("embedded"), false).toBool());
     }}};

// One upload job's body: the bank's own upload of the file under its own
// name (the picker gives no other).
QCoro::Task<void> runMediaBankUpload(ProviderContainer* container, QString path,
                                     std::shared_ptr<ApiCancelToken> cancelToken,
                                     MediaUploadProgress onProgress) {
    // The path, the token and the progress callback are by-value parameters and so live in the
    // coroutine's frame across the await. The container is only a pointer and must outlive the
    // job.
    auto uploading = container->read(mediaBankProvider)
                         .uploadFile(std::move(path), std::move(cancelToken), std::nullopt,
                                     std::move(onProgress));
    co_await std::move(uploading);
}

// Waits for the gallery; its Reply has no meaning for the bank.
QCoro::Task<void> awaitMediaBankGallery(QCoro::Task<std::optional<SharedMediaPopResult>> opening) {
    // Awaiting here turns a task with a value into a Task<void> that fireAndForget can run, and
    // the value is dropped.
    co_await std::move(opening);
}

// Keeps the saver alive until its flow (which toasts by itself) ends.
QCoro::Task<void> awaitMediaBankSaver(std::shared_ptr<MediaSaver> saver, QCoro::Task<bool> flow) {
    // The bool is dropped as well. The saver parameter is this frame's own share of the object,
    // and it is released only after the flow that runs on it has ended.
    co_await std::move(flow);
    saver.reset();
}

}  // namespace

// Subscribes to the language and to the bank, then calls followBank once by hand, so a bank that
// was loaded before this screen opened shows at once instead of waiting for its next change.
MediaBankScreenModel::MediaBankScreenModel(ProviderContainer& container, bool embedded,
                                           QObject* parent)
    : InfoDialogHost(parent)
    , m_container(container)
    , m_embedded(embedded)
    , m_lines(new ChatMediaGridLineModel(this)) {
    // The day labels and the date locale are baked into the grid lines, so a language switch has
    // to rebuild them. selectionChanged is needed too, because selectionTitle is translated text
    // that is announced by that signal and not by textsChanged.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        rebuildLines();
        emit textsChanged();
        emit selectionChanged();
    });
    // Both state arguments are ignored: followBank reads the current state from the provider
    // itself, which lets the constructor use the same path.
    container.read(mediaBankProvider)
        .listen(this,
                [this](const MediaBankAsyncState&, const MediaBankAsyncState&) { followBank(); });
    followBank();
}

MediaBankScreenModel::~MediaBankScreenModel() {
    *m_alive = false;
}

// Extensions are given without a dot. They only shape what the picker offers; uploadPaths does not
// compare its paths with this list.
QStringList MediaBankScreenModel::pickExtensions() {
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("mp4"),
            QStringLiteral("mov"),  QStringLiteral("webm"), QStringLiteral("mkv")};
}

// Hides QObject::tr inside this class: the text comes from a TextPair in the app's current
// language, not from Qt's translation files.
QString MediaBankScreenModel::tr(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

// The view model belongs to the container; the screen only hands out its address.
UploadQueueViewModel* MediaBankScreenModel::uploads() const {
    return &m_container.read(uploadQueueViewModelProvider);
}

// The order of the checks decides the result. Loading and an outer error come before the items,
// and an error stored beside a value counts only when there are no items: 12 items with such an
// error give Items, 0 items with it give ErrorOnly, and 0 items without it give Empty.
MediaBankScreenModel::Phase MediaBankScreenModel::phase() const {
    const MediaBankAsyncState& state = m_container.read(mediaBankProvider).state();
    if (state.isLoading()) return Phase::Loading;
    if (state.hasError()) return Phase::Failed;
    if (!m_items.isEmpty()) return Phase::Items;
    return state.value && state.value->error ? Phase::ErrorOnly : Phase::Empty;
}

// An error can sit in two places: on the async state itself, or inside a value that was still
// delivered. The outer one wins, and an empty string means there is none.
QString MediaBankScreenModel::errorText() const {
    const MediaBankAsyncState& state = m_container.read(mediaBankProvider).state();
    if (state.hasError()) return state.error;
    return state.value ? state.value->error.value_or(QString()) : QString();
}

// Limited to Items because the other phases with an error show the same line in the centre, and it
// would otherwise appear twice.
bool MediaBankScreenModel::bannerShown() const {
    return phase() == Phase::Items && !errorText().isEmpty();
}

// A map lets a cell look up its own id directly instead of searching a list. It is built anew on
// each read, and an unselected id is simply absent.
QVariantMap MediaBankScreenModel::selectedIds() const {
    QVariantMap out;
    for (const QString& id : m_selected) out.insert(id, true);
    return out;
}

QString MediaBankScreenModel::selectionTitle() const {
    return tr(MediaBankTexts::selected).arg(m_selected.size());
}

// The keys are the names the QML reads, so renaming one here means renaming it there. The today
// and yesterday labels are not in the map because they go into the grid lines.
QVariantMap MediaBankScreenModel::texts() const {
    namespace t = MediaBankTexts;
    return {{QStringLiteral("title"), tr(t::title)},
            {QStringLiteral("select"), tr(t::select)},
            {QStringLiteral("addMedia"), tr(t::addMedia)},
            {QStringLiteral("retry"), tr(t::retry)},
            {QStringLiteral("empty"), tr(t::empty)},
            {QStringLiteral("back"), tr(t::back)},
            {QStringLiteral("cancel"), tr(t::cancel)},
            {QStringLiteral("background"), tr(t::background)},
            {QStringLiteral("uploading"), tr(t::uploading)},
            {QStringLiteral("saveToDevice"), tr(t::saveToDevice)},
            {QStringLiteral("delete"), tr(t::deleteAction)}};
}

// Without a value, as after a failed first load, the item list becomes empty. The selection is
// left alone here, which is why deleteSelected and downloadSelected check it against the items
// again.
void MediaBankScreenModel::followBank() {
    const MediaBankAsyncState& state = m_container.read(mediaBankProvider).state();
    QList<MediaBankItem> next = state.value ? state.value->items : QList<MediaBankItem>{};
    // The grid is rebuilt only when the items differ, so a change of the loading or error state
    // alone does not reset it. stateChanged is still sent below, since the phase or error text may
    // have changed with the same items.
    if (next != m_items) {
        m_items = std::move(next);
        rebuildLines();
    }
    emit stateChanged();
}

// Builds the whole grid again from m_items: group by day, convert each item to the shared grid's
// type, collect the thumbnails, then replace the lines in one call.
void MediaBankScreenModel::rebuildLines() {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    ChatMediaGridLineContext context;
    context.localeName = l10n.texts().localeName();
    context.todayLabel = l10n.text(MediaBankTexts::today);
    context.yesterdayLabel = l10n.text(MediaBankTexts::yesterday);
    // One zone serves both the grouping and today's date, so the labels match the sections. An
    // upload at 23:30 UTC on 4 May belongs to 5 May in a zone two hours ahead, and today has to be
    // counted the same way.
    context.zone = QTimeZone::systemTimeZone();
    context.today = QDateTime::currentDateTime().toTimeZone(context.zone).date();
    QList<MediaDayGroup> groups;
    QStringList thumbs;
    thumbs.reserve(m_items.size());
    // thumbs is one flat list across all groups, in the order the items are visited. With groups
    // of 4 and 2 items, entries 0 to 3 belong to the first day and 4 and 5 to the second, so
    // exactly one entry must be added per item, even an empty one.
    for (const MediaBankDayGroup& bankGroup : groupBankMediaByDay(m_items, context.zone)) {
        MediaDayGroup group{bankGroup.day, {}, bankGroup.startIndex};
        group.items.reserve(bankGroup.items.size());
        for (const MediaBankItem& item : bankGroup.items) {
            group.items.append(MediaGridItem{item.id, item.type, item.media, item.createdAt, {}});
            // A video's cell takes its picture from videoCellPicture; every other type is treated
            // as an image.
            thumbs.append(item.type == QLatin1String("video")
                              ? videoCellPicture(item.media).reference
                              : imageCellReference(item.media));
        }
        groups.append(std::move(group));
    }
    m_lines->setLines(buildMediaGridLinesFromGroups(groups, thumbs, context));
}

// Returns a copy, so the caller's item stays valid when followBank replaces m_items. An id that
// has left the bank gives nullopt.
std::optional<MediaBankItem> MediaBankScreenModel::find(const QString& id) const {
    for (const MediaBankItem& item : m_items)
        if (item.id == id) return item;
    return std::nullopt;
}

// Nothing is handled here when the task ends: the new items or the error arrive through the bank's
// listener.
void MediaBankScreenModel::refresh() {
    fireAndForget(m_container.read(mediaBankProvider).refresh(),
                  QStringLiteral("media bank retry"));
}

// captureOutcome turns a thrown error into a value the callback can test, and naming this as the
// context keeps the callback from running once the screen is destroyed.
void MediaBankScreenModel::pickAndUpload() {
    auto picking = captureOutcome(m_container.read(mediaDialogsProvider)
                                      .openFiles(tr(MediaBankTexts::addMedia), pickExtensions()));
    QCoro::connect(std::move(picking), this, [this](const TaskOutcome<QStringList>& outcome) {
        if (!outcome.ok()) {
            // The picker itself failed: nothing was chosen, so nothing uploads.
            qCWarning(lcMediaBankScreen).noquote()
                << "media bank: the file picker failed:" << errorTextOf(outcome.error);
            return;
        }
        // Empty paths are dropped before the count matters, so the first real file is the one that
        // gets the foreground bar. A cancelled picker that returns an empty list ends here with no
        // upload.
        QStringList paths;
        for (const QString& path : *outcome.value)
            if (!path.isEmpty()) paths.append(path);
        if (!paths.isEmpty()) uploadPaths(paths);
    });
}

// Queues the jobs so that they do not depend on the screen: the job body captures the container
// and the path, never this, and an upload can therefore go on after the page is closed.
void MediaBankScreenModel::uploadPaths(const QStringList& paths) {
    auto& queue = m_container.read(mediaUploadQueueProvider);
    ProviderContainer* container = &m_container;
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QPointer<MediaBankScreenModel> self(this);
        // Only index 0 carries the foreground key. Three picked files give one job with the key
        // and two with nullopt. The path and the file name are copied into each job.
        queue.enqueue(
            kMediaBankScope, mediaUploadKindFromPath(path), QFileInfo(path).fileName(), path,
            [self, container](std::exception_ptr, QString message) {
                // The error toast is tied to the screen: once it is gone, a failed job shows
                // nothing from here.
                if (self) container->read(appToastProvider).error(message);
            },
            i == 0 ? std::optional<QString>(QString::fromLatin1(kForegroundKey)) : std::nullopt,
            [container, path](std::shared_ptr<ApiCancelToken> token, MediaUploadProgress progress) {
                return runMediaBankUpload(container, path, std::move(token), std::move(progress));
            });
    }
}

// Finished jobs keep their key, so isActive has to be tested as well. If two batches each have an
// active job with the key, the first in the queue's order is taken.
std::optional<QString> MediaBankScreenModel::foregroundJobId() const {
    for (const MediaUploadJobState& job : m_container.read(mediaUploadQueueProvider).state())
        if (job.isActive() && job.foregroundKey == QLatin1String(kForegroundKey)) return job.id;
    return std::nullopt;
}

// Does nothing when no active job has the key, as when the upload ended just before the click.
void MediaBankScreenModel::cancelForegroundUpload() {
    if (const auto id = foregroundJobId()) m_container.read(mediaUploadQueueProvider).cancel(*id);
}

void MediaBankScreenModel::foregroundToBackground() {
    if (const auto id = foregroundJobId())
        m_container.read(mediaUploadQueueProvider).sendToBackground(*id);
}

// The id is used for selecting and the index for opening. The index counts through the whole bank,
// not within a day, because the gallery receives all of m_items in the same order.
void MediaBankScreenModel::tapCell(const QString& id, int index) {
    if (m_selecting) {
        toggleSelect(id);
        return;
    }
    // The index comes from the view and may point past the end if the bank has shrunk since the
    // cell was drawn.
    if (index < 0 || index >= m_items.size()) return;
    GalleryMediaItems gallery;
    gallery.reserve(m_items.size());
    // Sender and time are left unset, so the gallery's label shows only the position, such as "3 /
    // 12".
    for (const MediaBankItem& item : m_items) {
        GalleryMediaItem entry;
        entry.messageId = item.id;
        entry.type = item.type;
        entry.media = item.media;
        gallery.append(std::move(entry));
    }
    fireAndForget(awaitMediaBankGallery(openChatMediaGallery(
                      &m_container.read(appNavigatorProvider), index, std::move(gallery))),
                  QStringLiteral("media bank gallery"));
}

void MediaBankScreenModel::pressCell(QQuickItem* context, const QString& id, QPointF scenePoint) {
    if (m_selecting) {
        toggleSelect(id);
        return;
    }
    openMenu(context, id, scenePoint);
}

void MediaBankScreenModel::rightClickCell(QQuickItem* context, const QString& id,
                                          QPointF scenePoint) {
    // The desktop layout holds on this client whatever the layout preference.
    if (m_selecting) return;
    openMenu(context, id, scenePoint);
}

// An empty id starts the mode with nothing added. The contains check keeps each id in the list
// once, which toggleSelect relies on when it removes a single match.
void MediaBankScreenModel::enterSelection(const QString& id) {
    m_selecting = true;
    if (!id.isEmpty() && !m_selected.contains(id)) m_selected.append(id);
    emit selectionChanged();
}

void MediaBankScreenModel::exitSelection() {
    // Both conditions are needed, since toggleSelect can fill the list without the mode being on.
    // With neither set, no signal is sent.
    if (!m_selecting && m_selected.isEmpty()) return;
    m_selecting = false;
    m_selected.clear();
    emit selectionChanged();
}

// removeOne reports whether it found the id, so one call both tests and removes. From [a, b],
// toggling a gives [b], and toggling it again gives [b, a]. Removing the last id does not leave
// selection mode.
void MediaBankScreenModel::toggleSelect(const QString& id) {
    if (!m_selected.removeOne(id)) m_selected.append(id);
    emit selectionChanged();
}

bool MediaBankScreenModel::back() {
    if (!m_selecting) return false;
    exitSelection();
    return true;
}

// An embedded bank has no page of its own on the navigator, so a pop would close some other page.
void MediaBankScreenModel::close() {
    if (!m_embedded) m_container.read(appNavigatorProvider).pop();
}

// Asks about, and deletes, only those selected ids that are still in the bank. With a, b and c
// selected and b already gone, the dialog speaks of 2 items.
void MediaBankScreenModel::deleteSelected() {
    QSet<QString> present;
    for (const MediaBankItem& item : m_items) present.insert(item.id);
    QStringList ids;
    for (const QString& id : m_selected)
        if (present.contains(id)) ids.append(id);
    if (ids.isEmpty()) {
        exitSelection();
        return;
    }
    InfoDialogSpec spec;
    spec.title = tr(MediaBankTexts::deleteSelectedTitle);
    spec.body = tr(MediaBankTexts::deleteSelectedBody).arg(ids.size());
    spec.actions = {{tr(MediaBankTexts::cancel), QString()},
                    {tr(MediaBankTexts::deleteAction), QStringLiteral("delete")}};
    spec.danger = true;
    // The ids are captured by value, so what gets deleted is exactly what the dialog counted, even
    // if the selection or the bank changes while it is open. Any answer other than "delete" leaves
    // the selection as it was.
    ask(std::move(spec), [this, ids](const InfoDialogAnswer& answer) {
        if (answer.value != QLatin1String("delete")) return;
        exitSelection();
        // The text is made before the request starts, with the number of ids sent, because
        // deleteMany returns no count of its own.
        const QString done = tr(MediaBankTexts::deleted).arg(ids.size());
        auto deleting = captureOutcome(m_container.read(mediaBankProvider).deleteMany(ids));
        QCoro::connect(std::move(deleting), this, [this, done](const TaskOutcome<void>& outcome) {
            auto& toast = m_container.read(appToastProvider);
            if (outcome.ok())
                toast.success(done);
            else
                toast.error(apiErrorMessage(outcome.error));
        });
    });
}

// Walks the items rather than the selection, so files are saved in bank order and ids that are no
// longer there drop out.
void MediaBankScreenModel::downloadSelected() {
    QList<MediaSaveEntry> entries;
    for (const MediaBankItem& item : m_items)
        if (m_selected.contains(item.id)) entries.append(MediaSaveEntry{item.media, item.type});
    // Must come after the loop, since it clears the list the loop reads.
    exitSelection();
    if (entries.isEmpty()) return;
    // Taken before the entries are moved into the saver, when the size can still be read.
    const int wanted = int(entries.size());
    auto saver = std::make_shared<MediaSaver>(m_container, m_cache);
    auto saving = captureOutcome(saver->saveMultipleMediaToDevice(this, std::move(entries)));
    // Capturing the saver keeps it alive until the result is in. This toast appears only when two
    // or more files were wanted and all were written: 3 of 3 shows it, while 1 of 1 and 2 of 3 do
    // not.
    QCoro::connect(std::move(saving), this, [this, saver, wanted](const TaskOutcome<int>& outcome) {
        // Some files not written: the saver's own toast says how many.
        if (!outcome.ok() || *outcome.value < 2 || *outcome.value != wanted) return;
        m_container.read(appToastProvider).success(tr(MediaBankTexts::saved).arg(*outcome.value));
    });
}

// The actions may be run after the list or the screen has changed, so each holds a guarded pointer
// to the screen and copies of what it needs. Save and copy work on the item as it was when the
// menu was built; the delete action carries only the id.
QList<MessageMenuAction> MediaBankScreenModel::itemMenuActions(const QString& id) {
    const auto item = find(id);
    if (!item) return {};
    QPointer<MediaBankScreenModel> self(this);
    ProviderContainer* container = &m_container;
    const MediaBankItem target = *item;
    const int count = int(m_items.size());
    MediaCache* cache = m_cache;
    const QColor danger(0xFFD32F2F);
    QList<MessageMenuAction> actions{
        {QStringLiteral("checklist"), tr(MediaBankTexts::select), QColor(),
         [self, id] {
             if (self) self->enterSelection(id);
         }},
        {QStringLiteral("download"), tr(MediaBankTexts::saveToDevice), QColor(),
         [self, container, cache, target] {
             if (!self) return;
             auto saver = std::make_shared<MediaSaver>(*container, cache);
             // The saver is copied into the first argument, not moved, because the second argument
             // calls through the same pointer and C++ does not fix which is evaluated first.
             fireAndForget(awaitMediaBankSaver(saver, saver->saveMediaToDevice(
                                                          self.data(), target.media, target.type)),
                           QStringLiteral("media bank save"));
         }},
        {QStringLiteral("content_copy"), tr(MediaBankTexts::copy), QColor(),
         [self, container, cache, target] {
             if (!self) return;
             auto saver = std::make_shared<MediaSaver>(*container, cache);
             fireAndForget(
                 awaitMediaBankSaver(saver, saver->copyMediaToClipboard(self.data(), target.media)),
                 QStringLiteral("media bank copy"));
         }},
        {QStringLiteral("delete_outline"), tr(MediaBankTexts::deleteAction), danger,
         [self, id] {
             if (self) self->confirmDelete(id);
         },
         true}};
    if (count > 1)
        actions.append({QStringLiteral("delete_sweep"), tr(MediaBankTexts::removeAll), danger,
                        [self, count] {
                            if (self) self->confirmRemoveAll(count);
                        },
                        true});
    return actions;
}

// Opens nothing without an item to anchor to or when the id has left the bank. Both the
// tap-and-hold and the right-click paths end here.
void MediaBankScreenModel::openMenu(QQuickItem* context, const QString& id, QPointF scenePoint) {
    const auto item = find(id);
    if (!context || !item) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    MediaActionMenuRequest request;
    request.actions = itemMenuActions(id);
    request.cancelLabel = l10n.text(MediaBankTexts::cancel);
    request.anchor = scenePoint;
    request.type = item->type;
    request.media = item->media;
    // These are plain addresses of objects reached through the container, so they must stay valid
    // for as long as the menu uses them.
    request.sources.api = &m_container.read(apiProvider);
    request.sources.clock = &m_container.read(clockProvider).clock();
    request.texts = l10n.state();
    fireAndForget(showMediaActionMenu(context, std::move(request)),
                  QStringLiteral("media bank menu"));
}

// Only a failure is reported. On success the cell disappears when the bank's change reaches
// followBank.
void MediaBankScreenModel::confirmDelete(const QString& id) {
    InfoDialogSpec spec;
    spec.title = tr(MediaBankTexts::deleteOneTitle);
    spec.actions = {{tr(MediaBankTexts::cancel), QString()},
                    {tr(MediaBankTexts::deleteAction), QStringLiteral("delete")}};
    spec.danger = true;
    spec.filledConfirm = false;
    ask(std::move(spec), [this, id](const InfoDialogAnswer& answer) {
        if (answer.value != QLatin1String("delete")) return;
        auto deleting = captureOutcome(m_container.read(mediaBankProvider).deleteItem(id));
        QCoro::connect(std::move(deleting), this, [this](const TaskOutcome<void>& outcome) {
            if (!outcome.ok())
                m_container.read(appToastProvider).error(apiErrorMessage(outcome.error));
        });
    });
}

// Asks twice: the second dialog is opened from the first one's answer, and only "removeAll" in
// both leads to deleteAll. The count is used for the second dialog's text and does not limit what
// is deleted.
void MediaBankScreenModel::confirmRemoveAll(int count) {
    InfoDialogSpec first;
    first.title = tr(MediaBankTexts::removeAllTitle);
    first.body = tr(MediaBankTexts::removeAllBody);
    first.actions = {{tr(MediaBankTexts::cancel), QString()},
                     {tr(MediaBankTexts::removeAll), QStringLiteral("removeAll")}};
    first.danger = true;
    first.filledConfirm = false;
    ask(std::move(first), [this, count](const InfoDialogAnswer& answer) {
        if (answer.value != QLatin1String("removeAll")) return;
        InfoDialogSpec second;
        second.title = tr(MediaBankTexts::removeAllAgainTitle);
        second.body = tr(MediaBankTexts::removeAllAgainBody).arg(count);
        second.actions = {{tr(MediaBankTexts::cancel), QString()},
                          {tr(MediaBankTexts::removeAll), QStringLiteral("removeAll")}};
        second.danger = true;
        ask(std::move(second), [this](const InfoDialogAnswer& again) {
            if (again.value != QLatin1String("removeAll")) return;
            auto deleting = captureOutcome(m_container.read(mediaBankProvider).deleteAll());
            QCoro::connect(std::move(deleting), this, [this](const TaskOutcome<void>& outcome) {
                if (!outcome.ok())
                    m_container.read(appToastProvider).error(apiErrorMessage(outcome.error));
            });
        });
    });
}
