/*
 * Backs a settings page written in QML. The getters read the container's notifiers on each call
 * instead of keeping copies, so a setter hands its change to a notifier and the page redraws when
 * that notifier reports `changed`. Most switches go through `patch` to the tracking notifier; the
 * two chat switches and the weekly summary choice have notifiers of their own. The one piece of
 * state held here is the flag for a running zone update. Asynchronous work is started and not
 * waited for, so no setter returns a result to the page.
 */
#include "screens/location/settings_kitten_screen.h"

#include "core/base/async.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/prefs/nivora_settings_prefs.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"

#include <QJsonObject>

namespace {

// Built during static initialisation, before any page can be asked for. The factory makes the
// model without a parent, so nothing here deletes it: its lifetime is in the hands of the code
// that calls the factory.
const PageRegistration settingsKittenPage{
    {QStringLiteral("SettingsKittenScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/SettingsKittenScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsKittenScreenModel(c);
     }}};

// `key` points at a string literal and is read as Latin-1, so keep keys plain ASCII. The type
// serves two tables: in kRows the key names a text for the page, in kSnoozeChoices it is the value
// handed back to `snooze`.
struct Row {
    const char* key;
    TextPair text;
};
// Titles, subtitles and section captions by their keys in `texts`.
const Row kRows[] = {
    {"title", {"Kitten Tracking & Health", "Macskakövetés és egészség"}},
    {"healthSection", {"Kitten Health", "Macska egészség"}},
    {"healthRecords", {"Health records", "Egészségügyi adatok"}},
    {"healthRecordsSub", {"Kittens Health", "Macskák egészsége"}},
    {"homeCard", {"Kitten Health card on Home", "Macska egészség kártya a kezdőlapon"}},
    {"homeCardSub",
     {"Show kittens health card on Home screen",
      "Macskák egészségügyi kártyájának megjelenítése a kezdőlapon"}},
    {"dangerPanel", {"Danger zone panel in chats", "Veszélyzóna panel a csevegésekben"}},
    {"dangerPanelSub",
     {"Slide a panel down in chats when a kitten leaves a safe zone; adds a paw button to peek "
      "zones",
      "Panel csúszik le a csevegésekben, ha egy macska elhagy egy biztonságos zónát; mancs gombot "
      "ad a zónák megnézéséhez"}},
    {"inChatAlert", {"In-chat alert banner (Windows)", "Értesítés a csevegésben (Windows)"}},
    {"inChatAlertSub",
     {"Slide a kitten geofence alert down at the top of chat for a few seconds — tap to dismiss",
      "Macska-geofence riasztás csúszik le a csevegés tetején néhány másodpercre — koppintásra "
      "eltűnik"}},
    {"trackingSection", {"Kitten tracking", "Macskakövetés"}},
    {"trackingPage", {"Open up kitten's tracking page", "Macskák követő oldal megnyitása"}},
    {"trackingPageSub", {"Live map, history, geofences", "Élő térkép, előzmények, geokerítések"}},
    {"tracking", {"Enable tracking", "Követés bekapcsolása"}},
    {"labelZones", {"Yard label zones", "Udvar címke zónák"}},
    {"labelZonesSub",
     {"Map of yellow yard labels with names — founders can draw, rename, and delete zones",
      "Sárga udvar címkék térképe nevekkel — alapítók rajzolhatnak, átnevezhetnek és törölhetnek "
      "zónákat"}},
    {"houseZone", {"House zone", "Ház zóna"}},
    {"houseZoneSub",
     {"Outline the house on the map. Kittens inside show as House and trigger geofence alerts "
      "like Tractive zones.",
      "Rajzold körbe a házat a térképen. A bent lévő macskák „Ház” jelennek meg, "
      "geokerítés-riasztásokkal együtt, mint a Tractive zónáknál."}},
    {"viewers", {"User access to tracking", "Követéshez való hozzáférés"}},
    {"updateZones", {"Update geofences", "Geokerítések frissítése"}},
    {"updateZonesSub",
     {"Fetch latest safe and danger zones from Tractive",
      "Friss biztonsági és tiltott zónák a Tractive-ból"}},
    {"zoneAlerts", {"Geofence alerts", "Geokerítés riasztások"}},
    {"liveOnly", {"Alerts only during live", "Riasztás csak élő követéskor"}},
    {"rawGps", {"Raw GPS on map", "Nyers GPS a térképen"}},
    {"rawGpsSub",
     {"Show the last collar fix on the map (like Tractive). Alerts and walk distance still use "
      "smoothed data.",
      "Az utolsó nyakörv-pozíció a térképen (mint a Tractive). Riasztások és séta továbbra is "
      "simított adatot használnak."}},
    {"snap", {"Indoor pin snap", "Beltéri pin igazítás"}},
    {"snapSub",
     {"When smoothed mode is on — how stale indoor fixes move to Tractive home on the map",
      "Simított módban — mikor kerül a pin a Tractive otthon pontra a térképen"}},
    {"snooze", {"Snooze alerts", "Riasztások szundikálása"}},
    {"founderSection", {"Founder", "Alapító"}},
    {"summary",
     {"DeepSeek Pro for weekly health reports", "DeepSeek Pro a heti egészségügyi jelentésekhez"}},
};
// `summarySubtitle` picks between this text and the next by the value of `summaryPro`.
const TextPair kSummaryOn{"On — Pro (recommended). Higher quality weekly summaries.",
                          "Be — Pro (ajánlott). Jobb minőségű heti összefoglalók."};
const TextPair kSummaryOff{"Off — Flash (faster, cheaper).", "Ki — Flash (gyorsabb, olcsóbb)."};
const TextPair kNotSnoozed{"Not snoozed", "Nincs szundikálva"};
// The trailing space matters, as the time is appended directly. kZonesUpdated starts with a space
// for the same reason: a count of 4 gives "4 zones updated".
const TextPair kSnoozedUntil{"Until ", "Eddig: "};
const TextPair kZonesUpdated{" zones updated", " zóna frissítve"};
const TextPair kZonesFailed{"Could not update geofences", "Nem sikerült frissíteni a zónákat"};
// The position in this list is the number the page works with, so it must keep the same order and
// length as kSnapModes. Index 2 is the "very stale" text here and `staleOnly` there.
const TextPair kSnapChoices[] = {
    {"Default (5 min)", "Alapértelmezett (5 perc)"},
    {"Don't snap to home", "Ne igazítson otthonra"},
    {"Only when very stale (30+ min)", "Csak nagyon régi jelnél (30+ perc)"}};
// `snapMode` and `setSnapMode` have the length 3 written into them; adding a mode means changing
// both of them, this array and kSnapChoices together.
const KittenMapHomeSnapMode kSnapModes[] = {KittenMapHomeSnapMode::defaultSnap,
                                            KittenMapHomeSnapMode::off,
                                            KittenMapHomeSnapMode::staleOnly};
// The keys come back through `snooze`, which takes a positive whole number as minutes and knows
// one word, "today". A new entry with any other key would be shown but do nothing when picked.
const Row kSnoozeChoices[] = {{"5", {"5 minutes", "5 perc"}},
                              {"10", {"10 minutes", "10 perc"}},
                              {"30", {"30 minutes", "30 perc"}},
                              {"60", {"1 hour", "1 óra"}},
                              {"today", {"Until end of today", "A mai nap végéig"}}};

}  // namespace

