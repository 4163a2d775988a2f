/*
 * Runs a full-page gallery over a fixed list of pictures and videos. The constructor turns the
 * items into page states, and since rows are not added or removed afterwards, a row number names
 * the same page throughout and can be carried through callbacks. A picture of unknown size is
 * fetched and measured by ensureAspect, probe and probed; one that fails is moved by pictureFailed
 * to its thumbnail and then marked broken. Video rows get their player models on demand, and only
 * the one on the current row is active. The free functions at the end push the page, either
 * waiting for a reply request or not.
 */
#include "screens/media/media_gallery_screen.h"

#include "core/base/async.h"
#include "core/base/task_outcome.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "models/message.h"
#include "screens/capture/media_capture_preview_screen.h"
#include "screens/media/gallery_video_page.h"
#include "services/capture/chat_image_remix.h"
#include "services/media/media_saver.h"

#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGallery, "quillo.media.gallery")

namespace {
namespace GalleryTexts {
const TextPair back{"Back", "Vissza"};
const TextPair reply{"Reply", "Válasz"};
const TextPair forward{"Forward", "Továbbítás"};
const TextPair edit{"Edit image", "Kép szerkesztése"};
const TextPair edited{"Edited image sent to chat", "Szerkesztett kép elküldve a chatbe"};
const TextPair copy{"Copy to clipboard", "Másolás a vágólapra"};
const TextPair save{"Save", "Mentés"};
const TextPair previous{"Previous (←)", "Előző (←)"};
const TextPair next{"Next (→)", "Következő (→)"};
const TextPair you{"You", "Te"};
}  // namespace GalleryTexts

// mediaGalleryPage writes these keys and the page registration reads them. A key that differed
// between the two would not raise an error, only yield an empty list, 0 or false.
const QString kItemsArg = QStringLiteral("items");
const QString kIndexArg = QStringLiteral("initialIndex");
const QString kConversationArg = QStringLiteral("conversationId");
const QString kPopWithResultArg = QStringLiteral("popWithResult");

const PageRegistration galleryPage{
    {QStringLiteral("MediaGalleryScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/media/MediaGalleryScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new MediaGalleryScreenModel(
             c, page.args.value(kItemsArg).value<GalleryMediaItems>(),
             page.args.value(kIndexArg).toInt(), page.args.value(kConversationArg).toString(),
             page.args.value(kPopWithResultArg).toBool());
     }}};

// A thumbnail with the same address as the picture does not count, because falling back to it
// would only repeat the failed load.
bool hasDistinctThumbnail(const MediaInfo& media) {
    return media.thumbUrl && !media.thumbUrl->isEmpty() && *media.thumbUrl != media.url;
}

// Sets up a page from what the message already tells, without any loading. What stays unknown is
// filled in later by ensureAspect.
GalleryPageState firstState(const GalleryMediaItem& item) {
    GalleryPageState page;
    page.item = item;
    const MediaInfo& media = item.media;
    // Both sides must be present and positive, which also rules out a division by zero. 1920 by
    // 1080 gives about 1.78; otherwise the aspect keeps its default and has to be measured.
    if (media.width && media.height && *media.width > 0 && *media.height > 0)
        page.aspect = double(*media.width) / double(*media.height);
    if (item.isVideo()) {
        // Only the poster: the video itself is never fetched to draw a page.
        page.reference = media.thumbUrl.value_or(QString());
    } else if (!item.localPath || item.localPath->isEmpty()) {
        // A picture with a local path keeps an empty reference, and ensureAspect takes that as the
        // sign to read the file directly instead of fetching.
        page.reference = media.url;
    }
    return page;
}

// The saver is a local of the coroutine, so it lives in the frame until the awaited flow has
// ended. A plain function that returned the inner task would destroy it too early. The media is
// taken by value for the same reason.
QCoro::Task<void> copyItem(ProviderContainer* container, QPointer<QObject> view, MediaInfo media) {
    MediaSaver saver(*container);
    auto copying = saver.copyMediaToClipboard(view, std::move(media));
    co_await std::move(copying);
}

