/*
 * Backs three map pages with one model: the zone list, the house outline and the yard labels, told
 * apart by m_kind. The zones themselves live in the tracking provider's state; the model holds
 * only unsaved work, m_draft for a new outline and m_edit for the corners of a label zone being
 * reshaped. Writes go to the server, most of them followed by a reload, and the provider's
 * listener then has the page redrawn through changed(). Changes to zones are open to the founder
 * only, and m_busy holds back most actions while a save is under way. The camera belongs to the
 * view, which is asked to move by fitRequested() and gets its target from zonesFit().
 */
#include "screens/location/kitten_zone_editor.h"

#include "core/base/async.h"
#include "core/location/kitten_tracking_api.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/location/map_camera.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "widgets/location/tile_map_item.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcZoneEditor, "quillo.location.zones")

QObject* makeZoneEditor(ProviderContainer& c, KittenZoneEditorModel::Kind kind) {
    return new KittenZoneEditorModel(c, kind);
}

const PageRegistration kZoneEditorZonesPage{
    {QStringLiteral("KittenGeofencesScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenGeofencesScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return makeZoneEditor(c, KittenZoneEditorModel::Kind::zones);
     }}};
const PageRegistration kZoneEditorHousePage{
    {QStringLiteral("KittenHouseGeofenceScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenHouseGeofenceScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return makeZoneEditor(c, KittenZoneEditorModel::Kind::house);
     }}};
const PageRegistration kZoneEditorLabelsPage{
    {QStringLiteral("KittenLabelZonesScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/location/KittenLabelZonesScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return makeZoneEditor(c, KittenZoneEditorModel::Kind::labels);
     }}};

namespace ZoneEditorTexts {
const TextPair back{"Back", "Vissza"};
const TextPair zonesTitle{"Geofences", "Geokerítések"};
const TextPair houseTitle{"House zone", "Ház zóna"};
const TextPair labelsTitle{"Yard label zones", "Udvar címke zónák"};
const TextPair drawZone{"Draw a zone", "Zóna rajzolása"};
const TextPair addLabel{"Add yard label", "Udvar címke hozzáadása"};
const TextPair editHouse{"Edit house zone", "Ház zóna szerkesztése"};
const TextPair clearHouse{"Clear house zone", "Ház zóna törlése"};
const TextPair cancel{"Cancel", "Mégse"};
const TextPair nameLabel{"Zone name", "Zóna neve"};
const TextPair zonesHint{"e.g. Yard", "pl. Kert"};
const TextPair labelsHint{"e.g. Back yard, Tree, Patio", "pl. Hátsó kert, Fa, Terasz"};
const TextPair points{"%1 points", "%1 pont"};
const TextPair undo{"Undo", "Vissza"};
const TextPair save{"Save", "Mentés"};
const TextPair del{"Delete", "Törlés"};
const TextPair zonesEmpty{"No zones yet. Your Tractive safe zones appear here automatically.",
                          "Még nincs zóna. A Tractive biztonsági zónák automatikusan megjelennek."};
const TextPair house{"House", "Ház"};
const TextPair houseZone{"House zone", "Ház zóna"};
const TextPair fromTractive{"From Tractive", "Tractive-ból"};
const TextPair houseHint{
    "Tap the map to outline the house. Shown in blue on the map and included in geofence "
    "alerts.",
    "Koppints a térképre a ház körvonalához. Kék színnel jelenik meg a térképen és benne van a "
    "geokerítés-riasztásokban is."};
const TextPair houseActive{"House zone is active. Kittens inside show as House.",
                           "A ház zóna aktív. A bent lévő macskák „Ház” jelennek meg."};
const TextPair houseNone{"No house zone yet. Tap the home icon to draw the house outline.",
                         "Még nincs ház zóna. Koppints a ház ikonra a körvonal rajzolásához."};
const TextPair clearQuestion{"Remove the house outline from the map?",
                             "Eltávolítod a ház körvonalát a térképről?"};
const TextPair editHint{"Drag the dots to reshape this zone",
                        "Húzd a pontokat a zóna átformálásához"};
const TextPair labelsEmptyFounder{
    "No yard labels yet. Tap + to draw a named yellow zone (e.g. Back yard, Tree). Smaller zones "
    "inside larger ones take priority.",
    "Még nincs udvar címke. Koppints a + gombra egy elnevezett sárga zónához (pl. Hátsó kert, "
    "Fa). A kisebb zónák elsőbbséget élveznek a nagyobbakon belül."};
const TextPair labelsEmpty{"No yard labels yet.", "Még nincs udvar címke."};
const TextPair labelSubtitle{"%1 points · safe label", "%1 pont · biztonságos címke"};
const TextPair editShape{"Edit shape", "Alak szerkesztése"};
const TextPair renameZone{"Rename zone", "Zóna átnevezése"};
const TextPair fitLabels{"Fit all labels", "Összes címke illesztése"};
const TextPair hideZones{"Hide geofences", "Geokerítések elrejtése"};
const TextPair showZones{"Show geofences", "Geokerítések mutatása"};
const TextPair zoomHome{"Zoom home", "Otthon"};
const TextPair map{"Map", "Térkép"};
const TextPair satellite{"Satellite", "Műhold"};
const TextPair needPoints{"Add at least 3 points", "Legalább 3 pont kell"};
const TextPair needName{"Enter a zone name", "Add meg a zóna nevét"};
const TextPair saveFailed{"Could not save zone", "Nem sikerült menteni a zónát"};
const TextPair houseSaved{"House zone saved", "Ház zóna mentve"};
const TextPair houseFailed{"Could not save house zone", "Nem sikerült menteni a ház zónát"};
const TextPair shapeFailed{"Could not save zone shape", "A zóna alakjának mentése sikertelen"};
const TextPair renameFailed{"Could not rename zone", "A zóna átnevezése sikertelen"};
}  // namespace ZoneEditorTexts

