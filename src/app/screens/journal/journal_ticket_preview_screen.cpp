/*
 * Shows one ticket from a copy of its journal item that the constructor takes once and nothing
 * here changes afterwards. The getters turn that copy into values for QML, and only the texts are
 * looked up anew when the language switches. Opening the editor or closing the preview goes
 * through the navigator, while an attachment opens in its own viewer on top of the copy's
 * attachment list.
 */
#include "screens/journal/journal_ticket_preview_screen.h"

#include "core/base/async.h"
#include "core/journal/journal_home_ticket.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/journal/journal_item_actions.h"
#include "screens/journal/journal_texts.h"
#include "screens/journal/journal_ticket_detail_screen.h"
#include "screens/journal/notes_screen.h"
#include "widgets/journal/journal_attachment_viewer.h"

namespace {
const PageRegistration ticketPreviewPage{
    {QStringLiteral("JournalTicketPreviewScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/JournalTicketPreviewScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // The ticket's id is expected under "ticketLocalId", while the editor reached from
         // openTicket gets it under "localId". A page pushed without the argument yields an empty
         // id.
         return new JournalTicketPreviewScreenModel(
             c, page.args.value(QStringLiteral("ticketLocalId")).toString());
     }}};
}  // namespace

JournalTicketPreviewScreenModel::JournalTicketPreviewScreenModel(ProviderContainer& container,
                                                                 QString localId, QObject* parent)
    : QObject(parent), m_container(container) {
    m_item = currentJournalItemOr(container, localId, JournalKind::ticket);
    // One signal is enough for a language switch: title and categoryLabel notify through
    // textsChanged too, as both can hold translated words. The date, style and attachments are
    // declared CONSTANT, so QML doesn't read them again.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

QVariantMap JournalTicketPreviewScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("title"), l10n.text(JournalTexts::previewTitle)},
            {QStringLiteral("openTicket"), l10n.text(JournalTexts::openTicket)},
            {QStringLiteral("attachments"), l10n.text(JournalTexts::attachments)},
            {QStringLiteral("noAttachments"), l10n.text(JournalTexts::noAttachments)},
            {QStringLiteral("hint"), l10n.text(JournalTexts::previewHint)},
            {QStringLiteral("close"), l10n.text(JournalTexts::close)}};
}

QString JournalTicketPreviewScreenModel::title() const {
    // Blanks are a title too: only an empty one is "Untitled".
    return m_item.title.isEmpty()
               ? m_container.read(appLocalizationsProvider).text(JournalTexts::untitled)
               : m_item.title;
}

QString JournalTicketPreviewScreenModel::categoryLabel() const {
    return m_container.read(appLocalizationsProvider)
        .text(journalTicketCategoryLabel(m_item.ticketCategory));
}

QString JournalTicketPreviewScreenModel::dateText() const {
    // A ticket without a date gives an empty string, so the value is dereferenced only when it is
    // set.
    return m_item.ticketDateMs ? formatTicketDate(*m_item.ticketDateMs) : QString();
}

QVariantMap JournalTicketPreviewScreenModel::style() const {
    return journalTicketStyle(m_item.ticketCategory);
}

QVariantList JournalTicketPreviewScreenModel::attachments() const {
    return journalAttachmentTiles(m_item.attachments);
}

void JournalTicketPreviewScreenModel::openTicket() {
    // The editor takes the preview's place, so back leads under it.
    m_container.read(appNavigatorProvider)
        .replaceCurrent(AppPage{QStringLiteral("JournalTicketDetailScreen"),
                                {{QStringLiteral("localId"), m_item.localId}}});
}

void JournalTicketPreviewScreenModel::openAttachment(const QString& attachmentId) {
    for (const JournalAttachment& a : m_item.attachments) {
        if (a.localId != attachmentId) continue;
        // The viewer gets the whole list along with the chosen attachment. An id that matches none
        // falls out of the loop and opens nothing.
        fireAndForget(openJournalAttachmentViewer(&m_container, m_item.attachments, a),
                      QStringLiteral("journal attachment"));
        return;
    }
}

void JournalTicketPreviewScreenModel::close() {
    m_container.read(appNavigatorProvider).popAppRoute();
}