QCoro::Task<void> saveItem(ProviderContainer* container, QPointer<QObject> view, MediaInfo media,
                           QString kind) {
    MediaSaver saver(*container);
    auto saving = saver.saveMediaToDevice(view, std::move(media), std::move(kind));
    co_await std::move(saving);
}

// Opens a gallery of one item and drops its result, which leaves a Task<void> for fireAndForget.
QCoro::Task<void> openWithoutResult(AppNavigator* navigator, GalleryMediaItem item) {
    auto opening = openChatMediaGallery(navigator, 0, {std::move(item)});
    co_await std::move(opening);
}

QCoro::Task<void> evict(ApiClient* api, QString reference) {
    auto evicting = MediaCache::instance().evictUrl(api, std::move(reference));
    co_await std::move(evicting);
}

}  // namespace

// A flat list has no children, so any valid parent must report 0 rows.
int MediaGalleryPagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant MediaGalleryPagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_pages.size()) return {};
    const GalleryPageState& page = m_pages[index.row()];
    switch (role) {
        case MessageIdRole:
            return page.item.messageId;
        case IsVideoRole:
            return page.item.isVideo();
        case ReferenceRole:
            return page.reference;
        case LocalSourceRole:
            // Only pictures are offered as a local source. The plain path becomes a file URL, the
            // form a QML image takes.
            return !page.item.isVideo() && page.item.localPath && !page.item.localPath->isEmpty()
                       ? QUrl::fromLocalFile(*page.item.localPath).toString()
                       : QString();
        case OnThumbnailRole:
            return page.onThumbnail;
        case AspectRole:
            return page.aspect;
        case BrokenRole:
            return page.broken;
        default:
            return {};
    }
}

// The QML delegates bind to these names, so they must match the page's property names.
QHash<int, QByteArray> MediaGalleryPagesModel::roleNames() const {
    return {{MessageIdRole, "messageId"},
            {IsVideoRole, "isVideo"},
            {ReferenceRole, "reference"},
            {LocalSourceRole, "localSource"},
            {OnThumbnailRole, "onThumbnail"},
            {AspectRole, "aspect"},
            {BrokenRole, "broken"}};
}

// The reset tells attached views to drop all rows and read them again, so the list may change only
// between the two calls.
void MediaGalleryPagesModel::setPages(QList<GalleryPageState> pages) {
    beginResetModel();
    m_pages = std::move(pages);
    endResetModel();
}

// Callers take a copy of a page, change it and hand it back here, so that no change goes
// unannounced. The signal names no roles, which means all of them may have changed. A row outside
// the list is ignored.
void MediaGalleryPagesModel::update(int row, const GalleryPageState& page) {
    if (row < 0 || row >= m_pages.size()) return;
    m_pages[row] = page;
    emit dataChanged(index(row), index(row));
}

MediaGalleryScreenModel::MediaGalleryScreenModel(ProviderContainer& container,
                                                 GalleryMediaItems items, int initialIndex,
                                                 QString conversationId, bool popWithResult,
                                                 QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_pages(new MediaGalleryPagesModel(this))
    , m_conversationId(std::move(conversationId))
    , m_popWithResult(popWithResult) {
    QList<GalleryPageState> pages;
    pages.reserve(items.size());
    for (const GalleryMediaItem& item : items) pages.append(firstState(item));
    m_pages->setPages(std::move(pages));
    // Needs the pages in place first, since it uses their count. With 5 pages, -1 becomes 0 and 9
    // becomes 4. The inner max matters for an empty list: without it the upper bound would be -1,
    // below the lower one, and std::clamp is undefined for that.
    m_initialIndex = std::clamp(initialIndex, 0, std::max(0, count() - 1));
    m_index = m_initialIndex;
    // The label holds a formatted time and the word for "you", so it depends on the language as
    // well as the texts do.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit labelChanged();
    });
    // The sender's name comes from the users and the "you" test from the session. Either may
    // arrive after the page is open, and the label is then read again.
    connect(&container.read(usersProvider), &NotifierBase::changed, this,
            &MediaGalleryScreenModel::labelChanged);
    connect(&container.read(sessionProvider), &NotifierBase::changed, this,
            &MediaGalleryScreenModel::labelChanged);
}

