/*
 * Lays out the chat's list for the view: a typing row at the top when someone types, the messages
 * from newest to oldest, and a loading row at the end. To each message it adds facts that depend
 * on its neighbours and the inputs, such as day labels and grouping. Source signals are relayed
 * with shifted row numbers and mark facts as stale from the first touched message on. recompute()
 * works them out again at the next read, and a queued publish() then tells the view which rows
 * came out different.
 */
#include "screens/chat/chat_list_model.h"

#include "core/shell/formatting.h"
#include "screens/chat/chat_screen_rules.h"

#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
// The roles publish() reports when a row's facts change. A new fact served by data() has to be
// added here too, or the view keeps its old value.
const QList<int> kFactRoles = {
    ChatListModel::HiddenRole,           ChatListModel::DayLabelRole,
    ChatListModel::DividerAnchorRole,    ChatListModel::FirstInGroupRole,
    ChatListModel::LastInGroupRole,      ChatListModel::ShowSenderNameRole,
    ChatListModel::ImpliedReadRole,      ChatListModel::AnimateEnterRole,
    ChatListModel::EnterAfterTypingRole, ChatListModel::TypingRowHeightRole,
    ChatListModel::HighlightedRole,      ChatListModel::GalleryIndexRole,
};
}  // namespace

ChatListModel::ChatListModel(ChatMessageListModel* messages, QObject* parent)
    : QAbstractListModel(parent), m_messages(messages) {
    // Day labels and the turn of the day are worked out from this function's time.
    m_now = [] { return QDateTime::currentDateTime(); };
    // Taken over without a signal, so rowCount() is right from the start and syncLoadingRow() has
    // just later changes to handle.
    m_loadingRow = m_messages->loadingMore();
    connectSource();
}

// Relays each source change as a pair: begin before the source changes and end after it, as Qt's
// model rules demand.
void ChatListModel::connectSource() {
    auto* src = m_messages.data();
    connect(src, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                beginInsertRows({}, first + offset(), last + offset());
            });
    connect(src, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int) {
                // Marked stale before endInsertRows(), because the view may call data() as soon as
                // that signal goes out. It would otherwise meet a fact list without the new rows.
                staleFrom(first);
                endInsertRows();
                markDirty();
            });
    connect(src, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                beginRemoveRows({}, first + offset(), last + offset());
            });
    connect(src, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int) {
                staleFrom(first);
                endRemoveRows();
                markDirty();
            });
    connect(src, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int dest) {
                // The source's destination means "before this row", as beginMoveRows() also takes
                // it, so the shift is all it needs.
                beginMoveRows({}, start + offset(), end + offset(), {}, dest + offset());
            });
    connect(src, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int dest) {
                // The rows between the two places have moved as well: a move from 7 to 3 makes
                // everything from 3 on stale.
                staleFrom(std::min(start, dest));
                endMoveRows();
                markDirty();
            });
    connect(src, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                staleFrom(tl.row());
                // The message's own roles go out at once; changes to the facts of this row and its
                // neighbours follow from publish().
                emit dataChanged(index(tl.row() + offset()), index(br.row() + offset()), roles);
                markDirty();
            });
    connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(src, &QAbstractItemModel::modelReset, this, [this] {
        staleFrom(0);
        // With the record empty, the next publish() reports each row as not yet heard.
        m_published.clear();
        endResetModel();
        markDirty();
    });
    connect(src, &ChatMessageListModel::statusChanged, this, [this] { syncLoadingRow(); });
}

// m_freshUntil is how many messages from the newest on still have valid facts. It can only fall
// here, so changes at 40, 12 and 30 before the next read leave 12. recompute() sets it back to the
// largest int, which means all are fresh.
void ChatListModel::staleFrom(int messageIndex) {
    m_freshUntil = std::min(m_freshUntil, std::max(0, messageIndex));
}

int ChatListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_messages) return 0;
    // Counts the loading row by the flag, not by the source's loadingMore(), since the flag flips
    // between the begin and end calls and so matches what the view was told.
    return offset() + m_messages->rowCount() + (m_loadingRow ? 1 : 0);
}

