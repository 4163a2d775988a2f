/*
 * Turns a message into the values the meta row's QML reads. setMessage() computes the content and
 * the time text together and announces them with one contentChanged, while a language switch
 * announces only the badge texts through textsChanged, which are looked up on each read.
 */
#include "widgets/message_text/message_meta_row.h"

#include "core/shell/app_theme.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"

MessageMetaRowModel::MessageMetaRowModel(LocalizationsNotifier& l10n, QObject* parent)
    : QObject(parent), m_l10n(l10n) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
}

void MessageMetaRowModel::setMessage(const Message& message, const MetaRowInputs& inputs,
                                     const QString& signedInUserId) {
    setMessage(message, inputs, signedInUserId, QDateTime::currentDateTimeUtc(),
               QTimeZone::systemTimeZone());
}

void MessageMetaRowModel::setMessage(const Message& message, const MetaRowInputs& inputs,
                                     const QString& signedInUserId, const QDateTime& now,
                                     const QTimeZone& zone) {
    // Default content stands for the signed-out state; the time text below follows its showTime
    // flag.
    m_content = signedInUserId.isEmpty() ? MetaRowContent{}
                                         : metaRowContent(message, inputs, signedInUserId);
    m_timeText = m_content.showTime ? formatMessageTime(message.createdAt, now, zone) : QString();
    emit contentChanged();
}

QColor MessageMetaRowModel::rowColour() const {
    switch (m_content.colour) {
        case MetaRowColour::white:
            return Qt::white;
        case MetaRowColour::whiteOnBubble:
            // White at 70 percent: 255 * 0.7 is 178.5, rounded to an alpha of 179.
            return QColor(255, 255, 255, qRound(255 * 0.7));
        case MetaRowColour::onSurfaceVariant:
            break;
    }
    // The theme is asked on each read, so no colour is stored here.
    return AppTheme().onSurfaceVariant;
}

QString MessageMetaRowModel::editedText() const {
    return m_l10n.text(MetaRowTexts::edited);
}

QString MessageMetaRowModel::webSearchText() const {
    return m_l10n.text(MetaRowTexts::searchingWeb);
}