// A missing time and an invalid one are treated alike. The time is turned into local time before
// it is formatted, so the stored value may be in UTC or another zone.
QString kittenSnoozeSubtitle(const AppLocalizations& l10n, const std::optional<QDateTime>& until) {
    if (!until || !until->isValid()) return l10n.text(kNotSnoozed);
    return l10n.text(kSnoozedUntil) +
           until->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Wires up the notifications the getters depend on. `this` is the receiver throughout, which ties
// the connections to the model's life.
SettingsKittenScreenModel::SettingsKittenScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Both signals are needed after a language switch. The text map and the choice lists notify
    // through `textsChanged`, but `snoozeSubtitle` and `summarySubtitle` are translated too and
    // notify through `changed`.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit changed();
    });
    // Any change in one of these six makes QML read all properties bound to `changed` again. A
    // getter that reads from a further notifier needs that notifier added here, or the page keeps
    // showing the old value. The list type is spelled out because the addresses have different
    // types and could not be deduced to a common base.
    for (NotifierBase* source : std::initializer_list<NotifierBase*>{
             &container.read(kittenTrackingProvider), &container.read(sessionProvider),
             &container.read(kelvixShowHealthProvider), &container.read(kittenDangerPanelProvider),
             &container.read(kittenInChatAlertEnabledProvider),
             &container.read(nivoraSettingsProvider)})
        connect(source, &NotifierBase::changed, this, &SettingsKittenScreenModel::changed);
}