constexpr QRgb kZoneEditorDraftColor = 0xFF7C6FF0;
constexpr QRgb kZoneEditorHouseColor = 0xFF1976D2;
// The same yellow as the "#FFC107" that createBody() stores with a new label zone; change both
// together, or a zone changes colour once it is saved.
constexpr QRgb kZoneEditorLabelColor = 0xFFFFC107;
// Fewer than three corners enclose no area. This one limit decides when an outline can be saved,
// when a label draft closes into a ring, when a reshaped zone is filled and whether a house zone
// counts as present.
constexpr int kZoneEditorMinCorners = 3;

// A write whose answer is not read: true when the server took it. The
// reason of a refusal goes to the log; the screen shows its own message.
QCoro::Task<bool> zoneEditorWrite(QCoro::Task<void> request, QString what) {
    // Awaiting rethrows what the request threw, so the await has to be inside the try; callers
    // then get a plain bool. The task and its text are parameters taken by value, so they last in
    // the coroutine until the answer is there.
    try {
        co_await std::move(request);
    } catch (const std::exception& e) {
        qCWarning(lcZoneEditor) << what << "failed:" << e.what();
        const bool refused = false;
        co_return refused;
    }
    const bool took = true;
    co_return took;
}

}  // namespace

// The three subscriptions are tied to this object and end with it. Nothing is requested from the
// server here; that waits for start().
KittenZoneEditorModel::KittenZoneEditorModel(ProviderContainer& container, Kind kind,
                                             QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_kind(kind)
    , m_style(kind == Kind::labels ? KittenMapStyle::satellite : KittenMapStyle::standard) {
    // Texts, row subtitles and the point count are translated when they are read, so one changed()
    // is enough to switch the language.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
    container.read(sessionProvider).listen(this, [this](const auto& before, const auto& after) {
        if (before.me != after.me) {
            // Someone who is no longer the founder keeps no half-drawn zone
            // they could not save.
            if (!founder()) {
                clearCreate();
                clearEdit();
            }
            emit changed();
        }
    });
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            // The tracking state also changes for reasons other than its zones; without this check
            // each such change would rebuild the page's lists and could ask for another framing.
            if (before.geofences == after.geofences) return;
            // The zone being reshaped is gone: nothing is left to save.
            if (m_editingZoneId) {
                const bool stillThere =
                    std::any_of(after.geofences.cbegin(), after.geofences.cend(),
                                [&](const GeofenceZone& z) { return z.id == *m_editingZoneId; });
                if (!stillThere) clearEdit();
            }
            emit changed();
            // The map frames the zones once, as soon as the first ones are known
            // (for the label editor: the first label zone).
            const bool known = m_kind == Kind::labels
                                   ? !kittenLabelGeofenceZones(after.geofences).isEmpty()
                                   : !after.geofences.isEmpty();
            // m_zonesFitted is set by zonesFit(), not here. If the view could not work out a fit,
            // the next change of the zones therefore asks again.
            if (!m_zonesFitted && known) emit fitRequested();
        });
}