// Moves to another page, with the index held inside the list. Setting the current index again does
// nothing, so players are not touched and no signals are sent.
void MediaGalleryScreenModel::setIndex(int index) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    if (index == m_index) return;
    m_index = index;
    // Runs over all the video pages that exist, so the one being left is switched off in the same
    // pass that switches the new one on. The signals follow afterwards, when the players already
    // match the index.
    for (auto it = m_videoPages.begin(); it != m_videoPages.end(); ++it)
        it.value()->setActive(it.key() == m_index);
    emit indexChanged();
    emit labelChanged();
    emit videoControlsHiddenChanged();
}

// Makes the player model for a row on first request and returns the same one until
// releaseVideoPage. Pictures and rows outside the list give nullptr. The gallery is the parent, so
// pages that were never released are deleted with it.
GalleryVideoPageModel* MediaGalleryScreenModel::videoPage(int row) {
    if (row < 0 || row >= count() || !m_pages->pages()[row].item.isVideo()) return nullptr;
    if (auto* page = m_videoPages.value(row)) return page;
    auto* page = new GalleryVideoPageModel(m_container, m_pages->pages()[row].item, this);
    m_videoPages.insert(row, page);
    // All video pages share one scrubbing flag on the gallery, and the comparison keeps repeated
    // reports from sending the signal again.
    connect(page, &GalleryVideoPageModel::scrubbingChanged, this, [this](bool scrubbing) {
        if (scrubbing == m_scrubbing) return;
        m_scrubbing = scrubbing;
        emit scrubbingChanged();
    });
    connect(page, &GalleryVideoPageModel::controlsVisibleChanged, this,
            &MediaGalleryScreenModel::videoControlsHiddenChanged);
    // Done after the connections are made, so that signals raised by the activation already reach
    // the gallery.
    page->setActive(row == m_index);
    return page;
}

// take removes the entry and returns nullptr for a row without one, so releasing twice is
// harmless. With the entry gone, a later videoPage call makes a new model.
void MediaGalleryScreenModel::releaseVideoPage(int row) {
    GalleryVideoPageModel* page = m_videoPages.take(row);
    if (!page) return;
    page->setActive(false);
    // Deletion waits for the event loop, so a call still running inside the page can finish first.
    page->deleteLater();
    // A page released in the middle of a drag can no longer report its end, and the flag would
    // otherwise stay set.
    if (m_scrubbing) {
        m_scrubbing = false;
        emit scrubbingChanged();
    }
    emit videoControlsHiddenChanged();
}

// True only for a video that is ready to play. While it is still loading or has failed, and on a
// picture, the answer is false.
bool MediaGalleryScreenModel::videoControlsHidden() const {
    const GalleryVideoPageModel* page = m_videoPages.value(m_index);
    return page && page->state() == GalleryVideoPageModel::State::Ready && !page->controlsVisible();
}

// An empty gallery returns a shared blank item, so the reference is valid in every case. It refers
// into the page list, so code that waits must take a copy, as editFlow does through its by-value
// parameter.
const GalleryMediaItem& MediaGalleryScreenModel::current() const {
    static const GalleryMediaItem none;
    const auto& pages = m_pages->pages();
    return m_index < pages.size() ? pages[m_index].item : none;
}

void MediaGalleryScreenModel::setTimeZone(const QTimeZone& zone) {
    m_zone = zone;
    emit labelChanged();
}

