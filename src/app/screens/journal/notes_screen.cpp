/*
 * Feeds the journal's main screen from the journal provider's state and sends the user's actions
 * back to it. Each journal change or language switch runs rebuild, which recomputes the rows of
 * the note, checklist and ticket models in full; a signal then tells QML to read the remaining
 * properties again. Edits made here don't touch the rows: they go to the notifier, and the rows
 * follow once its state changes. The free functions for finding an item and opening its editor
 * need only the container, so other screens can use them as well.
 */
#include "screens/journal/notes_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/task_outcome.h"
#include "core/journal/journal_home_ticket.h"
#include "core/prefs/journal_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/chat/bubble_texts.h"
#include "screens/journal/journal_card_rules.h"
#include "screens/journal/journal_item_actions.h"
#include "screens/journal/journal_texts.h"
#include "services/journal/journal_notifier.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>

namespace {

const PageRegistration notesPage{
    {QStringLiteral("NotesScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/NotesScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* { return new NotesScreenModel(c); }}};

// Moves each channel the given share of its remaining way to white, so no channel passes 1 for
// shares from 0 to 1. A channel of 0.4 with a share of 0.15 becomes 0.4 + 0.6 * 0.15 = 0.49, and
// one already at 1 stays there. The alpha isn't carried over: the result is opaque.
QColor lightened(const QColor& colour, double towardsWhite) {
    return QColor::fromRgbF(colour.redF() + (1 - colour.redF()) * towardsWhite,
                            colour.greenF() + (1 - colour.greenF()) * towardsWhite,
                            colour.blueF() + (1 - colour.blueF()) * towardsWhite);
}

}  // namespace

void openJournalItemEditor(ProviderContainer& container, const JournalItem& item) {
    QString kind;
    switch (item.kind) {
        case JournalKind::note:
            kind = QStringLiteral("JournalNoteEditorScreen");
            break;
        case JournalKind::checklist:
            kind = QStringLiteral("JournalChecklistEditorScreen");
            break;
        case JournalKind::ticket:
            kind = QStringLiteral("JournalTicketDetailScreen");
            break;
    }
    // Only the id travels with the page, not the item, so the editor has to look the item up
    // itself.
    container.read(appNavigatorProvider)
        .push(AppPage{kind, {{QStringLiteral("localId"), item.localId}}});
}

// Returns a copy, so the caller may keep it while the journal moves on, but it won't show later
// changes. The result is empty both when the journal has no value yet and when no item has that
// id; callers can't tell the two apart.
std::optional<JournalItem> currentJournalItem(ProviderContainer& container,
                                              const QString& localId) {
    const JournalAsyncState& state = container.read(journalProvider).state();
    if (!state.value) return std::nullopt;
    for (const JournalItem& item : state.value->items)
        if (item.localId == localId) return item;
    return std::nullopt;
}

// The names given to each rows model are the keys that rebuild puts into its maps, so a new key
// has to be added in both places. The three models are children of this object and live as long as
// it does, which is why the plain pointers need no delete.
NotesScreenModel::NotesScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_notes(new JournalRowsModel(
          {QStringLiteral("rowId"), QStringLiteral("title"), QStringLiteral("subtitle"),
           QStringLiteral("time"), QStringLiteral("colour"), QStringLiteral("colourLight")},
          this))
    , m_checklists(new JournalRowsModel(
          {QStringLiteral("rowId"), QStringLiteral("title"), QStringLiteral("subtitle")}, this))
    , m_tickets(new JournalRowsModel(
          {QStringLiteral("rowId"), QStringLiteral("title"), QStringLiteral("subtitle"),
           QStringLiteral("icon"), QStringLiteral("accent"), QStringLiteral("caption")},
          this)) {
    // The rows are rebuilt before the signal goes out, so whatever reacts to journalChanged
    // already finds rows that match the new state.
    container.read(journalProvider).listen(this, [this](const auto&, const auto&) {
        rebuild();
        emit journalChanged();
    });
    container.read(journalShowPhoneQuickRefProvider).listen(this, [this](bool, bool) {
        emit quickRefChanged();
    });
    container.read(journalShowAddressQuickRefProvider).listen(this, [this](bool, bool) {
        emit quickRefChanged();
    });
    // Rows hold finished text, such as the untitled name, category labels and captions, so a
    // language switch has to rebuild them; textsChanged alone would leave them in the old
    // language.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        rebuild();
        emit textsChanged();
    });
    // Fills the rows from the state as it is now, without waiting for the first change to be
    // reported.
    rebuild();
}

namespace {
// The layout the desktop client shows for a saved preference: the desktop
// layout whatever was chosen (the phone layouts are not offered here).
bool desktopLayoutFor(AppLayoutPreference preference) {
    // There is no default case, so a compiler that checks enum switches can point here when a
    // preference is added. The return after the switch covers a value outside the enum.
    switch (preference) {
        case AppLayoutPreference::automatic:
        case AppLayoutPreference::mobile:
        case AppLayoutPreference::desktop:
            return true;
    }
    return true;
}
}  // namespace

bool notesDesktopMenu(ProviderContainer* container) {
    if (!container) return true;
    return desktopLayoutFor(container->read(appLayoutPreferenceProvider).state());
}

QString NotesScreenModel::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

QVariantMap NotesScreenModel::texts() const {
    return {{QStringLiteral("title"), text(JournalTexts::screenTitle)},
            {QStringLiteral("notes"), text(JournalTexts::notes)},
            {QStringLiteral("checklists"), text(JournalTexts::checklists)},
            {QStringLiteral("tickets"), text(JournalTexts::tickets)},
            {QStringLiteral("notesEmpty"), text(JournalTexts::notesEmpty)},
            {QStringLiteral("checklistsEmpty"), text(JournalTexts::checklistsEmpty)},
            {QStringLiteral("ticketsEmpty"), text(JournalTexts::ticketsEmpty)},
            {QStringLiteral("retry"), text(JournalTexts::retry)},
            {QStringLiteral("add"), text(JournalTexts::add)},
            {QStringLiteral("back"), text(JournalTexts::back)},
            {QStringLiteral("phoneTitle"), text(JournalTexts::phoneTitle)},
            {QStringLiteral("addressTitle"), text(JournalTexts::addressTitle)},
            {QStringLiteral("addPhone"), text(JournalTexts::addPhone)},
            {QStringLiteral("addAddress"), text(JournalTexts::addAddress)},
            {QStringLiteral("copy"), text(JournalTexts::copy)},
            {QStringLiteral("edit"), text(JournalTexts::edit)},
            {QStringLiteral("cancel"), text(JournalTexts::cancel)},
            {QStringLiteral("save"), text(JournalTexts::save)},
            {QStringLiteral("close"), text(JournalTexts::close)}};
}

// Loading and having data are asked separately, since the state tracks them separately; QML
// decides what to show from both.
bool NotesScreenModel::loading() const {
    return m_container.read(journalProvider).state().isLoading();
}

bool NotesScreenModel::hasData() const {
    return m_container.read(journalProvider).state().hasValue();
}

// An error counts as a failure only when there is no value to show. If a value is still held next
// to the error, this stays false and hasData stays true.
bool NotesScreenModel::failed() const {
    const JournalAsyncState& state = m_container.read(journalProvider).state();
    return state.hasError() && !state.hasValue();
}

void NotesScreenModel::selectSection(int section) {
    // Valid sections are 0 for notes, 1 for checklists and 2 for tickets, the same numbers
    // createNew reads. Anything else, such as -1 or 3, is ignored, and choosing the current
    // section again sends no signal.
    if (section < 0 || section > 2 || section == m_section) return;
    m_section = section;
    emit sectionChanged();
}

void NotesScreenModel::setWindowWidth(double width) {
    if (width == m_windowWidth) return;
    // columns() reads m_windowWidth, so the old count has to be taken before the new width is
    // stored. Resizing within the same count then sends no signal, which spares the cards a new
    // layout on every pixel.
    const int before = columns();
    m_windowWidth = width;
    if (columns() != before) emit columnsChanged();
}

int NotesScreenModel::columns() const {
    return journalNoteColumns(m_windowWidth);
}

// Empty while the journal has no value, so an unloaded profile and a blank phone look the same to
// QML; address works likewise.
QString NotesScreenModel::phone() const {
    const JournalAsyncState& state = m_container.read(journalProvider).state();
    return state.value ? state.value->profile.phone : QString();
}

QString NotesScreenModel::address() const {
    const JournalAsyncState& state = m_container.read(journalProvider).state();
    return state.value ? state.value->profile.address : QString();
}

bool NotesScreenModel::showPhone() const {
    return m_container.read(journalShowPhoneQuickRefProvider).state();
}

bool NotesScreenModel::showAddress() const {
    return m_container.read(journalShowAddressQuickRefProvider).state();
}

void NotesScreenModel::rebuild() {
    const JournalAsyncState& state = m_container.read(journalProvider).state();
    // Without a value an empty view stands in, so all three models end up with no rows instead of
    // keeping old ones.
    const JournalViewState view = state.value.value_or(JournalViewState{});
    const QString untitledText = text(JournalTexts::untitled);
    // The time is taken once, so the note times and the split of the tickets are all measured
    // against the same moment.
    const QDateTime now = m_container.read(clockProvider).clock().now();
    // The card's time chip speaks the app's language: "Most" and Hungarian
    // weekdays and months in Hungarian.
    const QString localeName = m_container.read(appLocalizationsProvider).texts().localeName();
    const QString nowText = text(BubbleTextPairs::now);

    QList<QVariantMap> notes;
    for (const JournalItem& item : view.itemsOfKind(JournalKind::note)) {
        const QString title = journalNoteCardTitle(item, untitledText);
        // The colour is worked out from the title on the card, so renaming a note can change its
        // colour.
        const QColor colour = journalNoteCardColor(title);
        notes.append(
            QVariantMap{{QStringLiteral("rowId"), item.localId},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("subtitle"), journalNoteCardSubtitle(item)},
                        {QStringLiteral("time"),
                         formatMessageTime(QDateTime::fromMSecsSinceEpoch(item.updatedAtMs), now,
                                           QTimeZone::systemTimeZone(), localeName, nowText)},
                        {QStringLiteral("colour"), colour},
                        {QStringLiteral("colourLight"), lightened(colour, 0.15)}});
    }
    m_notes->setRows(std::move(notes));

