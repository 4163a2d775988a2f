/*
 * Backs the page on which one ticket is edited: its name, category, date and attached files. The
 * typed title is kept apart from m_item and saved after a pause, while a new category or date goes
 * into m_item and is saved at once. Both ways meet in currentItem, which puts the title into a
 * copy of the item. File picking, storing and the opening refresh run as coroutines whose results
 * are tied to the model's lifetime. Deleting stops the timer and blocks later saves before the
 * shared journal action removes the item.
 */
#include "screens/journal/journal_ticket_detail_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/task_outcome.h"
#include "core/journal/journal_home_ticket.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/journal/journal_card_rules.h"
#include "screens/journal/journal_item_actions.h"
#include "screens/journal/journal_texts.h"
#include "screens/journal/notes_screen.h"
#include "services/journal/journal_notifier.h"
#include "services/media/media_dialogs.h"
#include "widgets/journal/journal_attachment_viewer.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QQuickItem>

namespace {

const PageRegistration ticketEditorPage{
    {QStringLiteral("JournalTicketDetailScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/JournalTicketDetailScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new JournalTicketDetailScreenModel(
             c, page.args.value(QStringLiteral("localId")).toString());
     }}};

// A filter for the file dialog. The type stored with an attachment is worked out separately, from
// the file's name.
const QStringList kAttachmentExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("png"), QStringLiteral("webp"),
                                        QStringLiteral("pdf"), QStringLiteral("heic")};

// The parameters are values because the coroutine stays suspended while the dialog is open, long
// after the caller's temporary title is gone.
QCoro::Task<std::optional<QString>> askForAttachment(ProviderContainer* container, QString title) {
    auto asking = container->read(mediaDialogsProvider).openFile(title, kAttachmentExtensions);
    std::optional<QString> chosen = co_await std::move(asking);
    co_return chosen;
}

QCoro::Task<JournalAttachment> storeAttachment(ProviderContainer* container, QString itemId,
                                               QString path) {
    // Looks at the extension alone and does not open the file: "pass.pdf" gives application/pdf
    // whatever it contains. An extension the database does not know falls back to the general
    // binary type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString mime = type.isValid() && !type.isDefault()
                             ? type.name()
                             : QStringLiteral("application/octet-stream");
    auto adding = container->read(journalProvider)
                      .addAttachment(QFileInfo(path).fileName(), itemId, mime, path);
    JournalAttachment attachment = co_await std::move(adding);
    co_return attachment;
}

}  // namespace

// Turns the style's Latin-1 strings into colours and text that QML can use. The view's names
// differ from the style's: soft becomes "tint" and dark becomes "deep".
QVariantMap journalTicketStyle(TicketCategory category) {
    const TicketCategoryStyle& style = ticketCategoryStyle(category);
    return {{QStringLiteral("accent"), QColor(QString::fromLatin1(style.accent))},
            {QStringLiteral("tint"), QColor(QString::fromLatin1(style.soft))},
            {QStringLiteral("deep"), QColor(QString::fromLatin1(style.dark))},
            {QStringLiteral("gradient0"), QColor(QString::fromLatin1(style.gradient[0]))},
            {QStringLiteral("gradient1"), QColor(QString::fromLatin1(style.gradient[1]))},
            {QStringLiteral("gradient2"), QColor(QString::fromLatin1(style.gradient[2]))},
            {QStringLiteral("icon"), QString::fromLatin1(style.icon)}};
}

QVariantList journalAttachmentTiles(const QList<JournalAttachment>& attachments) {
    QVariantList tiles;
    for (const JournalAttachment& a : attachments) {
        const bool image = journalAttachmentIsImage(a);
        tiles.append(QVariantMap{{QStringLiteral("attachmentId"), a.localId},
                                 {QStringLiteral("fileName"), a.fileName},
                                 {QStringLiteral("path"), a.localPath},
                                 {QStringLiteral("isImage"), image},
                                 {QStringLiteral("isPdf"), !image && journalAttachmentIsPdf(a)},
                                 {QStringLiteral("exists"), QFileInfo(a.localPath).isFile()}});
    }
    return tiles;
}