// Joins whatever parts are known, for example "3 / 12 · 14:05 · You". A missing time, or a sender
// who is not among the known users, leaves its part out with no empty separator.
QString MediaGalleryScreenModel::label() const {
    if (count() == 0) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const GalleryMediaItem& item = current();
    // The index counts from 0 and the label from 1, so index 2 of 12 pages reads "3 / 12".
    QStringList parts{QStringLiteral("%1 / %2").arg(m_index + 1).arg(count())};
    if (item.createdAt && item.createdAt->isValid())
        parts << formatSkeleton(*item.createdAt, QStringLiteral("jm"), l10n.texts().localeName(),
                                m_zone);
    const auto& me = m_container.read(sessionProvider).state().me;
    if (item.senderId && !item.senderId->isEmpty() && me) {
        if (*item.senderId == me->id) {
            parts << l10n.text(GalleryTexts::you);
        } else if (const auto user = m_container.read(usersProvider).userById(*item.senderId)) {
            parts << user->displayName;
        }
    }
    return parts.join(QStringLiteral(" · "));
}

// Also guards forward(). Both need a conversation and a message id, so viewers opened on a bare
// picture offer neither.
bool MediaGalleryScreenModel::canReply() const {
    return count() > 0 && !m_conversationId.isEmpty() && !current().messageId.isEmpty();
}

// Local files are left out because copying and saving pass on only the media record, which does
// not hold the local path.
bool MediaGalleryScreenModel::canCopyAndSave() const {
    if (count() == 0) return false;
    const GalleryMediaItem& item = current();
    return (!item.localPath || item.localPath->isEmpty()) && !item.media.url.isEmpty();
}

QVariantMap MediaGalleryScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("back"), l10n.text(GalleryTexts::back)},
            {QStringLiteral("reply"), l10n.text(GalleryTexts::reply)},
            {QStringLiteral("forward"), l10n.text(GalleryTexts::forward)},
            {QStringLiteral("edit"), l10n.text(GalleryTexts::edit)},
            {QStringLiteral("copy"), l10n.text(GalleryTexts::copy)},
            {QStringLiteral("save"), l10n.text(GalleryTexts::save)},
            {QStringLiteral("previous"), l10n.text(GalleryTexts::previous)},
            {QStringLiteral("next"), l10n.text(GalleryTexts::next)}};
}

// A conversation is required because the edited picture is sent back to it.
bool MediaGalleryScreenModel::canEdit() const {
    return count() > 0 && !m_conversationId.isEmpty() && current().type == QLatin1String("image");
}

void MediaGalleryScreenModel::editImage() {
    // The flag stops a second click from preparing another copy while the first is still on its
    // way.
    if (!canEdit() || m_preparingEdit) return;
    fireAndForget(editFlow(current()), QStringLiteral("gallery edit image"));
}

// The page may be destroyed during any co_await. That is why the container and the conversation id
// are taken into locals at the start, and why self is tested after each wait before a member is
// touched.
QCoro::Task<void> MediaGalleryScreenModel::editFlow(GalleryMediaItem item) {
    QPointer<MediaGalleryScreenModel> self(this);
    ProviderContainer& container = m_container;
    const QString conversationId = m_conversationId;
    m_preparingEdit = true;
    emit preparingEditChanged();
    QString copy;
    try {
        auto preparing = prepareGalleryImageForEdit(container, item);
        QString copyPath = co_await std::move(preparing);
        copy = std::move(copyPath);
    } catch (const std::exception& e) {
        // With the page gone there is no flag to reset, and the error is not shown.
        if (!self) co_return;
        m_preparingEdit = false;
        emit preparingEditChanged();
        container.read(appToastProvider).error(apiErrorMessage(e));
        co_return;
    }
    if (!self) co_return;
    m_preparingEdit = false;
    emit preparingEditChanged();
    MediaCapturePreviewInput input;
    input.path = copy;
    const QString name = item.media.name.value_or(QString());
    // A name made only of spaces counts as missing. A usable name is passed on unchanged, not
    // trimmed.
    input.name = name.trimmed().isEmpty() ? QStringLiteral("edited.jpg") : name;
    auto opening = openMediaCapturePreview(&container.read(appNavigatorProvider), input);
    const std::optional<VantroCameraResult> result = co_await std::move(opening);
    // No result means the preview was left without sending, so nothing is queued.
    if (!result || !self) co_return;
    const QString sentText = container.read(appLocalizationsProvider).text(GalleryTexts::edited);
    try {
        // The toasts are skipped if the gallery has closed by the time the upload reports back.
        // The catch below covers an error thrown while queueing, before either callback could run.
        enqueueEditedChatImage(
            conversationId,
            [self, &container, sentText] {
                if (self) container.read(appToastProvider).success(sentText);
            },
            [self, &container](const QString& error) {
                if (self) container.read(appToastProvider).error(error);
            },
            container, *result);
    } catch (const std::exception& e) {
        if (self) container.read(appToastProvider).error(apiErrorMessage(e));
    }
}

