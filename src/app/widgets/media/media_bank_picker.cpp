/*
 * Mirrors the shared media bank state into a strip of rows and hands the tapped item to a
 * callback. The constructor subscribes to the bank, and each change runs follow(), which replaces
 * the rows and then tells QML to read the phase again. The phase is not stored: it comes from the
 * provider's current state and the row count. retry() only starts a refresh and sets nothing here
 * itself.
 */
#include "widgets/media/media_bank_picker.h"

#include "core/base/async.h"
#include "core/media/media_bank_notifier.h"
#include "core/shell/localizations.h"
#include "l10n/text_pair.h"

namespace {
namespace MediaBankPickerTexts {
const TextPair title{"Media Bank", "Média bank"};
const TextPair empty{"No items in your media bank yet.", "Még nincs elem a média bankban."};
const TextPair retry{"Retry", "Újra"};
}  // namespace MediaBankPickerTexts
}  // namespace

QVariant MediaBankStripModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows().size()) return {};
    const MediaBankItem& item = rows()[index.row()];
    switch (role) {
        case IdRole:
            return item.id;
        case TypeRole:
            return item.type;
        case ThumbRole:
            // The thumbnail, else the file itself.
            return item.media.thumbUrl && !item.media.thumbUrl->isEmpty() ? *item.media.thumbUrl
                                                                          : item.media.url;
        default:
            return {};
    }
}

QHash<int, QByteArray> MediaBankStripModel::roleNames() const {
    return {{IdRole, "itemId"}, {TypeRole, "type"}, {ThumbRole, "thumb"}};
}

MediaBankPickerModel::MediaBankPickerModel(ProviderContainer& container,
                                           std::function<void(MediaBankItem)> onPick,
                                           QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_onPick(std::move(onPick))
    , m_items(new MediaBankStripModel(this)) {
    // The three texts are looked up on each read, so a language switch needs only this signal.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    container.read(mediaBankProvider)
        .listen(this, [this](const MediaBankAsyncState&, const MediaBankAsyncState&) { follow(); });
    // Fills the strip from the state the bank has now, without waiting for a change.
    follow();
}

void MediaBankPickerModel::follow() {
    const MediaBankAsyncState& state = m_container.read(mediaBankProvider).state();
    // Rows go in before the signal, because phase() counts them to tell Items from Empty. A state
    // without a value clears the strip.
    m_items->setItems(state.value ? state.value->items : QList<MediaBankItem>{});
    emit stateChanged();
}

MediaBankPickerModel::Phase MediaBankPickerModel::phase() const {
    const MediaBankAsyncState& state = m_container.read(mediaBankProvider).state();
    // Loading and failure are tested before the rows, so three rows already in the strip still
    // give Loading while isLoading() is true.
    if (state.isLoading()) return Phase::Loading;
    if (state.hasError()) return Phase::Failed;
    return m_items->rowCount() > 0 ? Phase::Items : Phase::Empty;
}

QString MediaBankPickerModel::title() const {
    return m_container.read(appLocalizationsProvider).text(MediaBankPickerTexts::title);
}

QString MediaBankPickerModel::emptyText() const {
    return m_container.read(appLocalizationsProvider).text(MediaBankPickerTexts::empty);
}

QString MediaBankPickerModel::retryText() const {
    return m_container.read(appLocalizationsProvider).text(MediaBankPickerTexts::retry);
}

// Ids are compared in row order and the first match wins; an id no longer in the strip does
// nothing.
void MediaBankPickerModel::pick(const QString& id) {
    for (const MediaBankItem& item : m_items->rows()) {
        if (item.id != id) continue;
        // The callback may close the panel, and this model with it.
        const MediaBankItem picked = item;
        if (m_onPick) m_onPick(picked);
        return;
    }
}

void MediaBankPickerModel::retry() {
    fireAndForget(m_container.read(mediaBankProvider).refresh(),
                  QStringLiteral("media bank retry"));
}
