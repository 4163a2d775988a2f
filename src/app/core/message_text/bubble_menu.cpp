/*
 * Turns one message into plain rows for its menu: actions, timestamp lines and media facts. The
 * three list builders work independently from the message's own fields and keep no state; the
 * format functions return nothing for unknown values, which is how a media line gets left out.
 * Labels are passed as pointers to the namespace-level text pairs, so a row stays valid after the
 * call that built it.
 */
#include "core/message_text/bubble_menu.h"

#include <algorithm>
#include <cmath>

namespace {

// Absent, empty and whitespace-only texts all count as blank.
bool menuTextBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

bool menuTypeOneOf(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t)) return true;
    return false;
}

}  // namespace

// The order of the appends is the order of the rows. An unencrypted text of the user's own,
// already sent, gets seven: reply, forward, select, copy, translate, edit and delete.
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
    // Both conditions are needed: a type outside this list gets no save row even when it carries
    // media.
    if (message.media && menuTypeOneOf(message.type, {"image", "video", "audio", "file"}))
        out.append({MessageAction::save, &T::save, QStringLiteral("download"), QColor(0xFFF6B964)});
    // Disappears once a transcript exists. The translate row below accepts a transcript as its
    // text, so an audio message can move from one row to the other.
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
    // Without this check an empty id could match a reaction whose userId is empty.
    if (userId.isEmpty()) return {};
    for (const Reaction& r : message.reactions)
        if (r.userId == userId) return r.emoji;
    return {};
}

QList<BubbleTimestampLine> bubbleMenuTimestamps(const Message& message, bool isMine,
                                                const QString& signedInUserId) {
    namespace T = BubbleMenuTexts;
    if (signedInUserId.isEmpty()) return {};
    // The side decides which receipt counts, so the code below can fill the same two lines for
    // sent and received messages.
    const auto receipt = [&](const QList<Receipt>& list) {
        return isMine ? Message::receiptToOthers(list, signedInUserId)
                      : Message::receiptForUser(list, signedInUserId);
    };
    const auto delivery = receipt(message.deliveredTo);
    const auto readReceipt = receipt(message.readBy);
    // Failed is tested first, so a message flagged both failed and pending reads "Not sent".
    const TextPair* missing = message.failed    ? &T::notSent
                              : message.pending ? &T::sending
                                                : &T::notYet;

    BubbleTimestampLine sentLine{&T::sent, message.createdAt, nullptr, QColor(0xFF7C6FF0)};
    // The missing text stays set even when a receipt later fills the time, so a reader has to go
    // by `at` or `pending` and not by whether `missing` is null.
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

std::optional<QString> formatMediaDimensions(std::optional<qint64> width,
                                             std::optional<qint64> height, bool withGrade) {
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    QString text = QStringLiteral("%1 \u00D7 %2").arg(*width).arg(*height);
    if (!withGrade) return text;
    // Grading by the shorter side makes orientation irrelevant: 1920 × 1080 and 1080 × 1920 are
    // both "Full HD", while 1920 × 1079 falls to "HD".
    const qint64 shorter = std::min(*width, *height);
    const char* grade = shorter >= 2160   ? "4K"
                        : shorter >= 1800 ? "3K"
                        : shorter >= 1440 ? "2K"
                        : shorter >= 1080 ? "Full HD"
                        : shorter >= 720  ? "HD"
                                          : "SD";
    return text + QStringLiteral(" \u00B7 ") + QLatin1String(grade);
}

std::optional<QString> formatMediaFileSize(std::optional<qint64> bytes) {
    if (!bytes || *bytes <= 0) return std::nullopt;
    // Units step by 1,024: 1,536 bytes give "1.5 KB" and 1,342,177,280 bytes give "1.25 GB". Only
    // gigabytes get two decimals.
    constexpr qint64 kKiB = 1024, kMiB = 1024 * kKiB, kGiB = 1024 * kMiB;
    const qint64 b = *bytes;
    if (b < kKiB) return QStringLiteral("%1 B").arg(b);
    if (b < kMiB) return QString::number(double(b) / double(kKiB), 'f', 1) + QStringLiteral(" KB");
    if (b >= kGiB) return QString::number(double(b) / double(kGiB), 'f', 2) + QStringLiteral(" GB");
    return QString::number(double(b) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
}

std::optional<QString> formatMediaDuration(std::optional<qint64> ms) {
    if (!ms || *ms <= 0) return std::nullopt;
    // Halves round away from zero: 1,500 ms is "0:02".
    const qint64 total = qint64(std::floor(double(*ms) / 1000.0 + 0.5));
    // Splitting after the rounding lets the carry reach the minutes: 59,500 ms becomes 60 seconds
    // and reads "1:00". 3,723,000 ms gives 1, 2 and 3, so "1:02:03". Anything under 500 ms reads
    // "0:00".
    const qint64 hours = total / 3600, minutes = (total / 60) % 60, seconds = total % 60;
    const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (hours == 0) return QStringLiteral("%1:%2").arg(minutes).arg(ss);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(ss);
}

QList<MediaInfoLine> buildMediaMetadataMenuLines(const QString& type, const MediaInfo& media) {
    const bool video = type == QLatin1String("video");
    if (!video && type != QLatin1String("image")) return {};
    QList<MediaInfoLine> out;
    // An empty value adds no row, so the calls below need no checks of their own.
    const auto add = [&out](const TextPair& label, const std::optional<QString>& value,
                            const char* icon, QRgb accent) {
        if (value)
            out.append({&label, *value, QString::fromLatin1(icon), QColor::fromRgba(accent)});
    };
    namespace T = MediaInfoTexts;
    // Only a video asks for the quality grade.
    add(T::dimensions, formatMediaDimensions(media.width, media.height, video), "aspect_ratio",
        0xFF7C6FF0);
    add(T::fileSize, formatMediaFileSize(media.size), "sd_card", 0xFFF6B964);
    if (video) add(T::duration, formatMediaDuration(media.durationMs), "timer", 0xFF6FB1F0);
    return out;
}