    QList<QVariantMap> checklists;
    for (const JournalItem& item : view.itemsOfKind(JournalKind::checklist)) {
        // A checklist without entries shows the "no items" text in place of a progress.
        checklists.append(
            QVariantMap{{QStringLiteral("rowId"), item.localId},
                        {QStringLiteral("title"), item.title.isEmpty() ? untitledText : item.title},
                        {QStringLiteral("subtitle"), item.checklistItems.isEmpty()
                                                         ? text(JournalTexts::noItems)
                                                         : journalChecklistProgress(item)}});
    }
    m_checklists->setRows(std::move(checklists));

    const JournalTicketGroups groups =
        groupJournalTickets(view.itemsOfKind(JournalKind::ticket), now.toMSecsSinceEpoch());
    QList<QVariantMap> tickets;
    // Appends one group's tickets to the shared list. Only the group's first row carries the
    // caption, the others an empty one, so the heading is part of a row and an empty group leaves
    // no heading behind.
    auto addGroup = [&](const QList<JournalItem>& items, const QString& caption) {
        bool first = true;
        for (const JournalItem& item : items) {
            QString subtitle = text(journalTicketCategoryLabel(item.ticketCategory));
            // The date is joined to the category with a middle dot; an undated ticket shows the
            // category alone.
            if (item.ticketDateMs)
                subtitle += QStringLiteral(" \u00B7 ") + formatTicketDate(*item.ticketDateMs);
            const TicketCategoryStyle& style = ticketCategoryStyle(item.ticketCategory);
            tickets.append(QVariantMap{
                {QStringLiteral("rowId"), item.localId},
                {QStringLiteral("title"), item.title.isEmpty() ? untitledText : item.title},
                {QStringLiteral("subtitle"), subtitle},
                {QStringLiteral("icon"), QString::fromLatin1(style.icon)},
                {QStringLiteral("accent"), QColor(QString::fromLatin1(style.accent))},
                {QStringLiteral("caption"), first ? caption : QString()}});
            first = false;
        }
    };
    // Upcoming tickets get a heading only when there are past ones to set them apart from, while
    // past tickets always get theirs. Two upcoming and one past ticket give the captions upcoming,
    // empty, past; two upcoming alone give two empty ones. Upcoming has to be added first, as the
    // rows keep the order of the calls.
    addGroup(groups.upcoming,
             groups.past.isEmpty() ? QString() : text(JournalTexts::upcoming).toUpper());
    addGroup(groups.past, text(JournalTexts::past).toUpper());
    m_tickets->setRows(std::move(tickets));
}

