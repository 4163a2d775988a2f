/*
 * Loads a conversation's photos and videos page by page and shows them as a grid with a menu, a
 * gallery, reply and forward. `loadMore` fetches a page, `received` filters it into `m_rows`, and
 * both list models are filled from those rows. The order of `m_rows` is shared by the grid's cell
 * indexes and the gallery, so it must stay the same in both. Reply leaves the page with a result
 * for its opener, while forward pushes another page on top.
 */
#include "screens/media/chat_media_grid_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/task_outcome.h"
#include "core/chat/chat_search.h"
#include "core/chat/contact_prefs.h"
#include "core/message_text/chat_media_thumbnail_layout.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"
#include "models/message.h"
#include "screens/media/media_gallery_screen.h"
#include "widgets/media/media_action_menu.h"

#include <QPointer>
#include <QQuickItem>

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaGrid, "quillo.media.grid")

namespace {
namespace MediaGridTexts {
const TextPair title{"Shared media", "Megosztott média"};
const TextPair empty{"No photos or videos in this chat yet.",
                     "Még nincs fotó vagy videó ebben a csevegésben."};
const TextPair failed{"Couldn't load the media", "Nem sikerült betölteni a médiát"};
const TextPair reply{"Reply", "Válasz"};
const TextPair forward{"Forward", "Továbbítás"};
const TextPair back{"Back", "Vissza"};
const TextPair retry{"Retry", "Újra"};
const TextPair you{"You", "Te"};
const TextPair today{"Today", "Ma"};
const TextPair yesterday{"Yesterday", "Tegnap"};
const TextPair sent{"Sent", "Elküldve"};
const TextPair from{"From", "Feladó"};
const TextPair cancel{"Cancel", "Mégse"};
}  // namespace MediaGridTexts

// The conversation id comes from the page's arguments; a missing one turns into an empty string
// without an error.
const PageRegistration mediaGridPage{
    {QStringLiteral("ChatMediaGridScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/media/ChatMediaGridScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new ChatMediaGridScreenModel(
             c, page.args.value(QStringLiteral("conversationId")).toString());
     }}};

bool isGridPictureType(const QString& type) {
    return type == QLatin1String("image") || type == QLatin1String("video");
}

}  // namespace

// Serves the flat list, one row per item and without headings. An unknown duration is reported as
// 0.
QVariant ChatMediaGridListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows().size()) return {};
    const ChatMediaGridRow& row = rows()[index.row()];
    switch (role) {
        case MessageIdRole:
            return row.item.messageId;
        case TypeRole:
            return row.item.type;
        case ThumbRole:
            return row.thumb;
        case DurationMsRole:
            return row.item.media.durationMs.value_or(0);
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatMediaGridListModel::roleNames() const {
    return {{MessageIdRole, "messageId"},
            {TypeRole, "type"},
            {ThumbRole, "thumb"},
            {DurationMsRole, "durationMs"}};
}

// The two models are children of this object and are deleted with it. The first page is requested
// last, when the models and listeners are in place.
ChatMediaGridScreenModel::ChatMediaGridScreenModel(ProviderContainer& container,
                                                   QString conversationId, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_conversationId(std::move(conversationId))
    , m_items(new ChatMediaGridListModel(this))
    , m_lines(new ChatMediaGridLineModel(this)) {
    // Day headings and cell times are kept as translated text inside the lines, so telling QML
    // that texts changed would not be enough.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        rebuildLines();
        emit textsChanged();
        emit stateChanged();
    });
    // Names and pictures of the senders as the user list arrives.
    container.read(usersProvider).listen(this, [this](const UsersState&, const UsersState&) {
        rebuildLines();
    });
    loadMore();
}

QString ChatMediaGridScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(MediaGridTexts::title);
}

// The same place on the page explains an empty grid and a failed load; `m_failed` is reset when
// the next load starts.
QString ChatMediaGridScreenModel::emptyText() const {
    return m_container.read(appLocalizationsProvider)
        .text(m_failed ? MediaGridTexts::failed : MediaGridTexts::empty);
}

QString ChatMediaGridScreenModel::replyText() const {
    return m_container.read(appLocalizationsProvider).text(MediaGridTexts::reply);
}

QString ChatMediaGridScreenModel::forwardText() const {
    return m_container.read(appLocalizationsProvider).text(MediaGridTexts::forward);
}

QString ChatMediaGridScreenModel::backText() const {
    return m_container.read(appLocalizationsProvider).text(MediaGridTexts::back);
}

QString ChatMediaGridScreenModel::retryText() const {
    return m_container.read(appLocalizationsProvider).text(MediaGridTexts::retry);
}

QString ChatMediaGridScreenModel::ownLabel() const {
    return m_container.read(appLocalizationsProvider).text(MediaGridTexts::you);
}