// Builds the whole map anew on each read. QML looks texts up by key, so renaming a key in kRows
// without changing the page leaves an undefined text there, with no error at compile time. With a
// duplicate key the later row would win.
QVariantMap SettingsKittenScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QVariantMap out;
    for (const Row& row : kRows) out.insert(QString::fromLatin1(row.key), l10n.text(row.text));
    return out;
}

bool SettingsKittenScreenModel::hasAccess() const {
    const auto& s = m_container.read(kittenTrackingProvider).state();
    return s.serverEnabled && s.hasAccess;
}

// Without a signed-in user this is false, and then `setSummaryPro` and `shown` do nothing.
bool SettingsKittenScreenModel::isFounder() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me && me->isFounder;
}

bool SettingsKittenScreenModel::healthRecords() const {
    return m_container.read(kelvixShowHealthProvider).state();
}

bool SettingsKittenScreenModel::homeCard() const {
    return m_container.read(kittenTrackingProvider).state().homeCardEnabled;
}
bool SettingsKittenScreenModel::dangerPanel() const {
    return m_container.read(kittenDangerPanelProvider).state();
}
bool SettingsKittenScreenModel::inChatAlert() const {
    return m_container.read(kittenInChatAlertEnabledProvider).state();
}
// Not the same flag as the one in `hasAccess`: that reads `serverEnabled`, this reads
// `trackingEnabled`, which is what `setTracking` patches.
bool SettingsKittenScreenModel::tracking() const {
    return m_container.read(kittenTrackingProvider).state().trackingEnabled;
}
bool SettingsKittenScreenModel::zoneAlerts() const {
    return m_container.read(kittenTrackingProvider).state().geofenceAlertsEnabled;
}
bool SettingsKittenScreenModel::alertsLiveOnly() const {
    return m_container.read(kittenTrackingProvider).state().geofenceAlertsLiveOnly;
}
bool SettingsKittenScreenModel::rawGps() const {
    return m_container.read(kittenTrackingProvider).state().mapUseRawGps;
}

// Turns the stored mode into its position in kSnapModes, the reverse of the lookup in
// `setSnapMode`. With `off` stored, the loop returns 1.
int SettingsKittenScreenModel::snapMode() const {
    const auto mode = m_container.read(kittenTrackingProvider).state().mapHomeSnapMode;
    for (int i = 0; i < 3; ++i)
        if (kSnapModes[i] == mode) return i;
    // A mode that is not in the table shows as the first entry, so the page always gets a valid
    // index.
    return 0;
}

QStringList SettingsKittenScreenModel::snapChoices() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QStringList out;
    for (const TextPair& t : kSnapChoices) out.append(l10n.text(t));
    return out;
}

QString SettingsKittenScreenModel::snoozeSubtitle() const {
    return kittenSnoozeSubtitle(m_container.read(appLocalizationsProvider).texts(),
                                m_container.read(kittenTrackingProvider).state().alertSnoozeUntil);
}

// The value stays a string, even for minutes, because the page passes it to `snooze` unchanged and
// "today" has no number.
QVariantList SettingsKittenScreenModel::snoozeChoices() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QVariantList out;
    for (const Row& choice : kSnoozeChoices)
        out.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(choice.key)},
                               {QStringLiteral("label"), l10n.text(choice.text)}});
    return out;
}

// Sends a single setting as a JSON object with one entry, such as {"trackingEnabled": true}, so
// the other settings are not part of the request. It returns before the work is done and writes
// nothing here; the switch follows the tracking notifier's state. The key is plain text that the
// compiler cannot check.
void SettingsKittenScreenModel::patch(const char* key, const QJsonValue& value) {
    fireAndForget(m_container.read(kittenTrackingProvider)
                      .patchSettings(QJsonObject{{QString::fromLatin1(key), value}}),
                  QStringLiteral("kitten settings change"));
}