KittenZoneEditorModel::~KittenZoneEditorModel() = default;

// A reference into the provider's state, not a copy. Do not keep it, or an iterator from it,
// across a request or a signal that may replace the zones.
const QList<GeofenceZone>& KittenZoneEditorModel::zones() const {
    return m_container.read(kittenTrackingProvider).state().geofences;
}

// Returns copies, which stay valid when the provider's zones change.
QList<GeofenceZone> KittenZoneEditorModel::listedZones() const {
    QList<GeofenceZone> out;
    for (const GeofenceZone& z : zones()) {
        // Compares two yes/no answers: the label editor gets the label zones, and the other two
        // kinds get all the rest, house, read-only and disabled zones included.
        if (geofenceZoneIsLabel(z) == (m_kind == Kind::labels)) out.append(z);
    }
    return out;
}

QString KittenZoneEditorModel::kindName() const {
    return m_kind == Kind::zones   ? QStringLiteral("zones")
           : m_kind == Kind::house ? QStringLiteral("house")
                                   : QStringLiteral("labels");
}

// False as long as no user is known, so the editing actions that ask it first do nothing before
// the session is there.
bool KittenZoneEditorModel::founder() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me && me->isFounder;
}

QVariantMap KittenZoneEditorModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    using namespace ZoneEditorTexts;
    const TextPair& title =
        m_kind == Kind::zones ? zonesTitle : (m_kind == Kind::house ? houseTitle : labelsTitle);
    const TextPair& add =
        m_kind == Kind::zones ? drawZone : (m_kind == Kind::house ? editHouse : addLabel);
    // The house page has no rows, so its "empty" text tells instead whether an outline is saved.
    // For labels only the founder gets the text that explains how to draw one.
    const TextPair& empty = m_kind == Kind::zones ? zonesEmpty
                            : m_kind == Kind::house
                                ? (housePresent() ? houseActive : houseNone)
                                : (founder() ? labelsEmptyFounder : labelsEmpty);
    // The names written with ZoneEditorTexts:: are also members of this class. Inside a member
    // function the class member is found first, so the using directive alone would not reach the
    // text. The switch texts name what a press will do: while the satellite map is shown, "style"
    // reads "Map".
    return {{QStringLiteral("title"), l10n.text(title)},
            {QStringLiteral("back"), l10n.text(back)},
            {QStringLiteral("add"), l10n.text(add)},
            {QStringLiteral("cancel"), l10n.text(cancel)},
            {QStringLiteral("clearHouse"), l10n.text(ZoneEditorTexts::clearHouse)},
            {QStringLiteral("clearQuestion"), l10n.text(clearQuestion)},
            {QStringLiteral("nameLabel"), l10n.text(nameLabel)},
            {QStringLiteral("nameHint"), l10n.text(m_kind == Kind::zones ? zonesHint : labelsHint)},
            {QStringLiteral("undo"), l10n.text(ZoneEditorTexts::undo)},
            {QStringLiteral("save"), l10n.text(ZoneEditorTexts::save)},
            {QStringLiteral("delete"), l10n.text(del)},
            {QStringLiteral("empty"), l10n.text(empty)},
            {QStringLiteral("houseHint"), l10n.text(houseHint)},
            {QStringLiteral("editHint"), l10n.text(editHint)},
            {QStringLiteral("editShape"), l10n.text(editShape)},
            {QStringLiteral("rename"), l10n.text(ZoneEditorTexts::renameZone)},
            {QStringLiteral("fit"), l10n.text(fitLabels)},
            {QStringLiteral("otherZones"), l10n.text(m_showOtherZones ? hideZones : showZones)},
            {QStringLiteral("home"), l10n.text(zoomHome)},
            {QStringLiteral("style"), l10n.text(satellite() ? map : ZoneEditorTexts::satellite)}};
}

// An unchanged name sends no signal, so a text field that writes back the value it was just given
// does not set off another round.
void KittenZoneEditorModel::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

