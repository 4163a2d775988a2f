#pragma once
// The emoji the user picked most recently, newest first, kept in the
// preference "animated_emoji_history" (at most 20, one per pack and id).

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/previews.h"

#include <QList>

using EmojiHistoryState = AsyncValue<QList<AnimatedEmojiRef>>;

class EmojiHistoryNotifier : public StateNotifier<EmojiHistoryState> {
    Q_OBJECT
public:
    static constexpr const char* kPrefKey = "animated_emoji_history";
    static constexpr int kMaxItems = 20;
    EmojiHistoryNotifier();
    // Moves the emoji to the front, publishes at once, then saves the list.
    void record(const AnimatedEmojiRef& ref);
    // Reads the stored list again (after the local data was wiped).
    void reload() { setState(EmojiHistoryState::data(load())); }

private:
    static QList<AnimatedEmojiRef> load();
};

extern const Provider<EmojiHistoryNotifier> emojiHistoryProvider;
