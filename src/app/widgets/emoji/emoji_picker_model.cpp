/*
 * Builds the emoji panel's rows from three watched sources: the packs, the history and the
 * language. A change in one of them, or a grid width that alters the column count, ends in
 * rebuild(), which makes the whole row list anew and emits contentChanged. A pick travels outwards
 * through a signal and a callback and leaves the rows here alone.
 */
#include "widgets/emoji/emoji_picker_model.h"

#include "core/emoji/emoji_all_packs.h"
#include "core/emoji/emoji_history.h"
#include "core/shell/localizations.h"
#include "widgets/emoji/emoji_picker_texts.h"

#include <QHash>

const QList<EmojiPickerSection>& emojiPickerSections() {
    // The titles are kept as pointers and turned into text in rebuild(), so a language switch
    // needs no new table. A pack whose id is not listed here gets no section, though its emoji can
    // still show among the recent ones.
    static const QList<EmojiPickerSection> sections{
        {"yellow_heads", &EmojiPickerTexts::yellowHeads},
        {"smileys_extra", &EmojiPickerTexts::heartsAndHands},
        {"animals_nature", &EmojiPickerTexts::animalsAndNature},
        {"food_drink", &EmojiPickerTexts::foodAndDrink},
        {"celebrations", &EmojiPickerTexts::celebrations},
        {"flags", &EmojiPickerTexts::flags},
    };
    return sections;
}

QList<EmojiEntry> resolveRecentEmoji(const QList<AnimatedEmojiRef>& history,
                                     const QList<EmojiPack>& packs) {
    // The hash points into `packs`, so it must not outlive this call; the entries are copied out.
    // If two packs share an id, the later one replaces the earlier.
    QHash<QString, const EmojiPack*> byId;
    for (const EmojiPack& p : packs) byId.insert(p.packId, &p);
    QList<EmojiEntry> out;
    for (const AnimatedEmojiRef& ref : history) {
        const EmojiPack* pack = byId.value(ref.packId);
        if (!pack) continue;
        if (const EmojiEntry* entry = pack->byId(ref.id)) out.append(*entry);
    }
    return out;
}

EmojiPickerModel::EmojiPickerModel(ProviderContainer& container, PickAction onPick, QObject* parent)
    : QObject(parent)
    , m_packs(container.read(emojiAllPacksProvider))
    , m_history(container.read(emojiHistoryProvider))
    , m_l10n(container.read(appLocalizationsProvider))
    , m_onPick(std::move(onPick)) {
    m_packs.listen(this, [this](const auto&, const auto&) { rebuild(); });
    m_history.listen(this, [this](const auto&, const auto&) { rebuild(); });
    m_l10n.onSwitch(this, [this] { rebuild(); });
    // Fills the rows from what the sources hold now, without waiting for their first change.
    rebuild();
}

QString EmojiPickerModel::errorText() const {
    return m_l10n.text(EmojiPickerTexts::couldNotLoadPack);
}

void EmojiPickerModel::setGridWidth(double width) {
    // qFuzzyCompare compares relative to the values and is of no use against 0, which is the
    // starting width; adding 1 to both sides avoids that.
    if (qFuzzyCompare(width + 1, m_gridWidth + 1)) return;
    // columns() reads m_gridWidth, so the old count has to be taken before the assignment.
    const int before = columns();
    m_gridWidth = width;
    if (columns() != before) rebuild();
}

void EmojiPickerModel::pick(const QString& packId, const QString& id, const QString& label) {
    // An empty label is passed on as no label, not as an empty string.
    AnimatedEmojiRef ref{packId, id, label.isEmpty() ? std::nullopt : std::optional(label)};
    emit picked(packId, id);
    if (m_onPick) m_onPick(ref);
}

namespace {
QVariantList cellsOf(const QList<EmojiEntry>& entries) {
    QVariantList cells;
    cells.reserve(entries.size());
    for (const EmojiEntry& e : entries)
        cells.append(QVariantMap{{"packId", e.packId},
                                 {"id", e.id},
                                 {"label", e.label},
                                 {"animation", e.assetPath()},
                                 {"still", e.stillAssetPath()}});
    return cells;
}
}  // namespace

void EmojiPickerModel::rebuild() {
    const EmojiAllPacksState& packs = m_packs.state();
    if (m_history.state().hasValue()) m_lastHistory = *m_history.state().value;
    // The value is tested before the error, so a state that holds both still counts as Loaded and
    // keeps its rows.
    const Status status = packs.hasValue()   ? Status::Loaded
                          : packs.hasError() ? Status::Failed
                                             : Status::Loading;
    QList<PickerRowsModel::Row> rows;
    if (packs.hasValue()) {
        const int n = columns();
        const QList<EmojiEntry> recent = resolveRecentEmoji(m_lastHistory, *packs.value);
        if (!recent.isEmpty()) {
            rows.append({PickerRowsModel::Kind::Heading,
                         m_l10n.text(EmojiPickerTexts::recentlyUsedEmojis),
                         {}});
            PickerRowsModel::appendGrid(rows, cellsOf(recent), n);
        }
        for (const EmojiPickerSection& section : emojiPickerSections()) {
            const QString folder = QString::fromLatin1(section.packFolder);
            for (const EmojiPack& pack : *packs.value) {
                // The table sets the order, not the pack list. The first pack with this id that
                // has emoji fills the section; if there is none, the heading is left out too.
                if (pack.packId != folder || pack.emojis.isEmpty()) continue;
                rows.append({PickerRowsModel::Kind::Heading, m_l10n.text(*section.title), {}});
                PickerRowsModel::appendGrid(rows, cellsOf(pack.emojis), n);
                break;
            }
        }
    }
    // The status is stored before the rows are reset, so a handler run by the row model's signals
    // already reads the new one.
    m_status = status;
    m_rows.setRows(std::move(rows));
    emit contentChanged();
}