QVariantList KittenZoneEditorModel::draftPointsVariant() const {
    return TileMapItem::geoPointsToVariant(m_draft);
}

QVariantList KittenZoneEditorModel::editPointsVariant() const {
    return TileMapItem::geoPointsToVariant(m_edit);
}

// A draft and a reshaping do not exist side by side: startEditZone() clears the draft, and
// toggleDrawing() ends a reshaping before a drawing can begin. So one count serves both.
int KittenZoneEditorModel::pointCount() const {
    return int(editing() ? m_edit.size() : m_draft.size());
}

QString KittenZoneEditorModel::pointsText() const {
    return m_container.read(appLocalizationsProvider)
        .text(ZoneEditorTexts::points)
        .arg(pointCount());
}

QVariantList KittenZoneEditorModel::rows() const {
    if (m_kind == Kind::house) return {};
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const bool canEdit = founder();
    QVariantList out;
    for (const GeofenceZone& z : listedZones()) {
        const bool isHouse = geofenceZoneIsHouse(z);
        QString subtitle;
        // Starts from the founder's right and is taken away below for zones marked read-only,
        // which deleteZone() refuses as well.
        bool deletable = canEdit;
        if (m_kind == Kind::labels) {
            subtitle = l10n.text(ZoneEditorTexts::labelSubtitle).arg(z.polygon.size());
        } else if (isHouse) {
            subtitle = l10n.text(ZoneEditorTexts::houseZone);
        } else if (z.readOnly) {
            subtitle = l10n.text(ZoneEditorTexts::fromTractive);
            deletable = false;
        } else {
            // The stored type, in English in both languages.
            subtitle = QStringLiteral("%1 points · %2").arg(z.polygon.size()).arg(z.type);
        }
        // The house zone is listed under the translated word, not its stored name. When no zone is
        // being reshaped, m_editingZoneId is empty and equals no id, so no row is selected.
        out.append(QVariantMap{
            {QStringLiteral("id"), z.id},
            {QStringLiteral("title"), isHouse ? l10n.text(ZoneEditorTexts::house) : z.name},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("color"), geofenceZoneColor(z.type, z.color)},
            {QStringLiteral("house"), isHouse},
            {QStringLiteral("deletable"), deletable},
            {QStringLiteral("selected"), m_editingZoneId == z.id}});
    }
    return out;
}

// The label editor builds its list in layers: the other zones if they are switched on, then the
// stored labels, then the zone being reshaped. Keep this order, which puts the shape being worked
// on after everything else.
QVariantList KittenZoneEditorModel::polygons() const {
    QVariantList out;
    if (m_kind != Kind::labels) {
        // Label zones have their own editor; the zone list and the house
        // editor draw every enabled zone but them.
        for (const MapPolygon& p : kittenGeofencePolygonLayer(zones()))
            out.append(TileMapItem::polygonToVariant(p));
        return out;
    }
    if (m_showOtherZones) {
        QList<GeofenceZone> others;
        for (const GeofenceZone& z : zones())
            if (!geofenceZoneIsLabel(z)) others.append(z);
        for (const MapPolygon& p : kittenGeofencePolygonLayer(others))
            out.append(TileMapItem::polygonToVariant(p));
    }
    QList<GeofenceZone> labels;
    // The stored outline of the zone being reshaped is left out, or it would show along with the
    // moved one added below. With nothing being reshaped the empty optional differs from each id,
    // so all labels stay.
    for (const GeofenceZone& z : listedZones())
        if (z.id != m_editingZoneId) labels.append(z);
    for (const MapPolygon& p : kittenGeofencePolygonLayer(labels, true))
        out.append(TileMapItem::polygonToVariant(p));
    // Drawn from m_edit, so the area follows each moveCorner() before anything is saved. The fill
    // is thinned to 24 % so that the map shows through, while the border keeps the full colour.
    if (editing() && m_edit.size() >= kZoneEditorMinCorners) {
        QColor fill = QColor::fromRgba(kZoneEditorLabelColor);
        fill.setAlphaF(0.24f);
        out.append(TileMapItem::polygonToVariant(
            MapPolygon{m_edit, fill, QColor::fromRgba(kZoneEditorLabelColor), 2.5}));
    }
    return out;
}