// Returns width divided by height, or 0 when the file cannot be read, which callers treat as a
// failure. The reader takes the size without decoding the whole picture where the format allows
// it.
double galleryPictureAspect(const QString& path) {
    QImageReader reader(path);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return 0;
    // The page shows the picture turned as its orientation says.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    return double(size.width()) / double(size.height());
}

// Finds the shape of a page once. It returns early when the shape is known, the page is broken or
// a fetch is running, so it can be called repeatedly without starting a second download.
void MediaGalleryScreenModel::ensureAspect(int row) {
    if (row < 0 || row >= count()) return;
    GalleryPageState page = m_pages->pages()[row];
    if (page.aspect > 0 || page.broken || page.probing) return;
    if (page.item.isVideo() && page.reference.isEmpty()) {
        // No poster and no size: the placeholder at the usual video shape.
        page.aspect = 16.0 / 9.0;
        m_pages->update(row, page);
        return;
    }
    // Videos without a poster were handled above, so what remains is a local picture, or one with
    // no address at all. The latter yields an empty path, an aspect of 0 and thus a failure.
    if (page.reference.isEmpty()) {
        const double aspect = galleryPictureAspect(page.item.localPath.value_or(QString()));
        if (aspect > 0) {
            page.aspect = aspect;
            m_pages->update(row, page);
        } else {
            pictureFailed(row);
        }
        return;
    }
    probe(row);
}

// Fetches the page's current reference through the media cache and measures the file. The probing
// mark is stored before the fetch starts, so ensureAspect does not start another.
void MediaGalleryScreenModel::probe(int row) {
    GalleryPageState page = m_pages->pages()[row];
    page.probing = true;
    m_pages->update(row, page);
    const QString reference = page.reference;
    auto fetching =
        captureOutcome(MediaCache::instance().getFile(&m_container.read(apiProvider), reference));
    // The reference travels with the callback so that probed can tell which address the result
    // belongs to. The callback is tied to this and does not run after the gallery is destroyed.
    QCoro::connect(
        std::move(fetching), this, [this, row, reference](const TaskOutcome<QString>& outcome) {
            if (!outcome.ok())
                qCInfo(lcGallery).noquote() << "picture not loaded:" << errorTextOf(outcome.error);
            probed(row, reference, outcome.ok() ? outcome.value : std::nullopt);
        });
}

void MediaGalleryScreenModel::probed(int row, const QString& reference,
                                     std::optional<QString> path) {
    if (row < 0 || row >= count()) return;
    GalleryPageState page = m_pages->pages()[row];
    // A fallback moved the page on while this probe ran.
    if (page.reference != reference) return;
    page.probing = false;
    const double aspect = path ? galleryPictureAspect(*path) : 0;
    // A shape that is already known is kept, so the page does not change size under the user.
    if (aspect > 0 && page.aspect <= 0) page.aspect = aspect;
    // Has to be stored before pictureFailed, which reads the page from the model again and would
    // otherwise still see it as probing.
    m_pages->update(row, page);
    // Tests what was measured, not what the page holds: a file that was downloaded but cannot be
    // read as a picture counts as failed too.
    if (aspect <= 0) pictureFailed(row);
}

