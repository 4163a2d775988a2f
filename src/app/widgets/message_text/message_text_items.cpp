/*
 * Works the line out afresh on each read from the stored inputs.
 */
#include "widgets/message_text/message_text_items.h"

#include "core/emoji/emoji_catalog.h"
#include "core/message_text/message_spans.h"

QString ConversationPreviewSource::shownText() const {
    return conversationPreviewLine(m_override, m_previewText, m_type, m_emojiId, m_empty);
}