// A single point makes no line. With corners A, B and C a label draft is drawn as A, B, C, A,
// while a zone or house draft stays open at C. The closing point goes into the copy only; in
// m_draft it would be counted by pointCount() and saved as a fourth corner.
QVariantList KittenZoneEditorModel::polylines() const {
    if (m_draft.size() < 2) return {};
    QList<GeoPoint> line = m_draft;
    // A label zone's outline closes into a ring once it can be saved.
    if (m_kind == Kind::labels && line.size() >= kZoneEditorMinCorners) line.append(line.first());
    return {QVariantMap{{QStringLiteral("points"), TileMapItem::geoPointsToVariant(line)},
                        {QStringLiteral("color"), QColor(dotColor())},
                        {QStringLiteral("width"), 3}}};
}

// Gives the colour as text with the alpha first: 0xFF7C6FF0 becomes "#ff7c6ff0". polylines() turns
// the same text back into a colour, so the line and its dots match.
QString KittenZoneEditorModel::dotColor() const {
    const QRgb c = m_kind == Kind::zones   ? kZoneEditorDraftColor
                   : m_kind == Kind::house ? kZoneEditorHouseColor
                                           : kZoneEditorLabelColor;
    return QColor::fromRgba(c).name(QColor::HexArgb);
}

// Name tags for the label zones. They are all hidden during a reshaping, as their places come from
// the stored outlines, not from the corners being dragged. An outline without corners is skipped
// because it has no centre to put a name at.
QVariantList KittenZoneEditorModel::chips() const {
    if (m_kind != Kind::labels || editing()) return {};
    QVariantList out;
    for (const GeofenceZone& z : listedZones()) {
        if (!z.enabled || z.polygon.isEmpty()) continue;
        const GeoPoint c = kittenLabelZoneCentroid(z.polygon);
        out.append(QVariantMap{{QStringLiteral("text"), z.name},
                               {QStringLiteral("lat"), c.lat},
                               {QStringLiteral("lng"), c.lng}});
    }
    return out;
}

// A stored house with only one or two corners counts as absent, so the page then offers drawing an
// outline and does not call the zone active.
bool KittenZoneEditorModel::housePresent() const {
    const std::optional<GeofenceZone> house = houseGeofenceFromZones(zones());
    return house && house->polygon.size() >= kZoneEditorMinCorners;
}

QVariantList KittenZoneEditorModel::rasterLayers() {
    return kittenMapRasterLayers(m_layers, m_style, m_container.read(apiProvider).baseUrl());
}

QVariantMap KittenZoneEditorModel::homeCenter() const {
    const GeoPoint home = kittenMapDefaultCenter();
    return {{QStringLiteral("lat"), home.lat}, {QStringLiteral("lng"), home.lng}};
}

// The scale doubles with each zoom level, so the house page at 18 shows things four times as large
// as the zone page at 16.
int KittenZoneEditorModel::initialZoom() const {
    return m_kind == Kind::zones ? 16 : (m_kind == Kind::house ? 18 : 17);
}

void KittenZoneEditorModel::toast(const TextPair& text, bool error) {
    const QString shown = m_container.read(appLocalizationsProvider).text(text);
    AppToast& t = m_container.read(appToastProvider);
    if (error)
        t.error(shown);
    else
        t.show(shown);
}

// Whoever sets this must clear it in the request's callback. The callbacks here do so before they
// look at the result, so that a refused write does not leave the editor locked.
void KittenZoneEditorModel::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

// Only the label editor forgets the typed name here; the zone editor keeps it for the next
// drawing. Code that needs the name gone for both kinds, as after a successful save, has to clear
// it itself.
void KittenZoneEditorModel::clearCreate() {
    m_drawing = false;
    m_draft.clear();
    if (m_kind == Kind::labels) setName(QString());
    emit changed();
}

// The id and the corners go together: corners left behind would belong to no zone. The stored zone
// is untouched, so dropping them is all it takes to undo a reshaping.
void KittenZoneEditorModel::clearEdit() {
    m_editingZoneId.reset();
    m_edit.clear();
    emit changed();
}

// The framing is asked for only when the load has ended, so that it is worked out from the new
// zones. The load's result is not looked at. Without `fit` the camera stays, for changes made to a
// zone the user is already looking at.
void KittenZoneEditorModel::reloadThenFit(bool fit) {
    QCoro::connect(m_container.read(kittenTrackingProvider).loadGeofences(false), this,
                   [this, fit](std::optional<int>) {
                       if (fit) emit fitRequested();
                   });
}