void NotesScreenModel::createNew() {
    const JournalKind kind = m_section == 1   ? JournalKind::checklist
                             : m_section == 2 ? JournalKind::ticket
                                              : JournalKind::note;
    auto creating = captureOutcome(m_container.read(journalProvider).createItem(kind));
    // The item is created asynchronously. With this object as the context, the callback is dropped
    // if the model is gone by then, so its captured this is not used after deletion. The editor
    // opens only for a successful outcome that holds an item.
    QCoro::connect(std::move(creating), this, [this](const TaskOutcome<JournalItem>& outcome) {
        if (outcome.ok() && outcome.value) openJournalItemEditor(m_container, *outcome.value);
    });
}

void NotesScreenModel::openItem(const QString& localId) {
    // The id is looked up at the moment of the click, so a row whose item has since left the
    // journal opens nothing.
    if (const auto item = currentJournalItem(m_container, localId))
        openJournalItemEditor(m_container, *item);
}

void NotesScreenModel::showMenu(const QString& localId, QQuickItem* context, double x, double y) {
    const auto item = currentJournalItem(m_container, localId);
    if (!item || !context) return;
    JournalMenuRequest request;
    request.item = *item;
    // The point arrives in the coordinates of context and is mapped to the scene for the menu.
    // This model is passed as a QPointer, which turns null if the model is destroyed while the
    // menu is still in use.
    showJournalItemMenu(m_container, QPointer<QObject>(this), context,
                        context->mapToScene(QPointF(x, y)), std::move(request));
}

void NotesScreenModel::saveProfileField(const QString& field, const QString& value) {
    const JournalAsyncState& state = m_container.read(journalProvider).state();
    const JournalProfile profile = state.value ? state.value->profile : JournalProfile{};
    const bool phone = field == QLatin1String("phone");
    // A nullopt keeps a field as it is, while blank input becomes an optional holding an empty
    // string, so typing only spaces clears the line. Any field name other than "phone" is taken as
    // the address.
    const JournalProfile changed = profile.copyWith(
        phone ? std::optional<QString>(value.trimmed()) : std::nullopt,
        phone ? std::nullopt : std::optional<QString>(value.trimmed()), std::nullopt, std::nullopt);
    fireAndForget(m_container.read(journalProvider).saveProfile(changed),
                  QStringLiteral("journal profile"));
}

void NotesScreenModel::copyText(const QString& value) {
    QGuiApplication::clipboard()->setText(value);
    m_container.read(appToastProvider).success(text(JournalTexts::copied));
}