// Moves a page one step down. With picture A and a different thumbnail B, the first failure
// switches the reference to B and the second marks the page broken. Videos, local pictures and
// pictures without a distinct thumbnail become broken at the first failure, and a broken page
// stays so.
void MediaGalleryScreenModel::pictureFailed(int row) {
    if (row < 0 || row >= count()) return;
    GalleryPageState page = m_pages->pages()[row];
    if (page.broken) return;
    page.probing = false;
    const MediaInfo& media = page.item.media;
    if (!page.item.isVideo() && !page.onThumbnail && !page.reference.isEmpty() &&
        hasDistinctThumbnail(media)) {
        // Asks the cache to drop the failed picture, so that a bad copy is not what the next
        // attempt gets. This must use the old reference, before it is replaced below.
        fireAndForget(evict(&m_container.read(apiProvider), page.reference),
                      QStringLiteral("gallery evict"));
        page.onThumbnail = true;
        page.reference = *media.thumbUrl;
        m_pages->update(row, page);
        // The thumbnail is measured only when the shape is still unknown; otherwise the page keeps
        // the picture's own proportions.
        if (page.aspect <= 0) probe(row);
        return;
    }
    page.broken = true;
    m_pages->update(row, page);
}

// The request reaches the chat in one of two ways: as the page's pop result when the opener is
// waiting for one, or through queueSharedMediaAction when nobody is.
void MediaGalleryScreenModel::reply() {
    if (!canReply()) return;
    SharedMediaPopResult result{current().messageId, true};
    auto& navigator = m_container.read(appNavigatorProvider);
    if (m_popWithResult) {
        // openChatMediaGallery reads these two keys back, so they must be spelled the same there.
        navigator.pop(QVariantMap{{QStringLiteral("messageId"), result.messageId},
                                  {QStringLiteral("reply"), result.reply}});
        return;
    }
    // Closed first, so the chat screen that takes the reply is in view.
    ProviderContainer& container = m_container;
    // Copied before close(), because popping the page may destroy this object and its members with
    // it.
    const QString conversationId = m_conversationId;
    close();
    queueSharedMediaAction(container, conversationId, std::move(result));
}

// Rebuilds a message from the gallery item, since the forward page expects messages and the
// gallery keeps only the fields it shows.
void MediaGalleryScreenModel::forward() {
    if (!canReply()) return;
    const GalleryMediaItem& item = current();
    Message message;
    message.id = item.messageId;
    message.conversationId = m_conversationId;
    message.senderId = item.senderId.value_or(QString());
    message.type = item.type;
    message.media = item.media;
    // An item without a time gets the current one, so the message has a date either way.
    message.createdAt = item.createdAt.value_or(QDateTime::currentDateTime());
    auto& navigator = m_container.read(appNavigatorProvider);
    // The navigator reference is taken beforehand, so the push does not go through a member of a
    // page that may be gone. Closing first also means that going back from the forward page does
    // not lead to the gallery.
    close();
    navigator.push(
        AppPage{QStringLiteral("ForwardScreen"),
                {{QStringLiteral("messages"), QVariant::fromValue(QList<Message>{message})}}});
}

void MediaGalleryScreenModel::copyToClipboard() {
    if (!canCopyAndSave()) return;
    // The media is copied into the coroutine and this is passed as a guarded pointer, so the
    // copying does not depend on the page staying open.
    fireAndForget(copyItem(&m_container, QPointer<QObject>(this), current().media),
                  QStringLiteral("copy the picture"));
}