void KittenZoneEditorModel::start() {
    // Sets the flag and reads its old value in one step, so a second call loads nothing.
    if (std::exchange(m_started, true)) return;
    reloadThenFit(true);
}

// Starts a drawing or ends it without saving. While a request is running it does nothing, so that
// the draft is still there if the server refuses it.
void KittenZoneEditorModel::toggleDrawing() {
    if (!founder() || m_busy) return;
    switch (m_kind) {
        case Kind::zones:
            // The typed name stays for the next drawing.
            m_drawing = !m_drawing;
            m_draft.clear();
            break;
        case Kind::house:
            // On switching on, the draft becomes a copy of the saved corners; new taps are added
            // after the last of them and undo() takes them from the end. With four saved corners,
            // one undo and one tap leave the first three and the new one. Switching off drops the
            // draft and keeps the saved outline.
            m_drawing = !m_drawing;
            m_draft.clear();
            if (m_drawing) {
                // Editing starts from the saved outline.
                if (const auto house = houseGeofenceFromZones(zones())) m_draft = house->polygon;
            }
            break;
        case Kind::labels:
            // One button with three uses: it cancels a drawing, ends a reshaping or starts a
            // drawing. During a reshaping the first press only ends that, and a second one is
            // needed to draw.
            if (m_drawing) {
                clearCreate();
            } else if (editing()) {
                clearEdit();
            } else {
                clearEdit();
                m_drawing = true;
            }
            break;
    }
    emit changed();
}

void KittenZoneEditorModel::addPoint(double lat, double lng) {
    if (!founder() || !m_drawing || m_busy) return;
    // The order of the taps is the order of the corners along the outline.
    m_draft.append(GeoPoint{lat, lng});
    emit changed();
}

void KittenZoneEditorModel::undo() {
    if (!founder() || m_draft.isEmpty() || m_busy) return;
    m_draft.removeLast();
    emit changed();
}

// The name is trimmed here, so callers may pass it as typed: " Tree " for a label is sent as
// "Tree" with type "label" and the yellow colour. Other kinds are sent as "neutral" and without a
// colour. The house outline does not come this way; save() hands it to the provider.
QJsonObject KittenZoneEditorModel::createBody(Kind kind, const QString& name,
                                              const QList<GeoPoint>& points) {
    QJsonObject body{{QStringLiteral("name"), name.trimmed()},
                     {QStringLiteral("type"),
                      kind == Kind::labels ? QStringLiteral("label") : QStringLiteral("neutral")},
                     {QStringLiteral("polygon"), KittenTrackingApi::polygonJson(points)},
                     {QStringLiteral("enabled"), true}};
    if (kind == Kind::labels) body.insert(QStringLiteral("color"), QStringLiteral("#FFC107"));
    return body;
}

// Checks the corners first, then the name, and sends nothing until both are in order. The house
// needs no name and leaves through its own branch before that check.
void KittenZoneEditorModel::save() {
    if (!founder() || !m_drawing || m_busy) return;
    if (m_draft.size() < kZoneEditorMinCorners) {
        toast(ZoneEditorTexts::needPoints);
        return;
    }
    if (m_kind == Kind::house) {
        setBusy(true);
        QCoro::connect(m_container.read(kittenTrackingProvider).saveHouseGeofence(m_draft), this,
                       [this](bool saved) {
                           setBusy(false);
                           if (!saved) {
                               toast(ZoneEditorTexts::houseFailed, true);
                               return;
                           }
                           // Reached only on success. After a refusal the drawing stays open with
                           // its corners, so that saving can be tried again.
                           m_drawing = false;
                           m_draft.clear();
                           emit changed();
                           emit fitRequested();
                           m_container.read(appToastProvider)
                               .success(m_container.read(appLocalizationsProvider)
                                            .text(ZoneEditorTexts::houseSaved));
                       });
        return;
    }
    // A name of spaces alone counts as missing, since createBody() would trim it to nothing.
    if (m_name.trimmed().isEmpty()) {
        toast(ZoneEditorTexts::needName);
        return;
    }
    setBusy(true);
    ApiClient* api = &m_container.read(apiProvider);
    QCoro::connect(
        zoneEditorWrite(KittenTrackingApi::createGeofence(api, createBody(m_kind, m_name, m_draft)),
                        QStringLiteral("zone create")),
        this, [this](bool took) {
            setBusy(false);
            if (!took) {
                // The drawing and its name stay for another try.
                toast(ZoneEditorTexts::saveFailed, true);
                return;
            }
            // clearCreate() would not do here, because it keeps the name in the zone editor. After
            // a successful save the name is used up for both kinds.
            m_drawing = false;
            m_draft.clear();
            setName(QString());
            emit changed();
            reloadThenFit(true);
        });
}

