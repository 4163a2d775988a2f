/*
 * Works out which pets the panel lists, their rows and its height from the shared tracking state,
 * and passes on the current zone alert. The getters read the providers and the clock anew on each
 * call, and the listeners from the constructor just emit the signals that make QML read again.
 * rows() and panelHeight() both test panelVisible() first and then take panelPetIds(), so they
 * agree on what is shown. The one thing remembered here is the paw flag, set from outside through
 * setPawActive().
 */
#include "screens/chat/chat_kitten_panel.h"

#include "core/base/clock.h"
#include "core/location/kitten_in_chat_alert.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"

namespace {
const QColor kLilac(0xFF8A7FC2);

QColor kittenAlertBarColor(KittenAlertCategory category) {
    switch (category) {
        case KittenAlertCategory::enterDanger:
            return QColor(0xFFD32F2F);
        case KittenAlertCategory::leaveDanger:
            return QColor(0xFFE65100);
        case KittenAlertCategory::enterSafe:
            return QColor(0xFF2E7D32);
        case KittenAlertCategory::other:
            // Leaves the switch for the lilac below, which also serves a value outside the listed
            // ones.
            break;
    }
    return kLilac;
}
// This is markup and goes into the line as it is; escaping it would show the tags as text.
const QString kSeparator =
    QStringLiteral("<font color=\"#C9C2E3\">&nbsp;&nbsp;·&nbsp;&nbsp;</font>");

// The row's line as styled text; names and labels are escaped, so a pet or
// zone name is shown as written and never read as markup.
QString rowLine(const QString& name, const KittenPetZoneUi& zone, const QString& activity) {
    // Bold marks a pet known to be outside or inside a safe zone; with neither flag the label
    // stays plain.
    const bool strong = zone.outsideSafeZone || zone.inSafeZone;
    QString zonePart = zone.label.toHtmlEscaped();
    if (strong) zonePart = QStringLiteral("<b>%1</b>").arg(zonePart);
    // One call fills all the places at once, so a pet named "%3" is not filled in again by a later
    // argument. %2 stands twice and gives both separators.
    return QStringLiteral("<b>%1</b>%2<font color=\"%3\">%4</font>%2<font color=\"%5\">%6</font>")
        .arg(name.toHtmlEscaped(), kSeparator, zone.color.name(), zonePart, kLilac.name(),
             activity.toHtmlEscaped());
}
}  // namespace