void MediaGalleryScreenModel::save() {
    if (!canCopyAndSave()) return;
    const GalleryMediaItem& item = current();
    fireAndForget(saveItem(&m_container, QPointer<QObject>(this), item.media,
                           item.isVideo() ? QStringLiteral("video") : QStringLiteral("image")),
                  QStringLiteral("save the picture"));
}

void MediaGalleryScreenModel::close() {
    m_container.read(appNavigatorProvider).pop();
}

AppPage mediaGalleryPage(GalleryMediaItems items, int index, QString conversationId,
                         bool popWithResult) {
    // The size is read here, before the list is moved into the page's arguments. The max keeps the
    // range valid for an empty list, as in the constructor.
    index = std::clamp(index, 0, std::max(0, int(items.size()) - 1));
    return AppPage{QStringLiteral("MediaGalleryScreen"),
                   {{kItemsArg, QVariant::fromValue(std::move(items))},
                    {kIndexArg, index},
                    {kConversationArg, std::move(conversationId)},
                    {kPopWithResultArg, popWithResult}}};
}

// Pushes the gallery and waits until it is closed. A result comes back only when the user chose to
// reply; an empty list or a null navigator ends at once without opening a page.
QCoro::Task<std::optional<SharedMediaPopResult>> openChatMediaGallery(AppNavigator* navigator,
                                                                      int index,
                                                                      GalleryMediaItems items,
                                                                      QString conversationId) {
    if (items.isEmpty() || !navigator) co_return std::nullopt;
    auto opening = navigator->pushAppPage(
        mediaGalleryPage(std::move(items), index, std::move(conversationId), true), std::nullopt,
        true);
    const QVariantMap result = (co_await std::move(opening)).toMap();
    const QString messageId = result.value(QStringLiteral("messageId")).toString();
    // A gallery that was simply closed carries no map, so the id reads as empty and the caller
    // gets nullopt.
    if (messageId.isEmpty()) co_return std::nullopt;
    co_return SharedMediaPopResult{messageId, result.value(QStringLiteral("reply")).toBool()};
}

// The version that does not wait: the last argument is false, so a reply is queued for the
// conversation instead of being returned. False means that nothing was opened.
bool showChatMediaGallery(AppNavigator& navigator, int index, GalleryMediaItems items,
                          const QString& conversationId) {
    if (items.isEmpty()) return false;
    navigator.push(mediaGalleryPage(std::move(items), index, conversationId, false));
    return true;
}

// With no conversation and no message id, reply, forward and edit are unavailable; copying and
// saving still work when the media has an address.
void openImageViewer(AppNavigator& navigator, const MediaInfo& media) {
    GalleryMediaItem item;
    item.media = media;
    navigator.push(mediaGalleryPage({item}, 0, {}, false));
}

// The type has to be set here, because it is what makes the gallery treat the page as a video.
void openVideoPlayer(AppNavigator& navigator, const MediaInfo& media) {
    GalleryMediaItem item;
    item.type = QStringLiteral("video");
    item.media = media;
    navigator.push(mediaGalleryPage({item}, 0, {}, false));
}

// A local file is preferred, but only if it still exists; otherwise the address is used. With
// neither, nothing opens and the result is false.
bool openAvatarViewer(ProviderContainer& container, const QString& avatarUrl,
                      const QString& localPath) {
    GalleryMediaItem item;
    if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
        item.localPath = localPath;
    } else if (!avatarUrl.isEmpty()) {
        item.media.url = avatarUrl;
        // An avatar is only an address, so the type and name that a media record normally carries
        // are filled in here.
        item.media.mimeType = QStringLiteral("image/jpeg");
        item.media.name = QStringLiteral("avatar.jpg");
    } else {
        return false;
    }
    auto& navigator = container.read(appNavigatorProvider);
    fireAndForget(openWithoutResult(&navigator, std::move(item)),
                  QStringLiteral("open the avatar viewer"));
    return true;
}
