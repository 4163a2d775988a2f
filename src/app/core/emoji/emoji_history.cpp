/*
 * Keeps the recent picks in two places: the whole list is read from the preference when the
 * notifier is built, and each pick replaces both the published state and the stored JSON array.
 */
#include "core/emoji/emoji_history.h"

#include "core/base/prefs.h"

#include <QDebug>

EmojiHistoryNotifier::EmojiHistoryNotifier() {
    setState(EmojiHistoryState::data(load()));
}

QList<AnimatedEmojiRef> EmojiHistoryNotifier::load() {
    const auto stored = Prefs::instance().string(QString::fromLatin1(kPrefKey));
    if (!stored) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray()) return {};
    QList<AnimatedEmojiRef> out;
    try {
        for (const QJsonValue& v : doc.array()) {
            // One entry that is not an object discards the whole history, not just itself, and the
            // next pick then overwrites what was stored.
            if (!v.isObject()) return {};
            out.append(AnimatedEmojiRef::fromJson(v.toObject()));
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

void EmojiHistoryNotifier::record(const AnimatedEmojiRef& ref) {
    QList<AnimatedEmojiRef> list = state().hasValue() ? *state().value : load();
    list.removeIf(
        [&](const AnimatedEmojiRef& r) { return r.packId == ref.packId && r.id == ref.id; });
    list.prepend(ref);
    // A repeat pick in a full list goes from 20 to 19 and back to 20, while a new emoji makes 21
    // and drops the oldest.
    if (list.size() > kMaxItems) list.resize(kMaxItems);
    setState(EmojiHistoryState::data(list));
    QJsonArray arr;
    for (const AnimatedEmojiRef& r : list) arr.append(r.toJson());
    Prefs::instance().setString(
        QString::fromLatin1(kPrefKey),
        QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact)));
    if (!Prefs::instance().sync()) qWarning() << "EmojiHistory save failed";
}

const Provider<EmojiHistoryNotifier> emojiHistoryProvider{
    [](ProviderContainer&) { return std::make_unique<EmojiHistoryNotifier>(); }};
