#pragma once
// Recently sent stickers (preference "sticker_history", at most 48, one per
// pack and file) and the order in which the sticker panel lists stickers.
//
// A record only changes the pending list and the store; the published list,
// which the open panel shows, changes at commitPending (when the panel
// closes), so the "Recently used" grid does not reorder under the pointer.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/previews.h"

#include <QList>

int compareNaturalStrings(const QString& a, const QString& b);
int compareStickers(const StickerRef& a, const StickerRef& b);
QList<StickerRef> sortStickers(const QList<StickerRef>& stickers);

using StickerHistoryState = AsyncValue<QList<StickerRef>>;

class StickerHistoryNotifier : public StateNotifier<StickerHistoryState> {
    Q_OBJECT
public:
    static constexpr const char* kPrefKey = "sticker_history";
    static constexpr int kMaxItems = 48;
    StickerHistoryNotifier();
    void record(const StickerRef& sticker);
    void commitPending();
    // Reads the stored list again (after the local data was wiped).
    void reload();
    const QList<StickerRef>& pending() const { return m_pending; }

private:
    static QList<StickerRef> load();
    QList<StickerRef> m_pending;
};

extern const Provider<StickerHistoryNotifier> stickerHistoryProvider;