// The house page has clearHouse() for this. An unknown id and a read-only zone are passed over
// without a message.
void KittenZoneEditorModel::deleteZone(const QString& zoneId) {
    if (!founder() || m_kind == Kind::house) return;
    const auto it = std::find_if(zones().cbegin(), zones().cend(),
                                 [&](const GeofenceZone& z) { return z.id == zoneId; });
    if (it == zones().cend() || it->readOnly) return;
    // The house zone is removed through the provider, as on the house page, and not by its id like
    // the others.
    if (m_kind == Kind::zones && geofenceZoneIsHouse(*it)) {
        // Failures stay silent: the list keeps showing the house zone.
        QCoro::connect(m_container.read(kittenTrackingProvider).clearHouseGeofence(), this,
                       [this](bool) { emit fitRequested(); });
        return;
    }
    // Ends a reshaping of this zone before the request goes out, so its corners cannot be saved
    // while it is being deleted.
    if (m_editingZoneId == zoneId) clearEdit();
    ApiClient* api = &m_container.read(apiProvider);
    // Reloads whether or not the server agreed: after a refusal the reason is in the log and the
    // zone is still listed.
    QCoro::connect(zoneEditorWrite(KittenTrackingApi::deleteGeofence(api, zoneId),
                                   QStringLiteral("zone delete")),
                   this, [this](bool) { reloadThenFit(true); });
}

void KittenZoneEditorModel::clearHouse() {
    if (!founder() || m_kind != Kind::house || m_busy) return;
    setBusy(true);
    QCoro::connect(m_container.read(kittenTrackingProvider).clearHouseGeofence(), this,
                   [this](bool) {
                       setBusy(false);
                       m_drawing = false;
                       m_draft.clear();
                       emit changed();
                   });
}

// Only a label zone can be reshaped. An id that is not among the listed labels changes nothing,
// and a drawing in progress is then kept.
void KittenZoneEditorModel::startEditZone(const QString& zoneId) {
    if (!founder() || m_kind != Kind::labels || m_busy) return;
    for (const GeofenceZone& z : listedZones()) {
        if (z.id != zoneId) continue;
        // Has to come before the two assignments, so that draft and reshaping do not overlap. It
        // sends signals in the middle of the loop, which z survives because listedZones() returned
        // a copy.
        clearCreate();
        m_editingZoneId = z.id;
        // A copy: dragging changes m_edit alone, and the provider's zone keeps its corners until a
        // reload brings the saved ones.
        m_edit = z.polygon;
        emit changed();
        return;
    }
}

void KittenZoneEditorModel::moveCorner(int index, double lat, double lng) {
    // The index comes from the view and can be out of date: if the zone disappears during a drag,
    // the listener has already emptied m_edit.
    if (!founder() || !editing() || index < 0 || index >= m_edit.size()) return;
    m_edit[index] = GeoPoint{lat, lng};
    emit changed();
}

void KittenZoneEditorModel::cancelEdit() {
    // While the shape is being saved it must stay, or nothing would be left to try again after a
    // refusal.
    if (m_busy) return;
    clearEdit();
}

void KittenZoneEditorModel::saveShape() {
    if (!founder() || !editing() || m_busy) return;
    if (m_edit.size() < kZoneEditorMinCorners) {
        toast(ZoneEditorTexts::needPoints);
        return;
    }
    setBusy(true);
    ApiClient* api = &m_container.read(apiProvider);
    const QJsonObject body{{QStringLiteral("polygon"), KittenTrackingApi::polygonJson(m_edit)}};
    // The id can be read without a further check because editing() was tested above and nothing in
    // between ends the reshaping.
    QCoro::connect(zoneEditorWrite(KittenTrackingApi::patchGeofence(api, *m_editingZoneId, body),
                                   QStringLiteral("zone reshape")),
                   this, [this](bool took) {
                       setBusy(false);
                       if (!took) {
                           toast(ZoneEditorTexts::shapeFailed, true);
                           return;
                       }
                       clearEdit();
                       // Loads the saved outline without moving the camera, which is already at
                       // this zone.
                       reloadThenFit(false);
                   });
}