// With an offset of 1, list row 3 is message 2. The typing row, the loading row and anything out
// of range give -1.
int ChatListModel::messageIndexOf(int listIndex) const {
    const int i = listIndex - offset();
    return i >= 0 && m_messages && i < m_messages->rowCount() ? i : -1;
}

// Walks the list from the newest message; -1 when the id is not loaded. A hidden message is found
// as well.
int ChatListModel::listIndexOf(const QString& messageId) const {
    const auto& rows = m_messages->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == messageId) return i + offset();
    return -1;
}

void ChatListModel::setInputs(ChatRowInputs inputs) {
    if (inputs == m_inputs) return;
    // The labels are cached by day alone, so a change of language or of these two words has to
    // empty the cache.
    if (inputs.localeName != m_inputs.localeName || inputs.todayLabel != m_inputs.todayLabel ||
        inputs.yesterdayLabel != m_inputs.yesterdayLabel)
        m_dayLabels.clear();
    const bool typing = inputs.typing;
    m_inputs = std::move(inputs);
    // An input such as the hidden set can touch any row, so all facts are worked out again;
    // publish() still reports just the rows that differ.
    staleFrom(0);
    if (typing != m_typingRow) {
        if (typing) {
            // The flag flips between begin and end, so rowCount() agrees with the signals at each
            // step. m_typingRow, not the input, tells whether the row exists.
            beginInsertRows({}, 0, 0);
            m_typingRow = true;
            endInsertRows();
        } else {
            beginRemoveRows({}, 0, 0);
            m_typingRow = false;
            endRemoveRows();
        }
    } else if (m_typingRow) {
        // The row stays, but what it shows may have changed. It has no facts, so publish() would
        // not report it.
        emit dataChanged(index(0), index(0), {ContinuesGroupRole, AnimateRole});
    }
    markDirty();
}

void ChatListModel::syncLoadingRow() {
    const bool shown = m_messages->loadingMore();
    if (shown == m_loadingRow) return;
    // The row after the last message: with an offset of 1 and 50 messages, row 51.
    const int at = offset() + m_messages->rowCount();
    if (shown) {
        beginInsertRows({}, at, at);
        m_loadingRow = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, at, at);
        m_loadingRow = false;
        endRemoveRows();
    }
}

// Changes made before the event loop comes round share one publish(). The wait also keeps its
// signals out of the source's own signal handling.
void ChatListModel::markDirty() {
    if (m_publishQueued) return;
    m_publishQueued = true;
    QTimer::singleShot(0, this, [this] { publish(); });
}

void ChatListModel::flush() {
    // The queued timer still fires later, but finds nothing to report unless more has changed.
    if (m_publishQueued) publish();
}

void ChatListModel::publish() {
    m_publishQueued = false;
    // Has to come before the two marks are read: facts() may run recompute(), which lowers
    // m_publishFrom and sets m_publishGallery.
    const QList<ChatRowFacts>& now = facts();
    const int n = int(now.size());
    const int from = std::min(m_publishFrom, n);
    const bool galleryMoved = m_publishGallery;
    m_publishFrom = std::numeric_limits<int>::max();
    m_publishGallery = false;
    // Report runs of neighbouring rows whose facts the view has not heard.
    int runStart = -1;
    // The end is the row after the run: opened at 2 and closed at 5, it reports messages 2 to 4.
    // Without an open run it does nothing.
    auto endRun = [&](int endExclusive) {
        if (runStart < 0) return;
        emit dataChanged(index(runStart + offset()), index(endExclusive - 1 + offset()),
                         kFactRoles);
        runStart = -1;
    };
    // Looked up by id, not by place, so a row that merely moved down with unchanged facts is not
    // reported.
    auto heard = [this](const ChatRowFacts& f) {
        const auto old = m_published.constFind(f.id);
        return old != m_published.cend() && *old == f;
    };
    if (from == 0) {
        // Everything was worked out again: the record starts afresh, so the
        // ids of rows that went do not stay in it.
        QHash<QString, ChatRowFacts> published;
        published.reserve(now.size());
        for (int i = 0; i < n; ++i) {
            if (heard(now[i]))
                endRun(i);
            else if (runStart < 0)
                runStart = i;
            published.insert(now[i].id, now[i]);
        }
        endRun(n);
        m_published = std::move(published);
        return;
    }
    // Only the rows worked out again can differ, and before them only the
    // gallery places, which count from the oldest end.
    for (int i = 0; i < n; ++i) {
        // A skipped row also closes the run, so that the reported span does not cover it.
        if (i < from && !(galleryMoved && now[i].galleryIndex >= 0)) {
            endRun(i);
            continue;
        }
        if (heard(now[i])) {
            endRun(i);
            continue;
        }
        if (runStart < 0) runStart = i;
        m_published.insert(now[i].id, now[i]);
    }
    endRun(n);
}

