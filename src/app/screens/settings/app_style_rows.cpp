/*
 * Describes the app style switches in three fixed tables and turns any one of them into a list
 * model. A table row holds texts, icon and functions that read, write, gate and list the notifiers
 * behind a setting. The model keeps a snapshot of each visible row and answers views from those
 * snapshots and the table. A toggle only writes the setting; the notifier's changed signal then
 * leads to refresh, which compares the table with the snapshots and announces the differences.
 * Snapshots must therefore stay in table order, and a row must list the notifiers it depends on.
 */
#include "screens/settings/app_style_rows.h"

#include "core/base/async.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/prefs/chat_prefs.h"
#include "core/prefs/window_prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/session_position.h"

#include <QJsonObject>

namespace {

namespace AppStyleHomeTexts {
const TextPair hideGroupChat{"Hide Start group chat card",
                             "Csoportos besz\u00E9lget\u00E9s k\u00E1rtya elrejt\u00E9se"};
const TextPair hideGroupChatSub{
    "Remove the card from Home; start a group from Settings instead",
    "Elt\u00E1vol\u00EDtja a k\u00E1rty\u00E1t a kezd\u0151lapr\u00F3l; a csoportot a "
    "Be\u00E1ll\u00EDt\u00E1sokb\u00F3l ind\u00EDthatod"};
// Has no subtitle text; its row passes null for both subtitles and the model leaves the subtitle
// empty.
const TextPair hideActivity{"Hide Activity card", "Aktivit\u00E1s k\u00E1rtya elrejt\u00E9se"};
}  // namespace AppStyleHomeTexts

namespace AppStyleChatTexts {
const TextPair bubbleAnimations{"Bubble animations", "Bubor\u00E9k anim\u00E1ci\u00F3k"};
// The On and Off texts are two subtitles for one row; snapshot picks between them by the switch's
// current value.
const TextPair bubbleAnimationsOn{"New messages slide in; deleted messages fade out",
                                  "Az \u00FAj \u00FCzenetek becs\u00FAsznak; a t\u00F6r\u00F6ltek "
                                  "elt\u0171nnek"};
const TextPair bubbleAnimationsOff{"Messages appear and disappear instantly",
                                   "Az \u00FCzenetek azonnal megjelennek \u00E9s elt\u0171nnek"};
const TextPair compactThumbnails{"Compact media thumbnails in chat",
                                 "Kompakt m\u00E9diab\u00E9lyegk\u00E9pek a cseveg\u00E9sben"};
const TextPair compactThumbnailsOn{
    "Photos and videos use a narrower width in chat",
    "A fot\u00F3k \u00E9s vide\u00F3k keskenyebbek a cseveg\u00E9sben"};
const TextPair compactThumbnailsOff{
    "Photos and videos use a wider width in chat",
    "A fot\u00F3k \u00E9s vide\u00F3k sz\u00E9lesebbek a cseveg\u00E9sben"};
const TextPair imdb{"IMDb preview cards", "IMDb el\u0151n\u00E9zet k\u00E1rty\u00E1k"};
const TextPair imdbOn{"Show movie cards when someone shares an IMDb link",
                      "Film k\u00E1rty\u00E1k megjelen\u00EDt\u00E9se IMDb link "
                      "megoszt\u00E1sakor"};
const TextPair imdbOff{"IMDb links appear as plain text only",
                       "Az IMDb linkek egyszer\u0171 sz\u00F6vegk\u00E9nt jelennek meg"};
const TextPair youtube{"YouTube preview cards", "YouTube el\u0151n\u00E9zet k\u00E1rty\u00E1k"};
const TextPair youtubeOn{"Show video cards when someone shares a YouTube link",
                         "Vide\u00F3 k\u00E1rty\u00E1k megjelen\u00EDt\u00E9se YouTube link "
                         "megoszt\u00E1sakor"};
const TextPair youtubeOff{"YouTube links appear as plain text only",
                          "A YouTube linkek egyszer\u0171 sz\u00F6vegk\u00E9nt jelennek meg"};
const TextPair linkPreviews{"Link preview cards", "Link el\u0151n\u00E9zet k\u00E1rty\u00E1k"};
const TextPair linkOn{"Show rich cards when someone shares a website link",
                      "Gazdag k\u00E1rty\u00E1k megjelen\u00EDt\u00E9se weboldal link "
                      "megoszt\u00E1sakor"};
const TextPair linkOff{"Website links appear as plain text only",
                       "A weboldal linkek egyszer\u0171 sz\u00F6vegk\u00E9nt jelennek meg"};
const TextPair instagram{"Instagram preview cards",
                         "Instagram el\u0151n\u00E9zet k\u00E1rty\u00E1k"};
const TextPair instagramOn{"Show cards when someone shares an Instagram post or reel",
                           "K\u00E1rty\u00E1k megjelen\u00EDt\u00E9se Instagram poszt vagy reel "
                           "megoszt\u00E1sakor"};
const TextPair instagramOff{"Instagram links appear as plain text only",
                            "Az Instagram linkek egyszer\u0171 sz\u00F6vegk\u00E9nt jelennek meg"};
const TextPair tiktok{"TikTok preview cards", "TikTok el\u0151n\u00E9zet k\u00E1rty\u00E1k"};
const TextPair tiktokOn{"Show cards when someone shares a TikTok video",
                        "K\u00E1rty\u00E1k megjelen\u00EDt\u00E9se TikTok vide\u00F3 "
                        "megoszt\u00E1sakor"};
const TextPair tiktokOff{"TikTok links appear as plain text only",
                         "A TikTok linkek egyszer\u0171 sz\u00F6vegk\u00E9nt jelennek meg"};
}  // namespace AppStyleChatTexts

namespace AppStyleBehaviourTexts {
const TextPair restoreTab{"Open last tab on start",
                          "Utols\u00F3 lap megnyit\u00E1sa ind\u00EDt\u00E1skor"};
// Serves both states of the switch, so it has to read correctly whether the switch is on or off.
const TextPair restoreTabSub{
    "Reopen the same chat or tab you had open when you last closed the app",
    "Az app ugyanarra a cseveg\u00E9sre vagy lapra ny\u00EDlik, ahol legut\u00F3bb "
    "bez\u00E1rtad"};
const TextPair videoMuted{"Start video playback muted", "Vide\u00F3k n\u00E9m\u00EDtva indulnak"};
const TextPair videoMutedSub{
    "Videos open without sound until you tap unmute",
    "A vide\u00F3k hang n\u00E9lk\u00FCl ny\u00EDlnak meg, am\u00EDg fel nem oldod a "
    "n\u00E9m\u00EDt\u00E1st"};
}  // namespace AppStyleBehaviourTexts

// The row's one notifier, for rows that depend on nothing else.
template <class Notifier, const Provider<Notifier>& provider>
QList<NotifierBase*> appStyleSource(ProviderContainer& c) {
    // The provider is a template argument, fixed at compile time, so a table can take the address
    // of a ready function for its row without capturing anything.
    return {&c.read(provider)};
}

// Both flags are needed: with serverEnabled true and hasAccess false the answer is still false.
bool appStyleTrackingOpen(ProviderContainer& c) {
    const KittenTrackingState& tracking = c.read(kittenTrackingProvider).state();
    return tracking.serverEnabled && tracking.hasAccess;
}

// The two social previews follow the general link preview switch.
bool appStyleLinkPreviewsOn(ProviderContainer& c) {
    // Serves the link row as its value and the Instagram and TikTok rows as their condition, so
    // the three read the same setting. The IMDb and YouTube rows do not depend on it.
    return c.read(linkPreviewsEnabledProvider).state();
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its functions take the container as an argument and capture none, which lets one
// table serve any container. Texts are held as pointers, and the language is chosen only when a
// snapshot is made.
const QList<AppStyleSwitchRow>& appStyleHomeRows() {
    static const QList<AppStyleSwitchRow> rows = {
        {"appStyleHideGroupChat", "HideGroupChat", "group_add", 0,
         &AppStyleHomeTexts::hideGroupChat, &AppStyleHomeTexts::hideGroupChatSub, nullptr,
         [](ProviderContainer& c) { return c.read(hideGroupChatCardOnHomeProvider).state(); },
         [](ProviderContainer& c, bool v) { c.read(hideGroupChatCardOnHomeProvider).setHidden(v); },
         nullptr, nullptr,
         &appStyleSource<HideGroupChatCardNotifier, hideGroupChatCardOnHomeProvider>},
        // A server-side setting: the switch moves once the server took it (a
        // refusal brings the server's value back with a full reload).
        {"appStyleHideActivity", "HideActivity", "visibility_off", 0,
         &AppStyleHomeTexts::hideActivity, nullptr, nullptr,
         [](ProviderContainer& c) {
             return c.read(kittenTrackingProvider).state().hideActivityCard;
         },
         [](ProviderContainer& c, bool v) {
             // Passes an object with just this one key, so the other tracking settings are not
             // part of the change. Nothing here waits for the result, and the row keeps showing
             // the notifier's state meanwhile.
             fireAndForget(c.read(kittenTrackingProvider)
                               .patchSettings(QJsonObject{{QStringLiteral("hideActivityCard"), v}}),
                           QStringLiteral("hide activity card"));
         },
         nullptr, &appStyleTrackingOpen,
         &appStyleSource<KittenTrackingNotifier, kittenTrackingProvider>},
    };
    return rows;
}

const QList<AppStyleSwitchRow>& appStyleChatRows() {
    using namespace AppStyleChatTexts;
    // The order here is the order on screen. The fourth value is the icon colour as 0xAARRGGBB,
    // where 0 asks for the default one that data() fills in.
    static const QList<AppStyleSwitchRow> rows = {
        {"appStyleBubbleAnimations", "BubbleAnim", "animation", 0, &bubbleAnimations,
         &bubbleAnimationsOn, &bubbleAnimationsOff,
         [](ProviderContainer& c) { return c.read(chatBubbleAnimationsEnabledProvider).state(); },
         [](ProviderContainer& c, bool v) {
             c.read(chatBubbleAnimationsEnabledProvider).setEnabled(v);
         },
         nullptr, nullptr,
         &appStyleSource<ChatBubbleAnimationsNotifier, chatBubbleAnimationsEnabledProvider>},
        {"appStyleCompactThumbnails", "MediaThumb", "photo_size_large", 0, &compactThumbnails,
         &compactThumbnailsOn, &compactThumbnailsOff,
         [](ProviderContainer& c) { return c.read(compactChatMediaThumbnailsProvider).state(); },
         [](ProviderContainer& c, bool v) {
             // The notifiers name their setters differently (setEnabled, setCompact, setHidden);
             // these small functions give the model one way to call them all.
             c.read(compactChatMediaThumbnailsProvider).setCompact(v);
         },
         nullptr, nullptr,
         &appStyleSource<CompactChatMediaThumbnailsNotifier, compactChatMediaThumbnailsProvider>},
        {"appStyleImdbPreviews", "IMDb", "movie", 0, &imdb, &imdbOn, &imdbOff,
         [](ProviderContainer& c) { return c.read(imdbPreviewsEnabledProvider).state(); },
         [](ProviderContainer& c, bool v) { c.read(imdbPreviewsEnabledProvider).setEnabled(v); },
         nullptr, nullptr, &appStyleSource<ImdbPreviewsNotifier, imdbPreviewsEnabledProvider>},
        {"appStyleYoutubePreviews", "YouTube", "play_arrow", 0xFFFF0033, &youtube, &youtubeOn,
         &youtubeOff,
         [](ProviderContainer& c) { return c.read(youtubePreviewsEnabledProvider).state(); },
         [](ProviderContainer& c, bool v) { c.read(youtubePreviewsEnabledProvider).setEnabled(v); },
         nullptr, nullptr,
         &appStyleSource<YoutubePreviewsNotifier, youtubePreviewsEnabledProvider>},
        {"appStyleLinkPreviews", "Link", "link", 0, &linkPreviews, &linkOn, &linkOff,
         &appStyleLinkPreviewsOn,
         [](ProviderContainer& c, bool v) { c.read(linkPreviewsEnabledProvider).setEnabled(v); },
         nullptr, nullptr, &appStyleSource<LinkPreviewsNotifier, linkPreviewsEnabledProvider>},
        {"appStyleInstagramPreviews", "Instagram", "photo_camera", 0xFFE1306C, &instagram,
         &instagramOn, &instagramOff,
         [](ProviderContainer& c) { return c.read(instagramPreviewsEnabledProvider).state(); },
         [](ProviderContainer& c, bool v) {
             // Writes this row's own setting only; the link preview switch is a separate condition
             // and is not touched.
             c.read(instagramPreviewsEnabledProvider).setEnabled(v);
         },
         &appStyleLinkPreviewsOn, nullptr,
         [](ProviderContainer& c) -> QList<NotifierBase*> {
             // The row depends on two settings, so both notifiers are listed. In this table the
             // link row already brings in the second one, but naming it here keeps the row correct
             // without relying on its neighbour.
             return {&c.read(instagramPreviewsEnabledProvider),
                     &c.read(linkPreviewsEnabledProvider)};
         }},
        {"appStyleTiktokPreviews", "TikTok", "music_note", 0xFF010101, &tiktok, &tiktokOn,
         &tiktokOff,
         [](ProviderContainer& c) { return c.read(tiktokPreviewsEnabledProvider).state(); },
         [](ProviderContainer& c, bool v) { c.read(tiktokPreviewsEnabledProvider).setEnabled(v); },
         &appStyleLinkPreviewsOn, nullptr,
         [](ProviderContainer& c) -> QList<NotifierBase*> {
             return {&c.read(tiktokPreviewsEnabledProvider), &c.read(linkPreviewsEnabledProvider)};
         }},
    };
    return rows;
}

const QList<AppStyleSwitchRow>& appStyleBehaviourRows() {
    using namespace AppStyleBehaviourTexts;
    // Neither row has an off subtitle, so the one given is shown in both states.
    static const QList<AppStyleSwitchRow> rows = {
        {"appStyleRestoreTab", "RestoreTab", "restore", 0, &restoreTab, &restoreTabSub, nullptr,
         [](ProviderContainer& c) { return c.read(openLastTabOnStartProvider).state(); },
         [](ProviderContainer& c, bool v) { c.read(openLastTabOnStartProvider).setEnabled(v); },
         nullptr, nullptr, &appStyleSource<OpenLastTabOnStartNotifier, openLastTabOnStartProvider>},
        {"appStyleVideoMuted", "Video", "videocam", 0, &videoMuted, &videoMutedSub, nullptr,
         [](ProviderContainer& c) { return c.read(videoStartMutedProvider).state(); },
         [](ProviderContainer& c, bool v) { c.read(videoStartMutedProvider).setStartMuted(v); },
         nullptr, nullptr, &appStyleSource<VideoStartMutedNotifier, videoStartMutedProvider>},
    };
    return rows;
}

// Subscribes to the notifiers first and then fills the rows. The sources are asked once, here, so
// a row's list of notifiers must not vary later.
AppStyleSwitchRowsModel::AppStyleSwitchRowsModel(ProviderContainer& container,
                                                 const QList<AppStyleSwitchRow>& table,
                                                 QObject* parent)
    : QAbstractListModel(parent), m_container(container), m_table(table) {
    // The snapshots hold finished, translated strings, so a language change has to rebuild them
    // like a change of any setting.
    QList<NotifierBase*> watched{&container.read(appLocalizationsProvider)};
    // Walks the whole table, hidden rows included, since a hidden row can only appear if its
    // notifiers are watched. The contains check drops repeats: the chat table lists nine sources,
    // the link notifier three times, which leaves seven plus the localizations. Without it one
    // link change would run refresh three times.
    for (const AppStyleSwitchRow& row : m_table)
        for (NotifierBase* source : row.sources(container))
            if (!watched.contains(source)) watched.append(source);
    // With this model as the receiver, Qt drops the connections when the model is destroyed.
    for (NotifierBase* source : watched)
        connect(source, &NotifierBase::changed, this, &AppStyleSwitchRowsModel::refresh);
    // No insert signals are needed, as no view can be attached during construction. Going up by
    // index sets the ascending tableIndex order that refresh relies on.
    for (int i = 0; i < m_table.size(); ++i)
        if (!m_table[i].shown || m_table[i].shown(container)) m_rows.append(snapshot(i));
}

// Reads the live state of one table row into a value that can be stored and compared. It does not
// test the shown condition; the callers do that first.
AppStyleSwitchRowsModel::Shown AppStyleSwitchRowsModel::snapshot(int tableIndex) const {
    const AppStyleSwitchRow& row = m_table[tableIndex];
    const auto& l10n = m_container.read(appLocalizationsProvider);
    Shown shown;
    shown.tableIndex = tableIndex;
    shown.checked = row.value(m_container);
    // A missing condition means the switch can be changed at any time.
    shown.interactive = !row.changeable || row.changeable(m_container);
    shown.title = l10n.text(*row.title);
    // The condition groups as (checked or no off text). A checked row gets the on text, an
    // unchecked one the off text, and an unchecked row without an off text falls back to the on
    // text. The result is null when the row has neither.
    const TextPair* subtitle = shown.checked || !row.subtitleOff ? row.subtitleOn : row.subtitleOff;
    if (subtitle) shown.subtitle = l10n.text(*subtitle);
    return shown;
}

// Rows before position are already settled. Take the home table with only row 0 visible: it
// matches and position becomes 1; if tracking has opened, row 1 is wanted but absent and goes in
// at 1. When tracking closes, row 1 is removed at 1 and row 0 is left alone.
void AppStyleSwitchRowsModel::refresh() {
    // The table's order is the rows' order: walk both, inserting the rows
    // that came and removing those that went, then announce the changed ones.
    int position = 0;
    for (int i = 0; i < m_table.size(); ++i) {
        const bool wanted = !m_table[i].shown || m_table[i].shown(m_container);
        // The bounds test must come first, since position equals the size once the remaining rows
        // are all absent. Comparing for equality is enough because both sequences ascend.
        const bool present = position < m_rows.size() && m_rows[position].tableIndex == i;
        if (wanted && !present) {
            // Qt requires the begin call before the data changes and the end call after it. The
            // empty parent stands for the root of a flat list.
            beginInsertRows({}, position, position);
            m_rows.insert(position, snapshot(i));
            endInsertRows();
        } else if (!wanted && present) {
            beginRemoveRows({}, position, position);
            m_rows.removeAt(position);
            endRemoveRows();
            // The following row has slid into this position, so stepping on would skip it.
            continue;
        }
        if (!wanted) continue;
        // A row inserted just above is compared too; its fresh snapshot normally matches, so it is
        // not announced a second time.
        Shown next = snapshot(i);
        if (!(next == m_rows[position])) {
            m_rows[position] = std::move(next);
            // No roles are named, which tells views that any role of the row may have changed.
            emit dataChanged(index(position), index(position));
        }
        ++position;
    }
}

int AppStyleSwitchRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent has to report zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppStyleSwitchRowsModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out of range and foreign indexes, so the row lookup below stays within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Shown& shown = m_rows[index.row()];
    const AppStyleSwitchRow& row = m_table[shown.tableIndex];
    switch (role) {
        // Fixed fields come from the table, changeable ones from the snapshot. Asking the
        // notifiers here instead could show a view values that were not yet announced.
        case RowIdRole:
            return QString::fromLatin1(row.id);
        case PastelKeyRole:
            return QString::fromLatin1(row.pastelKey);
        case IconRole:
            return QString::fromLatin1(row.icon);
        case IconColorRole:
            // Zero marks a row without a colour of its own. fromRgba keeps the alpha byte, so
            // 0xFFE1306C is opaque with red E1, green 30 and blue 6C.
            return QColor::fromRgba(row.iconColor ? row.iconColor : 0xFF5B4B9E);
        case TitleRole:
            return shown.title;
        case SubtitleRole:
            return shown.subtitle;
        case CheckedRole:
            return shown.checked;
        case InteractiveRole:
            return shown.interactive;
        default:
            return {};
    }
}

QHash<int, QByteArray> AppStyleSwitchRowsModel::roleNames() const {
    // Delegates find the values by these names, so a renamed one has to be changed in QML too. A
    // new role needs an entry both here and in data().
    return {{RowIdRole, "rowId"},     {PastelKeyRole, "pastelKey"},
            {IconRole, "icon"},       {IconColorRole, "iconColor"},
            {TitleRole, "title"},     {SubtitleRole, "subtitle"},
            {CheckedRole, "checked"}, {InteractiveRole, "interactive"}};
}

// The row number counts visible rows, not table entries, so it goes through tableIndex; the two
// differ as soon as an earlier entry is hidden.
void AppStyleSwitchRowsModel::toggle(int row, bool value) {
    if (row < 0 || row >= m_rows.size()) return;
    const AppStyleSwitchRow& entry = m_table[m_rows[row].tableIndex];
    // Asks the live condition rather than the snapshot, so a call on a locked switch changes
    // nothing even if the view let it through.
    if (entry.changeable && !entry.changeable(m_container)) return;
    // The stored snapshot is left as it is; it moves only when the notifier reports a change and
    // refresh runs.
    entry.set(m_container, value);
}

// Gives the ids in screen order and leaves out hidden rows, since it walks the snapshots and not
// the table.
QStringList AppStyleSwitchRowsModel::shownIds() const {
    QStringList ids;
    for (const Shown& shown : m_rows) ids.append(QString::fromLatin1(m_table[shown.tableIndex].id));
    return ids;
}