QString KittenZoneEditorModel::zoneName(const QString& zoneId) const {
    for (const GeofenceZone& z : zones())
        if (z.id == zoneId) return z.name;
    return {};
}

// The trimmed answer is what counts: "Tree " for a zone called "Tree" is no change and sends no
// request, while an answer of spaces asks for a name.
void KittenZoneEditorModel::renameZone(const QString& zoneId, const QString& answer) {
    if (!founder() || m_kind != Kind::labels) return;
    const QString name = answer.trimmed();
    if (name.isEmpty()) {
        toast(ZoneEditorTexts::needName);
        return;
    }
    const auto it = std::find_if(zones().cbegin(), zones().cend(),
                                 [&](const GeofenceZone& z) { return z.id == zoneId; });
    if (it == zones().cend() || it->name == name) return;
    ApiClient* api = &m_container.read(apiProvider);
    const QJsonObject body{{QStringLiteral("name"), name}};
    QCoro::connect(zoneEditorWrite(KittenTrackingApi::patchGeofence(api, zoneId, body),
                                   QStringLiteral("zone rename")),
                   this, [this](bool took) {
                       if (!took) {
                           toast(ZoneEditorTexts::renameFailed, true);
                           return;
                       }
                       reloadThenFit(false);
                   });
}

// Two signals, as two things depend on the style: the map layers, and the button text in texts(),
// which names the other style.
void KittenZoneEditorModel::toggleStyle() {
    m_style = satellite() ? KittenMapStyle::standard : KittenMapStyle::satellite;
    emit styleChanged();
    emit changed();
}

void KittenZoneEditorModel::toggleOtherZones() {
    m_showOtherZones = !m_showOtherZones;
    emit changed();
}

// Puts the corners of all the zones concerned into one flat list: zones with four and five corners
// give nine points. In the label editor the other zones count only while they are shown, so hidden
// ones do not widen the view.
QList<GeoPoint> KittenZoneEditorModel::fitPoints() const {
    QList<GeoPoint> out;
    if (m_kind != Kind::labels) {
        for (const GeofenceZone& z : zones()) out.append(z.polygon);
        return out;
    }
    for (const GeofenceZone& z : listedZones()) out.append(z.polygon);
    if (m_showOtherZones) {
        for (const GeofenceZone& z : zones())
            if (!geofenceZoneIsLabel(z) && z.enabled) out.append(z.polygon);
    }
    return out;
}

// The camera carries the view's size and bearing, so the fit suits a turned map as well. Without a
// fit the answer is an empty map, which the view has to check for, and m_zonesFitted stays false.
QVariantMap KittenZoneEditorModel::zonesFit(double width, double height, double bearing) {
    const QList<GeoPoint> points = fitPoints();
    MapCamera camera;
    camera.size = QSizeF(width, height);
    camera.rotation = bearing;
    const std::optional<MapCameraFit> fit =
        fitMapToPoints(camera, points, m_kind == Kind::labels ? 56 : 48);
    if (!fit) return {};
    // Only the first successful fit is recorded and announced; from then on the listener no longer
    // asks for a framing when zones change.
    if (!m_zonesFitted) {
        m_zonesFitted = true;
        emit changed();
    }
    return {{QStringLiteral("lat"), fit->center.lat},
            {QStringLiteral("lng"), fit->center.lng},
            {QStringLiteral("zoom"), fit->zoom}};
}

// Unlike zonesFit() this has a target in every case. It leaves m_zonesFitted alone, so going home
// does not cancel the first framing of the zones.
QVariantMap KittenZoneEditorModel::homeFit(double width, double height, double bearing) const {
    MapCamera camera;
    camera.size = QSizeF(width, height);
    camera.rotation = bearing;
    const MapCameraFit fit = zoomMapToKittenHome(camera, zones());
    return {{QStringLiteral("lat"), fit.center.lat},
            {QStringLiteral("lng"), fit.center.lng},
            {QStringLiteral("zoom"), fit.zoom}};
}