// A label cached as today's would be wrong on the next day, so a new day empties both caches.
void ChatListModel::startDay(QDate today) const {
    if (today == m_labelsToday) return;
    m_dayLabels.clear();
    m_localDays.clear();
    m_labelsToday = today;
}

// The time is kept beside the day, so a message whose createdAt has changed is worked out again
// although its id is the same.
QDate ChatListModel::localDay(const Message& message) const {
    auto it = m_localDays.find(message.id);
    if (it != m_localDays.end() && it->first == message.createdAt) return it->second;
    const QDate day = message.createdAt.toLocalTime().date();
    m_localDays.insert(message.id, {message.createdAt, day});
    return day;
}

const QList<ChatRowFacts>& ChatListModel::facts() const {
    if (m_freshUntil < std::numeric_limits<int>::max()) recompute();
    return m_facts;
}

// One label serves a whole day, made from the first message that asks for it, so the text may
// depend on createdAt by its day alone.
QString ChatListModel::dayLabel(const QDateTime& createdAt, QDate day, const QDateTime& now) const {
    startDay(now.toLocalTime().date());
    auto it = m_dayLabels.constFind(day);
    if (it != m_dayLabels.cend()) return *it;
    const QString label =
        formatChatDateChip(createdAt, m_inputs.localeName, m_inputs.todayLabel,
                           m_inputs.yesterdayLabel, now, QTimeZone::systemTimeZone());
    m_dayLabels.insert(day, label);
    return label;
}

// Answers for any loaded message, while the dayLabel fact is set just on the oldest shown message
// of a day.
QString ChatListModel::dayLabelOf(int messageIndex) const {
    if (!m_messages || messageIndex < 0 || messageIndex >= m_messages->rowCount()) return {};
    const Message& message = m_messages->messageAt(messageIndex);
    const QDateTime now = m_now();
    startDay(now.toLocalTime().date());
    return dayLabel(message.createdAt, localDay(message), now);
}

