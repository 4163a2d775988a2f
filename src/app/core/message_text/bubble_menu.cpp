#include "core/message_text/bubble_menu.h"

namespace {

bool menuTextBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

bool menuTypeOneOf(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t)) return true;
    return false;
}

}  // namespace

QList<BubbleMenuEntry> bubbleMenuEntries(const Message& message, bool isMine) {
    namespace T = BubbleMenuTexts;
    QList<BubbleMenuEntry> out;
    if (message.deleted) return out;
    const QColor violet(0xFF7C6FF0), blue(0xFF6FB1F0), teal(0xFF5CCBB4);
    out.append({MessageAction::reply, &T::reply, QStringLiteral("reply"), violet});
    out.append({MessageAction::forward, &T::forward, QStringLiteral("forward"), blue});
    if (!message.pending && !message.failed)
        out.append({MessageAction::select, &T::select, QStringLiteral("checklist"), violet});
    if (message.type == QLatin1String("text"))
        out.append({std::nullopt, &T::copyText, QStringLiteral("content_copy"), teal});
    if (message.media && menuTypeOneOf(message.type, {"image", "video", "audio", "file"}))
        out.append({MessageAction::save, &T::save, QStringLiteral("download"), QColor(0xFFF6B964)});
    if (!message.encrypted && message.type == QLatin1String("audio") &&
        menuTextBlank(message.transcript))
        out.append({MessageAction::transcribe, &T::transcribe, QStringLiteral("transcribe"), blue});
    if (!message.encrypted && (!menuTextBlank(message.text) || !menuTextBlank(message.transcript)))
        out.append({MessageAction::translate, &T::translate, QStringLiteral("translate"), teal});
    if (isMine && message.type == QLatin1String("text"))
        out.append({MessageAction::edit, &T::edit, QStringLiteral("edit_outline"), violet});
    if (isMine)
        out.append({MessageAction::remove, &T::remove, QStringLiteral("delete_outline"),
                    QColor(0xFFE05252), true});
    return out;
}

bool bubbleMenuHasReactionBar(const Message& message) {
    return !message.pending && !message.failed;
}

QString activeReactionOf(const Message& message, const QString& userId) {
    if (userId.isEmpty()) return {};
    for (const Reaction& r : message.reactions)
        if (r.userId == userId) return r.emoji;
    return {};
}

QList<BubbleTimestampLine> bubbleMenuTimestamps(const Message& message, bool isMine,
                                                const QString& signedInUserId) {
    namespace T = BubbleMenuTexts;
    if (signedInUserId.isEmpty()) return {};
    const auto receipt = [&](const QList<Receipt>& list) {
        return isMine ? Message::receiptToOthers(list, signedInUserId)
                      : Message::receiptForUser(list, signedInUserId);
    };
    const auto delivery = receipt(message.deliveredTo);
    const auto readReceipt = receipt(message.readBy);
    const TextPair* missing = message.failed    ? &T::notSent
                              : message.pending ? &T::sending
                                                : &T::notYet;

    BubbleTimestampLine sentLine{&T::sent, message.createdAt, nullptr, QColor(0xFF7C6FF0)};
    BubbleTimestampLine deliveredLine{isMine ? &T::delivered : &T::deliveredToYou, std::nullopt,
                                      missing, QColor(0xFF6FB1F0)};
    BubbleTimestampLine readLine{isMine ? &T::read : &T::readByYou, std::nullopt, missing,
                                 QColor(0xFF5CCBB4)};
    if (delivery) deliveredLine.at = delivery->at;
    deliveredLine.pending = !delivery;
    if (readReceipt) readLine.at = readReceipt->at;
    readLine.pending = !readReceipt;
    if (isMine) {
        sentLine.receiptState = VantroReceiptState::sent;
        if (delivery)
            deliveredLine.receiptState = VantroReceiptState::delivered;
        else if (!message.pending && !message.failed)
            deliveredLine.receiptState = VantroReceiptState::sent;
        if (readReceipt) readLine.receiptState = VantroReceiptState::read;
    }
    return {sentLine, deliveredLine, readLine};
}
