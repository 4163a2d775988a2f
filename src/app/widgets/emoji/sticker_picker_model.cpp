/*
 * Folds the packs, the sticker history, the offline state and the language into one display mode
 * and a list of rows. A change in one of them runs rebuild(), which also refreshes m_recent and
 * m_all. The cells given to QML carry a grid name and an index, and pick() and sendResized() look
 * the sticker up in those two lists again, so lists and rows have to be renewed together. Sending
 * goes out through a signal and a callback.
 */
#include "widgets/emoji/sticker_picker_model.h"

#include "core/chat/conversations_notifier.h"
#include "core/emoji/sticker_history.h"
#include "core/session/offline.h"
#include "core/shell/localizations.h"
#include "widgets/emoji/emoji_picker_texts.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

int stickerGridColumnCount(double windowWidth) {
    // A 492 px window leaves 460 px, exactly 5 columns; 491 px gives 4. From 584 px on the count
    // is 6.
    const int columns = int(std::floor((windowWidth - 32) / 92));
    return std::clamp(columns, 4, 6);
}

StickerPickerModel::StickerPickerModel(ProviderContainer& container, PickAction onPick,
                                       QObject* parent)
    : QObject(parent)
    , m_packs(container.read(stickerPacksProvider))
    , m_history(container.read(stickerHistoryProvider))
    , m_offline(container.read(isOfflineProvider))
    , m_l10n(container.read(appLocalizationsProvider))
    , m_onPick(std::move(onPick)) {
    m_packs.listen(this, [this](const auto&, const auto&) { rebuild(); });
    m_history.listen(this, [this](const auto&, const auto&) { rebuild(); });
    m_offline.listen(this, [this](const auto&, const auto&) { rebuild(); });
    m_l10n.onSwitch(this, [this] { rebuild(); });
    rebuild();
}

StickerPickerModel::~StickerPickerModel() {
    QPointer<StickerHistoryNotifier> history(&m_history);
    // The zero timer runs once control is back in the event loop, so the history's listeners are
    // not called in the middle of this destructor. The lambda holds the notifier and not this
    // model, which is gone by then; with the notifier as context, the call is dropped if that goes
    // first.
    QTimer::singleShot(0, &m_history, [history] {
        if (history) history->commitPending();
    });
}

QString StickerPickerModel::resizeTitle() const {
    return m_l10n.text(StickerPickerTexts::resizeSticker);
}
QString StickerPickerModel::cancelText() const {
    return m_l10n.text(StickerPickerTexts::cancel);
}
QString StickerPickerModel::sendText() const {
    return m_l10n.text(StickerPickerTexts::send);
}

void StickerPickerModel::setWindowWidth(double width) {
    if (qFuzzyCompare(width + 1, m_windowWidth + 1)) return;
    const int before = columns();
    m_windowWidth = width;
    if (columns() != before)
        rebuild();
    else
        emit contentChanged();
}

const StickerRef* StickerPickerModel::at(const QString& grid, int index) const {
    // A grid name other than "recent" means the full list. The pointer returned leads into that
    // list and holds only until the next rebuild().
    const QList<StickerRef>& list = grid == QLatin1String("recent") ? m_recent : m_all;
    if (index < 0 || index >= list.size()) return nullptr;
    return &list.at(index);
}

void StickerPickerModel::send(const StickerRef& sticker) {
    // The signal comes before the callback, and a sticker without a size is reported as 0.
    emit picked(sticker.packId, sticker.file, sticker.size.value_or(0));
    if (m_onPick) m_onPick(sticker);
}

void StickerPickerModel::pick(const QString& grid, int index) {
    // Recent stickers go at the standard size too, whatever size they were sent at.
    if (const StickerRef* sticker = at(grid, index)) send(sticker->copyWith(kStandardSize));
}

void StickerPickerModel::sendResized(const QString& grid, int index, double size) {
    // A size of 300 is sent as 240 and one of 50 as 80; an index outside the grid sends nothing.
    if (const StickerRef* sticker = at(grid, index))
        send(sticker->copyWith(std::clamp(size, kMinSize, kMaxSize)));
}

namespace {
QVariantList stickerCells(const QList<StickerRef>& stickers, const QString& grid) {
    QVariantList cells;
    cells.reserve(stickers.size());
    for (int i = 0; i < stickers.size(); ++i)
        cells.append(QVariantMap{{"grid", grid},
                                 {"index", i},
                                 {"url", stickers[i].url},
                                 {"label", stickers[i].label.value_or(QString())}});
    return cells;
}
}  // namespace

void StickerPickerModel::rebuild() {
    using Kind = PickerRowsModel::Kind;
    const StickerPacksState& packs = m_packs.state();
    const bool offline = m_offline.state();
    // A history without a value gives an empty recent list; no earlier list is kept in its place.
    m_recent = m_history.state().hasValue() ? *m_history.state().value : QList<StickerRef>{};
    m_all.clear();
    // Set when there are no packs to show, not when packs exist but hold no stickers. In that last
    // case the panel stays in Scroll mode with the "All stickers" heading and nothing under it.
    std::optional<QString> emptyAllMessage;
    if (packs.hasValue()) {
        for (const StickerPack& pack : *packs.value) m_all.append(pack.stickers);
        m_all = sortStickers(m_all);
        if (packs.value->isEmpty())
            emptyAllMessage = m_l10n.text(offline ? StickerPickerTexts::noneCached
                                                  : StickerPickerTexts::noPacksYet);
    } else if (packs.hasError()) {
        // An error is tested before the offline state and takes over the whole panel: no rows are
        // built, so recent stickers are not shown either.
        m_mode = Mode::Message;
        m_centerText = m_l10n.text(StickerPickerTexts::couldNotLoad);
    } else if (offline) {
        emptyAllMessage = m_l10n.text(StickerPickerTexts::noneCached);
    } else {
        m_mode = Mode::Loading;
        m_centerText.clear();
    }

    QList<PickerRowsModel::Row> rows;
    // The error and loading cases have set their mode above and skip this block, so they hand over
    // an empty row list.
    if (packs.hasValue() || (!packs.hasError() && offline)) {
        // The message fills the panel only when there are no recent stickers either. Offline with
        // no packs and two recent stickers, the rows are a heading, one row of two cells, the "All
        // stickers" heading and the message as a row.
        if (m_recent.isEmpty() && m_all.isEmpty() && emptyAllMessage) {
            m_mode = Mode::Message;
            m_centerText = *emptyAllMessage;
        } else {
            m_mode = Mode::Scroll;
            m_centerText.clear();
            const int n = columns();
            if (!m_recent.isEmpty()) {
                rows.append({Kind::Heading, m_l10n.text(StickerPickerTexts::recentlyUsed), {}});
                PickerRowsModel::appendGrid(rows, stickerCells(m_recent, "recent"), n);
            }
            rows.append({Kind::Heading, m_l10n.text(StickerPickerTexts::allStickers), {}});
            if (!m_all.isEmpty())
                PickerRowsModel::appendGrid(rows, stickerCells(m_all, "all"), n);
            else if (emptyAllMessage)
                rows.append({Kind::Message, *emptyAllMessage, {}});
        }
    }
    // Mode and centre text are already set here, so handlers of the row model's signals see them
    // in step with the new rows.
    m_rows.setRows(std::move(rows));
    emit contentChanged();
}