// Index 0 is the newest message, so i + 1 is older. The first pass builds running totals from the
// newest end, the second the facts that need those totals. It is const and fills caches, since
// data() calls it through facts().
void ChatListModel::recompute() const {
    const ChatMessageListModel& messages = *m_messages;
    const int n = messages.rowCount();
    // The rows' messages are read in place: a list of thousands is not copied.
    auto messageAt = [&messages](int i) -> const Message& { return messages.messageAt(i); };
    const ChatRowInputs& in = m_inputs;
    auto hidden = [&](int i) { return in.hidden.contains(messageAt(i).id); };
    // Used for both the totals and the index below, so that the two agree on what counts.
    auto inGallery = [&](const Message& m) {
        return !m.deleted && !in.hidden.contains(m.id) && m.media &&
               (m.type == u"image" || m.type == u"video");
    };

    const QDateTime now = m_now();
    const QDate today = now.toLocalTime().date();
    startDay(today);
    // The rows before the first that changed keep their facts: their
    // messages and their newer neighbours are as they were. A page of older
    // history is then worked out alone, not the thousands of rows above it.
    int from = std::min({m_freshUntil, n, int(m_facts.size())});
    // "Today" and "yesterday" may stand on any row, so a new day keeps nothing.
    if (today != m_factsDay) from = 0;
    m_factsDay = today;
    // Set before the work, so that the retry below can lower it again.
    m_freshUntil = std::numeric_limits<int>::max();
    // The newer neighbour of the first changed row reads its older
    // neighbour, and rows hidden between it and the nearest shown one carry
    // nothing that depends on it: work out from that shown row.
    if (from > 0) {
        --from;
        while (from > 0 && hidden(from)) --from;
    }

    // Read at the old length before the lists are resized, to be compared with the new totals
    // further down.
    const std::optional<QDateTime> oldNewestIncoming =
        m_newestIncomingBefore.value(int(m_facts.size()));
    const int oldGalleryTotal = m_galleryBefore.value(int(m_facts.size()), 0);
    // Of the rows newer than each row: the newest incoming message's time
    // and the number of gallery items.
    m_newestIncomingBefore.resize(n + 1);
    m_galleryBefore.resize(n + 1);
    if (from == 0) {
        m_newestIncomingBefore[0] = std::nullopt;
        m_galleryBefore[0] = 0;
    }
    // Entry i covers the rows 0 to i - 1, so the entry at the start row still holds and the sums
    // go on from it. An image, a text and a video give the gallery counts 0, 1, 1, 2.
    for (int i = from; i < n; ++i) {
        const Message& m = messageAt(i);
        std::optional<QDateTime> newest = m_newestIncomingBefore[i];
        // The latest time is kept, not the first found, so the result does not rest on the order
        // of the list.
        if (!m.deleted && m.senderId != in.myId && (!newest || m.createdAt > *newest))
            newest = m.createdAt;
        m_newestIncomingBefore[i + 1] = newest;
        m_galleryBefore[i + 1] = m_galleryBefore[i] + (inGallery(m) ? 1 : 0);
    }
    const std::optional<QDateTime> newestIncoming = m_newestIncomingBefore[n];
    const int galleryTotal = m_galleryBefore[n];
    // A newer incoming message changes every older row's implied receipt.
    if (from > 0 && newestIncoming != oldNewestIncoming) {
        m_freshUntil = 0;
        // Runs once more at most: the start is then 0 and this test cannot hold.
        recompute();
        return;
    }
    // Several recomputations may pass before one publish(), so the lowest start is kept.
    m_publishFrom = std::min(m_publishFrom, from);
    if (from > 0 && galleryTotal != oldGalleryTotal) {
        // Places count from the oldest item, so an older page with three more items raises each
        // kept place by 3.
        for (int i = 0; i < from; ++i)
            if (m_facts[i].galleryIndex >= 0)
                m_facts[i].galleryIndex += galleryTotal - oldGalleryTotal;
        m_publishGallery = true;
    }

    // Local dates once per message; labels once per day.
    QList<QDate> days(n - from);
    for (int i = from; i < n; ++i) days[i - from] = localDay(messageAt(i));
    // Holds just from the start row on; the older neighbour asked for below has a higher index, so
    // it is in range.
    auto dayOf = [&](int i) { return days[i - from]; };

    m_facts.resize(n);
    // The nearest visible newer and older rows, walked once each way.
    QList<int> olderVisible(n - from, -1);
    // Goes from the oldest row to the newest and notes the nearest shown older row, or -1. Four
    // rows with row 2 hidden give 1, 3, 3, -1.
    for (int i = n - 2, next = -1; i >= from - 1 && n > 0; --i) {
        const int candidate = i + 1;
        if (!hidden(candidate)) next = candidate;
        if (i >= from) olderVisible[i - from] = next;
    }
    int newerVisible = from - 1;
    while (newerVisible >= 0 && hidden(newerVisible)) --newerVisible;
    for (int i = from; i < n; ++i) {
        const Message& m = messageAt(i);
        ChatRowFacts f;
        f.id = m.id;
        f.hidden = hidden(i);
        // The older side is the row directly next in the list, hidden or not; the newer side is
        // the nearest shown row.
        const Message* older = i + 1 < n ? &messageAt(i + 1) : nullptr;
        const Message* newer = newerVisible >= 0 ? &messageAt(newerVisible) : nullptr;
        const int ov = olderVisible[i - from];
        if (!f.hidden) {
            // The label goes on the oldest shown message of its day: the next shown one is from
            // another day, or there is none.
            if (ov < 0 || dayOf(ov) != dayOf(i)) f.dayLabel = dayLabel(m.createdAt, dayOf(i), now);
            f.dividerAnchor = in.dividerAnchor == m.id;
            f.firstInGroup = !chatrules::sameBubbleGroup(m, older);
            // When the typing row carries on the newest message's group, that message is not the
            // group's end.
            f.lastInGroup =
                (i == 0 && in.typingContinuesGroup) ? false : !chatrules::sameBubbleGroup(m, newer);
            f.showSenderName =
                in.isGroup && m.senderId != in.myId && (!older || older->senderId != m.senderId);
            // A message from 10:00 counts as read once another member's message from 10:05 is in
            // the list.
            f.impliedRead = newestIncoming && *newestIncoming > m.createdAt;
            f.animateEnter = in.enterAnimationIds.contains(m.id);
            f.enterAfterTyping = f.animateEnter && i == 0 && m.senderId != in.myId;
            // A bubble that is both first and last in its group gives 6 + 16 + 18 + 4 = 44, one in
            // the middle 1 + 16 + 18 + 1 = 36.
            if (f.enterAfterTyping)
                f.typingRowHeight = (f.firstInGroup ? 6 : 1) + 16 + 18 + (f.lastInGroup ? 4 : 1);
            f.highlighted = in.highlightedId == m.id;
        }
        // With 5 items, one that has 2 newer items gets 5 - 1 - 2 = 2, and the oldest gets 0.
        if (inGallery(m)) f.galleryIndex = galleryTotal - 1 - m_galleryBefore[i];
        // Moved on after the row's own facts are done, so that a row is not taken for its own
        // newer neighbour.
        if (!f.hidden) newerVisible = i;
        m_facts[i] = std::move(f);
    }
}

