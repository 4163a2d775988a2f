/*
 * Backs the page on which one note is read and written. The constructor copies the title and body
 * out of the journal's item, and the setters change those copies and start a timer that hands the
 * merged item to the journal. m_item itself stays as it was on opening, so the closing flush can
 * tell whether there is anything to write. The editing and deleted flags gate both save paths.
 * Deleting sets its flag first and then leaves the removal and the closing to the shared journal
 * actions.
 */
#include "screens/journal/journal_note_editor_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/journal/journal_item_actions.h"
#include "screens/journal/journal_texts.h"
#include "screens/journal/notes_screen.h"
#include "services/journal/journal_notifier.h"

#include <QPointer>
#include <QQuickItem>

namespace {
const PageRegistration noteEditorPage{
    {QStringLiteral("JournalNoteEditorScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/JournalNoteEditorScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         return new JournalNoteEditorScreenModel(
             c, page.args.value(QStringLiteral("localId")).toString());
     }}};
}  // namespace

JournalNoteEditorScreenModel::JournalNoteEditorScreenModel(ProviderContainer& container,
                                                           QString localId, QObject* parent)
    : QObject(parent), m_container(container) {
    m_item = currentJournalItemOr(container, localId, JournalKind::note);
    m_title = m_item.title;
    m_body = m_item.body;
    // A note whose title and body hold nothing but white space counts as empty and opens for
    // writing. So does the blank item that stands in for one a sync has removed. m_focusBody keeps
    // this first answer, as enterEditMode changes m_editing alone.
    m_editing = m_item.title.trimmed().isEmpty() && m_item.body.trimmed().isEmpty();
    m_focusBody = m_editing;
    m_saveTimer = container.read(clockProvider).clock().createTimer(this);
    m_saveTimer->setSingleShot(true);
    connect(m_saveTimer.get(), &AppTimer::timeout, this, [this] { save(); });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        // viewTitle may be showing the translated word for an untitled note, so a language switch
        // has to refresh the fields as well as the texts.
        emit fieldsChanged();
    });
}

JournalNoteEditorScreenModel::~JournalNoteEditorScreenModel() {
    flushOnExit();
}

QVariantMap JournalNoteEditorScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("edit"), l10n.text(JournalTexts::edit)},
            {QStringLiteral("menu"), l10n.text(JournalTexts::menu)},
            {QStringLiteral("back"), l10n.text(JournalTexts::back)},
            {QStringLiteral("titleHint"), l10n.text(JournalTexts::noteTitleHint)},
            {QStringLiteral("bodyHint"), l10n.text(JournalTexts::noteBodyHint)}};
}

void JournalNoteEditorScreenModel::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    emit fieldsChanged();
    scheduleSave();
}

void JournalNoteEditorScreenModel::setBody(const QString& body) {
    if (body == m_body) return;
    m_body = body;
    emit fieldsChanged();
    scheduleSave();
}

QString JournalNoteEditorScreenModel::viewTitle() const {
    const QString title = m_title.trimmed();
    if (!title.isEmpty()) return title;
    // With a blank title, a body of "\n Milk\nEggs" trims to "Milk\nEggs" and gives "Milk". The
    // outer trim skips leading blank lines, which would otherwise make the first section empty.
    const QString first = m_body.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!first.isEmpty()) return first;
    return m_container.read(appLocalizationsProvider).text(JournalTexts::untitled);
}

JournalItem JournalNoteEditorScreenModel::currentItem() const {
    JournalItem::Changes changes;
    changes.title = m_title.trimmed();
    changes.body = m_body;
    return m_item.copyWith(changes);
}

void JournalNoteEditorScreenModel::enterEditMode() {
    if (m_editing) return;
    m_editing = true;
    emit editingChanged();
}

void JournalNoteEditorScreenModel::scheduleSave() {
    if (!m_editing || m_deleted) return;
    // Each change starts the wait again: typing at 0 and at 300 ms leads to one save at 800 ms.
    m_saveTimer->start(kSaveDelayMs);
}

void JournalNoteEditorScreenModel::save() {
    if (!m_editing || m_deleted) return;
    fireAndForget(m_container.read(journalProvider).saveItem(currentItem()),
                  QStringLiteral("journal note save"));
}

void JournalNoteEditorScreenModel::flushOnExit() {
    m_saveTimer->stop();
    if (!m_editing || m_deleted) return;
    // Compares in the form currentItem would store, so "Trip" turned into "Trip " is no change,
    // while a space added to the body is one.
    if (m_title.trimmed() == m_item.title && m_body == m_item.body) return;
    fireAndForget(m_container.read(journalProvider).saveItem(currentItem()),
                  QStringLiteral("journal note save"));
}

void JournalNoteEditorScreenModel::showMenu(QQuickItem* context, double x, double y) {
    showJournalEditorMenu(m_container, this, context, x, y, currentItem(), false,
                          [this] { deleteItem(); });
}

void JournalNoteEditorScreenModel::close() {
    m_container.read(appNavigatorProvider).popAppRoute();
}

void JournalNoteEditorScreenModel::deleteItem() {
    if (m_deleted) return;
    m_saveTimer->stop();
    // Must be set before the delete starts. The delete ends by closing the page, and the
    // destructor's flush would otherwise write the edited note back to the journal.
    m_deleted = true;
    deleteJournalItemAndClose(m_container, this, m_item.localId);
}
