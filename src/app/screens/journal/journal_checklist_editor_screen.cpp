/*
 * Registers the checklist editor page and holds the model behind it. The model edits m_item, a
 * copy taken from the journal when the page opens, and keeps the typed name apart in m_title until
 * currentItem joins the two. Entry changes pass through setEntries, which swaps the copy, signals
 * and saves; name changes wait for m_saveTimer. Each save hands over the whole item, and m_deleted
 * shuts off saving once a delete has begun.
 */
#include "screens/journal/journal_checklist_editor_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/journal/journal_card_rules.h"
#include "screens/journal/journal_item_actions.h"
#include "screens/journal/journal_texts.h"
#include "screens/journal/notes_screen.h"
#include "services/journal/journal_notifier.h"

#include <QPointer>
#include <QQuickItem>

namespace {
const PageRegistration checklistEditorPage{
    {QStringLiteral("JournalChecklistEditorScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/JournalChecklistEditorScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new JournalChecklistEditorScreenModel(
             c, page.args.value(QStringLiteral("localId")).toString());
     }}};
}  // namespace

JournalChecklistEditorScreenModel::JournalChecklistEditorScreenModel(ProviderContainer& container,
                                                                     QString localId,
                                                                     QObject* parent)
    : QObject(parent), m_container(container) {
    // An id the journal does not hold gives an empty checklist under that id, so a new list and an
    // existing one take the same path from here.
    m_item = currentJournalItemOr(container, localId, JournalKind::checklist);
    m_title = m_item.title;
    m_saveTimer = container.read(clockProvider).clock().createTimer(this);
    // Single shot, so one pause in typing leads to one save.
    m_saveTimer->setSingleShot(true);
    connect(m_saveTimer.get(), &AppTimer::timeout, this, [this] { persist(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

JournalChecklistEditorScreenModel::~JournalChecklistEditorScreenModel() {
    // Leaving saves once more, changed or not, so the checklist moves up.
    m_saveTimer->stop();
    // Without this check, closing after a delete would save the removed checklist again.
    if (!m_deleted) persist();
}

QVariantMap JournalChecklistEditorScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("nameHint"), l10n.text(JournalTexts::checklistNameHint)},
            {QStringLiteral("allDone"), l10n.text(JournalTexts::allDone)},
            {QStringLiteral("noItems"), l10n.text(JournalTexts::noItems)},
            {QStringLiteral("addHint"), l10n.text(JournalTexts::addItemHint)},
            {QStringLiteral("add"), l10n.text(JournalTexts::add)},
            {QStringLiteral("remove"), l10n.text(JournalTexts::remove)},
            {QStringLiteral("menu"), l10n.text(JournalTexts::menu)},
            {QStringLiteral("back"), l10n.text(JournalTexts::back)}};
}

void JournalChecklistEditorScreenModel::setTitle(const QString& title) {
    // The text field may write back the value it was just given; stopping here avoids a needless
    // signal and save.
    if (title == m_title) return;
    m_title = title;
    emit titleChanged();
    // Each start begins the wait anew: changes at 0 and 300 ms lead to one save at 700 ms.
    if (!m_deleted) m_saveTimer->start(kSaveDelayMs);
}

QVariantList JournalChecklistEditorScreenModel::entries() const {
    QVariantList list;
    for (const JournalChecklistEntry& entry : m_item.checklistItems)
        list.append(QVariantMap{{QStringLiteral("entryId"), entry.id},
                                {QStringLiteral("text"), entry.text},
                                {QStringLiteral("checked"), entry.checked}});
    return list;
}

int JournalChecklistEditorScreenModel::checkedCount() const {
    return int(std::count_if(m_item.checklistItems.begin(), m_item.checklistItems.end(),
                             [](const JournalChecklistEntry& e) { return e.checked; }));
}

QString JournalChecklistEditorScreenModel::progress() const {
    return journalChecklistProgress(m_item);
}

JournalItem JournalChecklistEditorScreenModel::currentItem() const {
    JournalItem::Changes changes;
    // Trimmed only in the copy that leaves the model, so a space typed between two words is not
    // taken from the field.
    changes.title = m_title.trimmed();
    return m_item.copyWith(changes);
}

void JournalChecklistEditorScreenModel::setEntries(QList<JournalChecklistEntry> entries) {
    JournalItem::Changes changes;
    changes.checklistItems = std::move(entries);
    // Replaced before the signal and the save, as both read m_item. The save also carries the name
    // typed so far, even if its timer is still running.
    m_item = m_item.copyWith(changes);
    emit entriesChanged();
    persist();
}

bool JournalChecklistEditorScreenModel::addItem(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    QList<JournalChecklistEntry> entries = m_item.checklistItems;
    // Each entry gets its own id, so two entries with the same text stay distinct.
    entries.append({newJournalLocalId(), trimmed, false});
    setEntries(std::move(entries));
    return true;
}

void JournalChecklistEditorScreenModel::toggle(int index) {
    // With three entries only 0 to 2 pass; an index from a row that has gone changes nothing.
    if (index < 0 || index >= m_item.checklistItems.size()) return;
    QList<JournalChecklistEntry> entries = m_item.checklistItems;
    entries[index] = entries[index].copyWith(!entries[index].checked);
    setEntries(std::move(entries));
}

void JournalChecklistEditorScreenModel::removeItem(int index) {
    if (index < 0 || index >= m_item.checklistItems.size()) return;
    QList<JournalChecklistEntry> entries = m_item.checklistItems;
    entries.removeAt(index);
    setEntries(std::move(entries));
}

void JournalChecklistEditorScreenModel::persist() {
    // The page can stay open while the delete runs, and edits made meanwhile must not bring the
    // item back.
    if (m_deleted) return;
    fireAndForget(m_container.read(journalProvider).saveItem(currentItem()),
                  QStringLiteral("journal checklist save"));
}

void JournalChecklistEditorScreenModel::showMenu(QQuickItem* context, double x, double y) {
    // The menu gets a snapshot that includes a name not yet saved. The callback holds a bare this,
    // which is sound because showJournalEditorMenu checks that the editor still exists before
    // calling it.
    showJournalEditorMenu(m_container, this, context, x, y, currentItem(), false,
                          [this] { deleteItem(); });
}

void JournalChecklistEditorScreenModel::deleteItem() {
    // A second delete would also close a second page.
    if (m_deleted) return;
    m_saveTimer->stop();
    // Set before the delete starts, so that neither an edit during it nor the destructor saves.
    m_deleted = true;
    deleteJournalItemAndClose(m_container, this, m_item.localId);
}