// Asks for the next page unless a load is running or the end was reached. A failure leaves
// `m_hasMore` and the cursor alone, so calling this again repeats the same request.
void ChatMediaGridScreenModel::loadMore() {
    if (m_loading || !m_hasMore) return;
    m_loading = true;
    m_failed = false;
    emit stateChanged();
    // The callback keeps this number and compares it with the counter, so an answer counts only if
    // no later load was started.
    const int generation = ++m_generation;
    std::optional<QDateTime> before;
    QString beforeId;
    // No cursor exists until a page with items has arrived, so the first request is sent without
    // one. Time and id go together.
    if (m_next) {
        before = m_next->before;
        beforeId = m_next->beforeId;
    }
    // The outcome wrapper lets one callback handle success and failure, so `m_loading` is reset in
    // both cases. If it stayed set, no further page could be loaded.
    auto fetching = captureOutcome(
        fetchChatMediaPage(&m_container.read(apiProvider), m_conversationId, before, beforeId));
    QCoro::connect(
        std::move(fetching), this, [this, generation](const TaskOutcome<ChatMediaPage>& outcome) {
            if (generation != m_generation) return;
            m_loading = false;
            if (outcome.ok()) {
                // Runs before `stateChanged`, so listeners find the new rows and the new
                // `m_hasMore` already in place.
                received(outcome.value->items, outcome.value->listed);
            } else {
                qCWarning(lcMediaGrid)
                    << "ChatMediaGridScreenModel load failed:" << errorTextOf(outcome.error);
                m_failed = true;
            }
            emit stateChanged();
        });
}

// Adds a page to the rows. `m_listed` remembers the ids of all items delivered so far, shown or
// not, and decides about paging; `seen` holds the ids in the grid and prevents double cells.
void ChatMediaGridScreenModel::received(const QList<MediaGridItem>& page, int listed) {
    // Judged before filtering: a full page of nothing but hidden items or other types adds no
    // cell, yet counts as new, and paging goes on past it.
    bool anyNew = false;
    for (const MediaGridItem& item : page) {
        if (m_listed.contains(item.messageId)) continue;
        m_listed.insert(item.messageId);
        anyNew = true;
    }
    // A full page of repeats only: the server cannot page further.
    // Counted as listed: a malformed item left out does not end the paging.
    m_hasMore = listed >= kPageSize && anyNew;
    // Taken from the last item as delivered, even if the filter below drops it; otherwise the next
    // request could start too early and bring the same items again. An empty page keeps the old
    // cursor.
    if (!page.isEmpty()) m_next = nextMediaPage(page.last());
    // Media hidden on this device ("Delete all media") stays hidden here too.
    const QSet<QString> hidden =
        m_container.read(contactPrefsProvider).hiddenMessageIds(m_conversationId);
    QSet<QString> seen;
    for (const ChatMediaGridRow& row : m_rows) seen.insert(row.item.messageId);
    for (const MediaGridItem& item : page) {
        if (!isGridPictureType(item.type) || hidden.contains(item.messageId) ||
            seen.contains(item.messageId))
            continue;
        // Recorded inside the loop, so a repeat within the same page is dropped as well as one
        // from an earlier page.
        seen.insert(item.messageId);
        const bool video = item.type == QLatin1String("video");
        const QString thumb =
            video ? videoCellPicture(item.media).reference : imageCellReference(item.media);
        m_rows.append(ChatMediaGridRow{item, thumb});
    }
    // Both models show the same rows, so they are updated together.
    m_items->setRows(m_rows);
    rebuildLines();
}

// Builds all lines from `m_rows` again. The lines carry keys, so the model can match them with the
// ones it already shows.
void ChatMediaGridScreenModel::rebuildLines() {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    ChatMediaGridLineContext context;
    context.localeName = l10n.texts().localeName();
    context.todayLabel = l10n.text(MediaGridTexts::today);
    context.yesterdayLabel = l10n.text(MediaGridTexts::yesterday);
    const auto& session = m_container.read(sessionProvider).state();
    // Without a signed-in user the id stays empty, and no cell is marked as the user's own.
    if (session.me) context.signedInUserId = session.me->id;
    context.users = m_container.read(usersProvider).state().value;
    // Zone and date are read at each build and both follow the system's local time. After midnight
    // "Today" therefore moves on with the next rebuild, not by itself.
    context.zone = QTimeZone::systemTimeZone();
    context.today = QDate::currentDate();
    // Two parallel lists: the thumbnail at position i belongs to item i, as the line builder
    // expects.
    QList<MediaGridItem> items;
    QStringList thumbs;
    items.reserve(m_rows.size());
    for (const ChatMediaGridRow& row : m_rows) {
        items.append(row.item);
        thumbs.append(row.thumb);
    }
    m_lines->setLines(buildChatMediaGridLines(items, thumbs, context));
}