JournalTicketDetailScreenModel::JournalTicketDetailScreenModel(ProviderContainer& container,
                                                               QString localId, QObject* parent)
    : QObject(parent), m_container(container) {
    // An id the journal no longer knows gives an empty ticket under the same id, so the editor
    // opens either way.
    m_item = currentJournalItemOr(container, localId, JournalKind::ticket);
    m_title = m_item.title;
    m_saveTimer = container.read(clockProvider).clock().createTimer(this);
    m_saveTimer->setSingleShot(true);
    connect(m_saveTimer.get(), &AppTimer::timeout, this, [this] { save(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        // The category labels, the text for a missing date and the file count contain translated
        // words, so they have to be read again after a switch.
        emit itemChanged();
    });
    // A date changed on another device reaches an open editor once.
    auto refreshing = captureOutcome(container.read(journalProvider).refresh());
    // The outcome is ignored on purpose of the check that follows: it reads the journal's current
    // copy, which exists whether or not the refresh succeeded. With the model as context, the
    // callback is dropped if the editor closes first.
    QCoro::connect(std::move(refreshing), this, [this](const TaskOutcome<void>&) {
        const auto fresh = currentJournalItem(m_container, m_item.localId);
        // Goes on just when the journal's copy has a date that differs from the editor's. A
        // missing item or one without a date leaves the editor as it is.
        if (!fresh || !fresh->ticketDateMs || fresh->ticketDateMs == m_item.ticketDateMs) return;
        JournalItem::Changes changes;
        changes.ticketDateMs = fresh->ticketDateMs;
        // Takes over the date alone, so a category or attachments changed here in the meantime
        // stay. Nothing is saved, as the date came from the journal.
        m_item = m_item.copyWith(changes);
        emit itemChanged();
    });
}

JournalTicketDetailScreenModel::~JournalTicketDetailScreenModel() {
    m_saveTimer->stop();
    // A title typed shortly before closing may still be waiting for the timer, which has just been
    // stopped. Category and date need no check here because their setters save at once.
    // m_item.title is still the title from opening, and the trim matches what currentItem stores.
    if (!m_deleted && m_title.trimmed() != m_item.title) save();
}

// The month heading goes to the view with %1 and %2 unfilled, since the picker puts in the month
// and year it is showing.
QVariantMap JournalTicketDetailScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("nameHint"), l10n.text(JournalTexts::ticketNameHint)},
            {QStringLiteral("category"), l10n.text(JournalTexts::category)},
            {QStringLiteral("dateTime"), l10n.text(JournalTexts::dateTime)},
            {QStringLiteral("noDate"), l10n.text(JournalTexts::noDate)},
            {QStringLiteral("clear"), l10n.text(JournalTexts::clear)},
            {QStringLiteral("attachments"), l10n.text(JournalTexts::attachments)},
            {QStringLiteral("noAttachments"), l10n.text(JournalTexts::noAttachments)},
            {QStringLiteral("attach"), l10n.text(JournalTexts::attach)},
            {QStringLiteral("menu"), l10n.text(JournalTexts::menu)},
            {QStringLiteral("back"), l10n.text(JournalTexts::back)},
            {QStringLiteral("ok"), l10n.text(JournalTexts::ok)},
            {QStringLiteral("cancel"), l10n.text(JournalTexts::cancel)},
            {QStringLiteral("pickDate"), l10n.text(JournalTexts::pickDate)},
            {QStringLiteral("pickTime"), l10n.text(JournalTexts::pickTime)},
            {QStringLiteral("monthOfYear"), l10n.text(JournalTexts::monthOfYear)},
            // The day picker's month and day names, weeks from Monday.
            {QStringLiteral("calendarLocale"), l10n.texts().localeName() == QLatin1String("hu")
                                                   ? QStringLiteral("hu_HU")
                                                   : QStringLiteral("en_GB")}};
}

void JournalTicketDetailScreenModel::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    emit titleChanged();
    touchTitle();
}

void JournalTicketDetailScreenModel::touchTitle() {
    // Typing starts the single-shot timer again, so a run of keystrokes ends in one save. After a
    // delete nothing may be scheduled, or the ticket would be written again.
    if (!m_deleted) m_saveTimer->start(kSaveDelayMs);
}