ChatKittenPanelModel::ChatKittenPanelModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    container.read(kittenTrackingProvider)
        .listen(this,
                [this](const KittenTrackingState&, const KittenTrackingState&) { emit changed(); });
    container.read(kittenDangerPanelProvider).listen(this, [this](const bool&, const bool&) {
        emit changed();
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
    // The alert has a signal of its own, so its coming and going does not make QML build the rows
    // again.
    container.read(kittenInChatAlertProvider)
        .listen(this, [this](const std::optional<KittenInChatAlert>&,
                             const std::optional<KittenInChatAlert>&) { emit alertChanged(); });
}

bool ChatKittenPanelModel::showKittenPaw() const {
    return m_container.read(kittenDangerPanelProvider).state() &&
           m_container.read(kittenTrackingProvider).state().gatesOpen();
}

QStringList ChatKittenPanelModel::dangerPetIds() const {
    QStringList ids;
    if (!showKittenPaw()) return ids;
    const auto& state = m_container.read(kittenTrackingProvider).state();
    // Read once, so all pets are judged at the same moment.
    const QDateTime now = m_container.read(clockProvider).clock().now();
    for (const auto& pet : state.pets)
        if (kittenPetOutsideSafeZone(pet, state.geofences, state.mapPositionPrefs(), now))
            ids.append(pet.id);
    return ids;
}

// The switch and the gates come first: a press of the paw cannot bring up the panel while they are
// closed.
bool ChatKittenPanelModel::panelVisible() const {
    return showKittenPaw() && (!dangerPetIds().isEmpty() || m_pawActive);
}

// With pets a, b, c and b outside, the paw gives b, a, c, and without the paw just b. With none
// outside and no paw it still names all pets, although panelVisible() is false then, so test that
// before showing anything.
QStringList ChatKittenPanelModel::panelPetIds() const {
    const auto& state = m_container.read(kittenTrackingProvider).state();
    QStringList ids = dangerPetIds();
    if (m_pawActive) {
        for (const auto& pet : state.pets)
            if (!ids.contains(pet.id)) ids.append(pet.id);
        return ids;
    }
    if (!ids.isEmpty()) return ids;
    for (const auto& pet : state.pets) ids.append(pet.id);
    return ids;
}

QVariantList ChatKittenPanelModel::rows() const {
    QVariantList rows;
    if (!panelVisible()) return rows;
    const auto& state = m_container.read(kittenTrackingProvider).state();
    const auto& l10n = *m_container.read(appLocalizationsProvider).state();
    const QDateTime now = m_container.read(clockProvider).clock().now();
    for (const QString& id : panelPetIds()) {
        if (rows.size() == kMaxRows) break;
        const auto pet = std::find_if(state.pets.begin(), state.pets.end(),
                                      [&](const TractivePet& p) { return p.id == id; });
        // An id with no pet behind it is passed over and uses up none of the four rows.
        if (pet == state.pets.end()) continue;
        const KittenPetZoneUi zone =
            kittenPetZoneUi(l10n, *pet, state.geofences, kLilac, state.mapPositionPrefs(), now);
        // Trimmed just for the initial: " mia" gives "M" and a blank name "?". The name itself
        // goes out as written.
        const QString name = pet->name.trimmed();
        rows.append(QVariantMap{
            {QStringLiteral("id"), pet->id},
            {QStringLiteral("name"), pet->name},
            {QStringLiteral("initial"),
             name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()},
            {QStringLiteral("photo"), KittenTrackingNotifier::petPhotoPath(*pet)},
            {QStringLiteral("outside"), zone.outsideSafeZone},
            {QStringLiteral("zoneLabel"), zone.label},
            {QStringLiteral("zoneColor"), zone.color.name()},
            {QStringLiteral("zoneStrong"), zone.outsideSafeZone || zone.inSafeZone},
            {QStringLiteral("activityLabel"), kittenActivityLabel(l10n, pet->activityState)},
            {QStringLiteral("line"),
             rowLine(pet->name, zone, kittenActivityLabel(l10n, pet->activityState))},
        });
    }
    return rows;
}

// Three pets give 3 * 28 + 1 = 85, and six are capped at four rows, 113. It has to use the same
// limit as rows(), or the panel would leave a gap or cut off a row.
int ChatKittenPanelModel::panelHeight() const {
    const qsizetype count = panelVisible() ? panelPetIds().size() : 0;
    return count > 0 ? int(std::min<qsizetype>(count, kMaxRows)) * kRowHeight + 1 : 0;
}

// Visibility, rows and height all hang on this flag, so a real change signals once for all of
// them; the same value again is silent.
void ChatKittenPanelModel::setPawActive(bool active) {
    if (m_pawActive == active) return;
    m_pawActive = active;
    emit changed();
}

void ChatKittenPanelModel::openTracking() {
    m_container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("KittenTrackingScreen"), {}},
              AppPage{QStringLiteral("HomeScreen"), {}});
}

// An empty map means no alert. The colour is a QColor here, while the rows carry colour names as
// strings.
QVariantMap ChatKittenPanelModel::alert() const {
    const auto& shown = m_container.read(kittenInChatAlertProvider).state();
    if (!shown) return {};
    return {{QStringLiteral("title"), shown->title},
            {QStringLiteral("body"), shown->body},
            {QStringLiteral("color"), kittenAlertBarColor(shown->category)}};
}

// Nothing is emitted here: the alert lives in the provider, and alertChanged follows from the
// listener on it.
void ChatKittenPanelModel::dismissAlert() {
    m_container.read(kittenInChatAlertProvider).dismiss();
}