QVariant ChatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    if (m_typingRow && row == 0) {
        switch (role) {
            case RowKindRole:
                return TypingRow;
            case ContinuesGroupRole:
                return m_inputs.typingContinuesGroup;
            case AnimateRole:
                return m_inputs.animationsOn;
            case HiddenRole:
                return false;
            default:
                return {};
        }
    }
    const int mi = messageIndexOf(row);
    // The typing row was handled above, so a valid row without a message is the loading row.
    if (mi < 0) {
        if (role == RowKindRole) return LoadingRow;
        if (role == HiddenRole) return false;
        return {};
    }
    // Lower role numbers belong to the source and are passed on, so roles added by this model have
    // to be numbered from RowKindRole up.
    if (role < RowKindRole) return m_messages->data(m_messages->index(mi), role);
    if (role == RowKindRole) return MessageRow;
    if (role == AnimateRole) return m_inputs.animationsOn;
    if (role == ContinuesGroupRole) return false;
    const ChatRowFacts& f = facts()[mi];
    switch (role) {
        case HiddenRole:
            return f.hidden;
        case DayLabelRole:
            return f.dayLabel;
        case DividerAnchorRole:
            return f.dividerAnchor;
        case FirstInGroupRole:
            return f.firstInGroup;
        case LastInGroupRole:
            return f.lastInGroup;
        case ShowSenderNameRole:
            return f.showSenderName;
        case ImpliedReadRole:
            return f.impliedRead;
        case AnimateEnterRole:
            return f.animateEnter;
        case EnterAfterTypingRole:
            return f.enterAfterTyping;
        case TypingRowHeightRole:
            return f.typingRowHeight;
        case HighlightedRole:
            return f.highlighted;
        case GalleryIndexRole:
            return f.galleryIndex;
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const {
    // Starts from the source's names, so a delegate can use the message's own roles beside the
    // added ones.
    QHash<int, QByteArray> names = m_messages ? m_messages->roleNames() : QHash<int, QByteArray>{};
    names.insert({{RowKindRole, "rowKind"},
                  {HiddenRole, "hidden"},
                  {DayLabelRole, "dayLabel"},
                  {DividerAnchorRole, "dividerAnchor"},
                  {FirstInGroupRole, "isFirstInGroup"},
                  {LastInGroupRole, "isLastInGroup"},
                  {ShowSenderNameRole, "showSenderName"},
                  {ImpliedReadRole, "impliedRead"},
                  {AnimateEnterRole, "animateEnter"},
                  {EnterAfterTypingRole, "enterAfterTyping"},
                  {TypingRowHeightRole, "typingRowHeight"},
                  {HighlightedRole, "highlighted"},
                  {GalleryIndexRole, "galleryIndex"},
                  {ContinuesGroupRole, "continuesGroup"},
                  {AnimateRole, "animate"}});
    return names;
}