QVariantList JournalTicketDetailScreenModel::categories() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QVariantList list;
    // This order is the order of the entries in the view. The number stored under "category" is
    // what setCategory expects back.
    for (TicketCategory c : {TicketCategory::flight, TicketCategory::ferry, TicketCategory::train,
                             TicketCategory::other}) {
        QVariantMap entry = journalTicketStyle(c);
        entry.insert(QStringLiteral("category"), int(c));
        entry.insert(QStringLiteral("label"), l10n.text(journalTicketCategoryLabel(c)));
        list.append(entry);
    }
    return list;
}

// The journal's date is an optional count of milliseconds, so an absent value, not zero, means
// that no date is set.
QString JournalTicketDetailScreenModel::dateText() const {
    return m_item.ticketDateMs
               ? formatTicketDate(*m_item.ticketDateMs)
               : m_container.read(appLocalizationsProvider).text(JournalTexts::noDate);
}

QString JournalTicketDetailScreenModel::countText() const {
    return QString::number(m_item.attachments.size()) +
           m_container.read(appLocalizationsProvider).text(JournalTexts::filesSuffix);
}

// The stored date is read as local time, which gives the picker the hour and minute the user sees.
// Without a date the picker starts from the present moment, and pickerHour and pickerMinute follow
// the same choice.
QDateTime JournalTicketDetailScreenModel::pickerStart() const {
    if (m_item.ticketDateMs) return QDateTime::fromMSecsSinceEpoch(*m_item.ticketDateMs);
    return m_container.read(clockProvider).clock().now().toLocalTime();
}

QDate JournalTicketDetailScreenModel::pickerFirst() const {
    return journalTicketPickerRange(m_container.read(clockProvider).clock().now().date()).first;
}

QDate JournalTicketDetailScreenModel::pickerLast() const {
    return journalTicketPickerRange(m_container.read(clockProvider).clock().now().date()).last;
}

// The wanted day goes through the same range that gives the first and last day, so the three have
// to be worked out from the same clock.
QDate JournalTicketDetailScreenModel::pickerDay() const {
    return journalTicketPickerStart(
        pickerStart().date(),
        journalTicketPickerRange(m_container.read(clockProvider).clock().now().date()));
}

namespace {
// The view counts months from 0 and QDate counts them from 1, so 15 March 2025 becomes year 2025,
// month 2, day 15.
QVariantMap dayMap(const QDate& day) {
    return {{QStringLiteral("year"), day.year()},
            {QStringLiteral("month"), day.month() - 1},
            {QStringLiteral("day"), day.day()}};
}
}  // namespace

QVariantMap JournalTicketDetailScreenModel::pickerFirstDay() const {
    return dayMap(pickerFirst());
}

QVariantMap JournalTicketDetailScreenModel::pickerLastDay() const {
    return dayMap(pickerLast());
}

QVariantMap JournalTicketDetailScreenModel::pickerStartDay() const {
    return dayMap(pickerDay());
}

void JournalTicketDetailScreenModel::setPickedDate(int year, int month, int day, int hour,
                                                   int minute) {
    // Undoes the shift made in dayMap: month 2 from the view is March. Month 1 with day 30 would
    // be 30 February, an invalid QDate, which setDate ignores.
    setDate(QDate(year, month + 1, day), hour, minute);
}

int JournalTicketDetailScreenModel::pickerHour() const {
    return pickerStart().time().hour();
}

int JournalTicketDetailScreenModel::pickerMinute() const {
    return pickerStart().time().minute();
}

// Merges the typed title into a copy and leaves m_item alone, which the destructor relies on when
// it looks for an unsaved title.
JournalItem JournalTicketDetailScreenModel::currentItem() const {
    JournalItem::Changes changes;
    changes.title = m_title.trimmed();
    return m_item.copyWith(changes);
}

// Starts the write and does not wait for it. The item is built before the call, so a save begun in
// the destructor does not need the editor's fields afterwards. A title still waiting for the timer
// is written along with a category or date.
void JournalTicketDetailScreenModel::save() {
    if (m_deleted) return;
    fireAndForget(m_container.read(journalProvider).saveItem(currentItem()),
                  QStringLiteral("journal ticket save"));
}