// Opens the action menu for one item at the given scene point. Nothing happens without a visual
// item to attach to, or when the id is not among the rows.
void ChatMediaGridScreenModel::openMenu(QQuickItem* context, const QString& messageId,
                                        QPointF scenePoint) {
    const auto item = find(messageId);
    if (!context || !item) return;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto& session = m_container.read(sessionProvider).state();
    const bool mine = session.me && item->senderId && *item->senderId == session.me->id;
    std::optional<AppUser> sender;
    if (item->senderId)
        sender = lookupAppUser(m_container.read(usersProvider).state().value, *item->senderId);
    // The user's own items say "You" without needing the user list. Otherwise the display name is
    // used, and an ellipsis stands in when the sender is missing, unknown or has an empty name.
    const QString from = mine                                       ? l10n.text(MediaGridTexts::you)
                         : sender && !sender->displayName.isEmpty() ? sender->displayName
                                                                    : QStringLiteral("\u2026");
    QList<MessageMenuTimestampLine> lines{
        {l10n.text(MediaGridTexts::sent),
         formatMessageMenuTimestamp(item->createdAt, l10n.texts().localeName()),
         QStringLiteral("schedule"), QColor(0xFF6FB1F0)},
        {l10n.text(MediaGridTexts::from), from, QStringLiteral("person"), QColor(0xFF5CCBB4)}};
    // The menu may still be open when this page's model is gone, so its actions hold a guarded
    // pointer that turns null. They keep the message id rather than the item, and `reply` and
    // `forward` look it up again when chosen.
    QPointer<ChatMediaGridScreenModel> self(this);
    QList<MessageMenuAction> actions{
        {QStringLiteral("reply"), l10n.text(MediaGridTexts::reply), QColor(),
         [self, messageId] {
             if (self) self->reply(messageId);
         }},
        {QStringLiteral("forward"), l10n.text(MediaGridTexts::forward), QColor(),
         [self, messageId] {
             if (self) self->forward(messageId);
         }}};
    MediaActionMenuRequest request;
    request.actions = std::move(actions);
    request.cancelLabel = l10n.text(MediaGridTexts::cancel);
    request.anchor = scenePoint;
    request.timestamps = std::move(lines);
    request.type = item->type;
    request.media = item->media;
    // The request carries bare pointers to the API client and the clock, so both have to outlive
    // the menu.
    request.sources.api = &m_container.read(apiProvider);
    request.sources.clock = &m_container.read(clockProvider).clock();
    request.texts = l10n.state();
    fireAndForget(showMediaActionMenu(context, std::move(request)),
                  QStringLiteral("shared media menu"));
}

// Copies the rows in their order without leaving any out, so a grid index can be passed to the
// gallery as it is. An invalid creation time is left unset.
GalleryMediaItems ChatMediaGridScreenModel::galleryItems() const {
    GalleryMediaItems out;
    for (const ChatMediaGridRow& row : m_rows) {
        GalleryMediaItem item;
        item.messageId = row.item.messageId;
        item.type = row.item.type;
        item.media = row.item.media;
        if (row.item.createdAt.isValid()) item.createdAt = row.item.createdAt;
        item.senderId = row.item.senderId;
        out.append(std::move(item));
    }
    return out;
}

// The index is a position in `m_rows`, the same number the grid cells carry, and not a row or
// column of the grid.
void ChatMediaGridScreenModel::openGallery(int index) {
    if (index < 0 || index >= m_rows.size()) return;
    auto opening = openChatMediaGallery(&m_container.read(appNavigatorProvider), index,
                                        galleryItems(), m_conversationId);
    QCoro::connect(std::move(opening), this,
                   [this](const std::optional<SharedMediaPopResult>& result) {
                       // A reply chosen in the gallery arrives as its result; `reply` then closes
                       // this page too and passes the choice on to its opener. Closing the gallery
                       // without a reply leaves the grid open.
                       if (result && result->reply) reply(result->messageId);
                   });
}

// Searches the shown rows one by one and returns a copy, so the caller's item stays valid if the
// rows change. Items filtered out in `received` are not found.
std::optional<MediaGridItem> ChatMediaGridScreenModel::find(const QString& messageId) const {
    for (const ChatMediaGridRow& row : m_rows)
        if (row.item.messageId == messageId) return row.item;
    return std::nullopt;
}

// Leaves the page with the message id and a reply flag as its result. An id that is not in the
// grid leaves the page open.
void ChatMediaGridScreenModel::reply(const QString& messageId) {
    if (!find(messageId)) return;
    m_container.read(appNavigatorProvider)
        .pop(
            QVariantMap{{QStringLiteral("messageId"), messageId}, {QStringLiteral("reply"), true}});
}

// Builds a message from what the grid item knows and leaves the other fields at their defaults. An
// unknown sender becomes an empty id.
void ChatMediaGridScreenModel::forward(const QString& messageId) {
    const auto item = find(messageId);
    if (!item) return;
    Message message;
    message.id = item->messageId;
    message.conversationId = m_conversationId;
    message.senderId = item->senderId.value_or(QString());
    message.type = item->type;
    message.media = item->media;
    message.createdAt = item->createdAt;
    // The receiving page takes a list, so the single message is wrapped in one. It has to be read
    // back as exactly QList<Message>, or the variant yields an empty list.
    m_container.read(appNavigatorProvider)
        .push(
            AppPage{QStringLiteral("ForwardScreen"),
                    {{QStringLiteral("messages"), QVariant::fromValue(QList<Message>{message})}}});
}

// Pops without a result, which lets the opener tell a plain close from a reply.
void ChatMediaGridScreenModel::close() {
    m_container.read(appNavigatorProvider).pop();
}