// The key has the same name as the state field that `homeCard` reads. The other setters that use
// `patch` keep to this pairing as well.
void SettingsKittenScreenModel::setHomeCard(bool on) {
    patch("homeCardEnabled", on);
}
void SettingsKittenScreenModel::setTracking(bool on) {
    patch("trackingEnabled", on);
}
void SettingsKittenScreenModel::setZoneAlerts(bool on) {
    patch("geofenceAlertsEnabled", on);
}
void SettingsKittenScreenModel::setAlertsLiveOnly(bool on) {
    patch("geofenceAlertsLiveOnly", on);
}
void SettingsKittenScreenModel::setRawGps(bool on) {
    patch("mapUseRawGps", on);
}

// This setter and the next bypass `patch`: their values live in separate notifiers, the same ones
// that `dangerPanel` and `inChatAlert` read.
void SettingsKittenScreenModel::setDangerPanel(bool on) {
    m_container.read(kittenDangerPanelProvider).setEnabled(on);
}
void SettingsKittenScreenModel::setInChatAlert(bool on) {
    m_container.read(kittenInChatAlertEnabledProvider).setEnabled(on);
}

// The range test comes first because the index is used on kSnapModes. Picking the entry already
// shown sends nothing. Index 2, for example, sends the wire form of `staleOnly`.
void SettingsKittenScreenModel::setSnapMode(int index) {
    if (index < 0 || index >= 3 || index == snapMode()) return;
    patch("mapHomeSnapMode", kittenMapHomeSnapModeWire(kSnapModes[index]));
}

// Takes a key from kSnoozeChoices. "today" is handled before the number is parsed, since it would
// fail that step and be dropped; it passes no minutes and sets the second argument instead.
void SettingsKittenScreenModel::snooze(const QString& choice) {
    auto& tracking = m_container.read(kittenTrackingProvider);
    if (choice == QLatin1String("today")) {
        fireAndForget(tracking.snooze(std::nullopt, true), QStringLiteral("kitten alert snooze"));
        return;
    }
    // "30" gives 30 minutes. Text that is no number, as well as "0" and negative values, is
    // ignored without a message.
    bool ok = false;
    const int minutes = choice.toInt(&ok);
    if (ok && minutes > 0)
        fireAndForget(tracking.snooze(minutes), QStringLiteral("kitten alert snooze"));
}

// Runs one update at a time: a second call while the flag is set returns at once. `changed` is
// emitted on both edges of the flag so that the page can follow `updatingZones`.
void SettingsKittenScreenModel::updateZones() {
    if (m_updatingZones) return;
    m_updatingZones = true;
    emit changed();
    // With `this` as the context, the callback is dropped if the page's model is destroyed before
    // the answer arrives.
    QCoro::connect(m_container.read(kittenTrackingProvider).loadGeofences(true), this,
                   [this](std::optional<int> count) {
                       // Cleared before the outcome is looked at, so success and failure both
                       // allow another try.
                       m_updatingZones = false;
                       emit changed();
                       const auto& l10n = m_container.read(appLocalizationsProvider);
                       AppToast& toast = m_container.read(appToastProvider);
                       // An empty result means failure. A count of 0 is still a success and shows
                       // "0 zones updated", because the test is on the optional and not on the
                       // number.
                       if (count)
                           toast.success(QString::number(*count) + l10n.text(kZonesUpdated));
                       else
                           toast.error(l10n.text(kZonesFailed));
                   });
}

bool SettingsKittenScreenModel::summaryPro() const {
    return m_container.read(nivoraSettingsProvider).state().weeklyHealthSummaryPro;
}

// Separate from `summaryPro`, which returns a value whether or not the settings have been loaded.
bool SettingsKittenScreenModel::summaryLoaded() const {
    return m_container.read(nivoraSettingsProvider).state().loaded;
}

QString SettingsKittenScreenModel::summarySubtitle() const {
    return m_container.read(appLocalizationsProvider).text(summaryPro() ? kSummaryOn : kSummaryOff);
}

// The founder test is repeated here because an invokable can be called from QML whatever the page
// chooses to show.
void SettingsKittenScreenModel::setSummaryPro(bool pro) {
    if (!isFounder()) return;
    fireAndForget(m_container.read(nivoraSettingsProvider).setWeeklyHealthSummaryPro(pro),
                  QStringLiteral("persona settings switch"));
}

// For other users the persona settings are not requested from this page, so `summaryLoaded` does
// not change on its account.
void SettingsKittenScreenModel::shown() {
    if (!isFounder()) return;
    fireAndForget(m_container.read(nivoraSettingsProvider).loadIfNeeded(),
                  QStringLiteral("persona settings"));
}