void JournalTicketDetailScreenModel::setCategory(int category) {
    // The number comes from the view, so it is checked against the four categories, 0 to 3, before
    // the cast. Choosing the current category again causes neither a signal nor a save.
    if (category < 0 || category > 3 || category == int(m_item.ticketCategory)) return;
    JournalItem::Changes changes;
    changes.ticketCategory = TicketCategory(category);
    m_item = m_item.copyWith(changes);
    emit itemChanged();
    save();
}

void JournalTicketDetailScreenModel::setDate(const QDate& day, int hour, int minute) {
    if (!day.isValid()) return;
    JournalItem::Changes changes;
    changes.ticketDateMs = journalTicketDateMs(day, hour, minute);
    // m_item has to be replaced before the signal and the save, as both lead to reading the new
    // date from it.
    m_item = m_item.copyWith(changes);
    emit itemChanged();
    save();
}

void JournalTicketDetailScreenModel::clearDate() {
    JournalItem::Changes changes;
    // Needs its own flag, because a Changes without a date means "leave the date as it is";
    // currentItem depends on that when it sets just the title.
    changes.clearTicketDate = true;
    m_item = m_item.copyWith(changes);
    emit itemChanged();
    save();
}

void JournalTicketDetailScreenModel::pickAttachment() {
    auto asking = captureOutcome(askForAttachment(
        &m_container, m_container.read(appLocalizationsProvider).text(JournalTexts::attachTitle)));
    QCoro::connect(std::move(asking), this,
                   [this](const TaskOutcome<std::optional<QString>>& outcome) {
                       // Two optionals are nested here: the outer one says whether the task
                       // produced a result, the inner one whether a file was chosen. A failed or
                       // cancelled dialog ends quietly, without a toast.
                       if (!outcome.ok() || !outcome.value || !*outcome.value) return;
                       const QString path = **outcome.value;
                       if (path.isEmpty()) return;
                       attachFile(path);
                   });
}

// Stores the file through the journal under this ticket's id and adds it to the editor's list when
// that has worked. On failure the list stays unchanged and a toast tells the user.
void JournalTicketDetailScreenModel::attachFile(const QString& path) {
    auto storing = captureOutcome(storeAttachment(&m_container, m_item.localId, path));
    QCoro::connect(std::move(storing), this, [this](const TaskOutcome<JournalAttachment>& outcome) {
        if (!outcome.ok() || !outcome.value) {
            m_container.read(appToastProvider)
                .error(m_container.read(appLocalizationsProvider).text(JournalTexts::attachFailed));
            return;
        }
        JournalItem::Changes changes;
        // Reads the list when the storing has finished and not when it began, so with two files
        // stored at the same time the second does not drop the first.
        QList<JournalAttachment> list = m_item.attachments;
        list.append(*outcome.value);
        changes.attachments = list;
        m_item = m_item.copyWith(changes);
        emit itemChanged();
    });
}

void JournalTicketDetailScreenModel::openAttachment(const QString& attachmentId) {
    for (const JournalAttachment& a : m_item.attachments) {
        if (a.localId != attachmentId) continue;
        // The viewer gets the whole list along with the tapped attachment. An id that matches none
        // opens nothing.
        fireAndForget(openJournalAttachmentViewer(&m_container, m_item.attachments, a),
                      QStringLiteral("journal attachment"));
        return;
    }
}

void JournalTicketDetailScreenModel::showMenu(QQuickItem* context, double x, double y) {
    // Passes the title as typed, even if it is not saved yet, and true so that the files are
    // shared too. The callback may capture this because the menu runs it just while the editor
    // lives.
    showJournalEditorMenu(m_container, this, context, x, y, currentItem(), true,
                          [this] { deleteItem(); });
}

void JournalTicketDetailScreenModel::deleteItem() {
    if (m_deleted) return;
    m_saveTimer->stop();
    // Set before the delete begins, since closing the page runs the destructor, which would
    // otherwise save a changed title and bring the ticket back. It also makes a second call return
    // at the top.
    m_deleted = true;
    deleteJournalItemAndClose(m_container, this, m_item.localId);
}
