/*
 * Backs the storage page: it turns the measured storage breakdown into localized rows and bar
 * segments, and runs the clean-up actions that the page names by string. requestAction either
 * starts an action or asks for a confirmation, after which confirmAction starts it. run holds the
 * busy flag while the action and any new measurement are awaited, and finishRun shows a toast and
 * releases the flag. The numbers are read from the breakdown notifier at each call, while the
 * temporary file list is loaded on expansion and kept with the bucket size it was read for. One
 * signal, changed, tells the page to read its values again.
 */
#include "screens/settings/settings_storage_screen.h"

#include "core/base/async.h"
#include "core/db/local_db.h"
#include "core/prefs/chat_prefs.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "core/updates/app_version.h"
#include "services/storage/storage_breakdown_notifier.h"

#include <QColor>
#include <QLoggingCategory>

#include <QCoro/QCoroTask>

Q_LOGGING_CATEGORY(lcStorageScreen, "quillo.storage.screen")

namespace {

// How one storage category appears on the page. The key and the icon stay the same in both
// languages and go out as Latin-1 strings, so both must be plain ASCII; the label and the subtitle
// go through the localizations.
struct PageCategoryLook {
    TextPair label;
    TextPair subtitle;
    const char* key;
    const char* icon;
    QRgb color;
};

// Indexed by the number of the StorageCategory value, so the entries must stand in the order of
// that enum: a swapped pair would show one category's size under another's label without any
// error. A new category needs its entry here at the same position. Colours are 0xAARRGGBB.
const PageCategoryLook kPageLooks[kStorageCategoryCount] = {
    {{"Local database", "Helyi adatb\u00E1zis"},
     {"Cached messages, chats, and drafts",
      "Gyors\u00EDt\u00F3t\u00E1razott \u00FCzenetek, cseveg\u00E9sek \u00E9s piszkozatok"},
     "localDatabase",
     "database",
     0xFF7C6FF0},
    {{"Media cache", "M\u00E9dia gyors\u00EDt\u00F3t\u00E1r"},
     {"Photos, videos, voice, and files you've opened",
      "Megnyitott fot\u00F3k, vide\u00F3k, hangok \u00E9s f\u00E1jlok"},
     "mediaCache",
     "perm_media",
     0xFF6FB1F0},
    {{"Image cache", "K\u00E9p gyors\u00EDt\u00F3t\u00E1r"},
     {"Avatars and thumbnails loaded in chat",
      "Avat\u00E1rok \u00E9s b\u00E9lyegk\u00E9pek a cseveg\u00E9sben"},
     "imageCache",
     "image",
     0xFF5CCBB4},
    {{"Temporary files", "Ideiglenes f\u00E1jlok"},
     {"Capture, upload, and processing leftovers",
      "R\u00F6gz\u00EDt\u00E9s, felt\u00F6lt\u00E9s \u00E9s feldolgoz\u00E1s maradv\u00E1nyai"},
     "tempFiles",
     "folder_off",
     0xFFF6B964},
    {{"Downloaded updates", "Let\u00F6lt\u00F6tt friss\u00EDt\u00E9sek"},
     {"OTA installers kept for in-app updates",
      "OTA telep\u00EDt\u0151k az alkalmaz\u00E1son bel\u00FCli friss\u00EDt\u00E9shez"},
     "appUpdates",
     "system_update",
     0xFFF38FB6},
    {{"Contact photos", "Kapcsolat fot\u00F3k"},
     {"Custom avatars saved on this device",
      "Ezen az eszk\u00F6z\u00F6n mentett egy\u00E9ni avat\u00E1rok"},
     "contactAvatars",
     "account_circle",
     0xFFFF9800},
    {{"Other app files", "Egy\u00E9b app f\u00E1jlok"},
     {"Miscellaneous local data", "Egy\u00E9b helyi adatok"},
     "other",
     "folder",
     0xFF9E9EAE},
};

const TextPair kPageTitle{"Storage", "T\u00E1rhely"};
const TextPair kPageRescan{"Rescan", "\u00DAjraszkennel\u00E9s"};
const TextPair kPageHeroHeading{"On this device", "Ezen az eszk\u00F6z\u00F6n"};
const TextPair kPageHeroLine{"Breakdown of space Quillo uses locally.",
                             "A Quillo helyi t\u00E1rhelyhaszn\u00E1lata."};
// The %1 is replaced by the formatted size in totalText. Both languages must keep it, though it
// may stand anywhere: English begins with it, Hungarian ends with it.
const TextPair kPageTotal{"%1 total", "\u00D6sszesen: %1"};
const TextPair kPageDataUsage{"Data usage", "Adatforgalom"};
const TextPair kPagePrefetchTitle{"Prefetch media", "M\u00E9dia el\u0151t\u00F6lt\u00E9se"};
// Shown while prefetching is on and replaced by kPagePrefetchOff while it is off, so each text
// describes the present state and not what a tap would do.
const TextPair kPagePrefetchOn{
    "Warm thumbnails and on-screen photos or videos in the background so chat opens faster",
    "Miniat\u0171r\u00F6k \u00E9s a k\u00E9perny\u0151n l\u00E1that\u00F3 fot\u00F3k/vide\u00F3k "
    "h\u00E1tt\u00E9rben t\u00F6lt\u0151dnek \u2014 gyorsabb megnyit\u00E1s"};
const TextPair kPagePrefetchOff{
    "Download media only when you open it \u2014 easier on battery, memory, and slow phones",
    "M\u00E9dia csak megnyit\u00E1skor t\u00F6lt\u0151dik \u2014 k\u00EDm\u00E9li az akkut, "
    "a mem\u00F3ri\u00E1t \u00E9s a lassabb telefonokat"};
const TextPair kPageBreakdown{"Breakdown", "Bont\u00E1s"};
const TextPair kPageCleanup{"Cleanup", "Tiszt\u00EDt\u00E1s"};
const TextPair kPageAdvanced{"Advanced", "Halad\u00F3"};
const TextPair kPageNoTempFiles{"No temporary files right now",
                                "Jelenleg nincs ideiglenes f\u00E1jl"};
const TextPair kPageFolder{"Folder", "Mappa"};
const TextPair kPageCancel{"Cancel", "M\u00E9gse"};
const TextPair kPageClear{"Clear", "T\u00F6rl\u00E9s"};
const TextPair kPageStorageCleared{"Storage cleared", "T\u00E1rhely felszabad\u00EDtva"};

// Serves as the row's title and as the heading of its dialog, so a new wording changes both. The
// same holds for the temporary files and updates titles, while emptying chats and the full reset
// have dialog titles of their own.
const TextPair kPageClearCachesTitle{"Clear all caches",
                                     "\u00D6sszes gyors\u00EDt\u00F3t\u00E1r t\u00F6rl\u00E9se"};
const TextPair kPageClearCachesSubtitle{
    "Media and image caches only", "Csak m\u00E9dia- \u00E9s k\u00E9p-gyors\u00EDt\u00F3t\u00E1r"};
const TextPair kPageClearCachesBody{
    "Remove cached media and images from this device? Your messages stay on the server.",
    "T\u00F6r\u00F6lj\u00FCk a gyors\u00EDt\u00F3t\u00E1razott m\u00E9di\u00E1t \u00E9s "
    "k\u00E9peket err\u0151l az eszk\u00F6zr\u0151l? Az \u00FCzenetek a szerveren maradnak."};
const TextPair kPageClearTempTitle{"Clear temporary files",
                                   "Ideiglenes f\u00E1jlok t\u00F6rl\u00E9se"};
const TextPair kPageClearTempSubtitle{
    "Safe to remove processing leftovers",
    "Biztons\u00E1gosan elt\u00E1vol\u00EDthat\u00F3 maradv\u00E1nyok"};
const TextPair kPageClearTempBody{
    "Remove temporary files left over from captures and uploads?",
    "T\u00F6r\u00F6lj\u00FCk a r\u00F6gz\u00EDt\u00E9sb\u0151l \u00E9s felt\u00F6lt\u00E9sb\u0151l "
    "maradt ideiglenes f\u00E1jlokat?"};
const TextPair kPageClearUpdatesTitle{
    "Clear downloaded updates", "Let\u00F6lt\u00F6tt friss\u00EDt\u00E9sek t\u00F6rl\u00E9se"};
const TextPair kPageClearUpdatesSubtitle{"OTA installers waiting to be applied",
                                         "Telep\u00EDt\u00E9sre v\u00E1r\u00F3 OTA csomagok"};
const TextPair kPageClearUpdatesBody{
    "Remove downloaded update installers from this device? You can download them again when an "
    "update is available.",
    "T\u00F6r\u00F6lj\u00FCk a let\u00F6lt\u00F6tt friss\u00EDt\u0151 csomagokat err\u0151l az "
    "eszk\u00F6zr\u0151l? \u00DAjra let\u00F6lthet\u0151k, amikor el\u00E9rhet\u0151 a "
    "friss\u00EDt\u00E9s."};
// Compacting has no body text because it runs without a confirmation; dialogFor returns an empty
// map for it.
const TextPair kPageVacuumTitle{"Compact database",
                                "Adatb\u00E1zis t\u00F6m\u00F6r\u00EDt\u00E9se"};
const TextPair kPageVacuumSubtitle{
    "Reclaim unused space in the message database",
    "Felszabad\u00EDtja a nem haszn\u00E1lt helyet az \u00FCzenet-adatb\u00E1zisban"};
const TextPair kPageVacuumDone{"Database compacted", "Adatb\u00E1zis t\u00F6m\u00F6r\u00EDtve"};

const TextPair kPageEmptyChatsTitle{
    "Empty chats (free space)",
    "Cseveg\u00E9sek \u00FCr\u00EDt\u00E9se (hely felszabad\u00EDt\u00E1sa)"};
const TextPair kPageEmptyChatsSubtitle{
    "Delete cached messages and media on this phone \u2014 old history won't download again",
    "Gyors\u00EDt\u00F3t\u00E1razott \u00FCzenetek \u00E9s m\u00E9dia t\u00F6rl\u00E9se a "
    "telefonr\u00F3l \u2014 a r\u00E9gi el\u0151zm\u00E9nyek nem t\u00F6lt\u0151dnek vissza"};
const TextPair kPageEmptyChatsDialogTitle{"Free space on this phone?",
                                          "Hely felszabad\u00EDt\u00E1sa ezen a telefonon?"};
const TextPair kPageEmptyChatsBody{
    "Removes cached messages, media, thumbnails, temp files, and the local database from this "
    "device, then compacts storage.\n\n"
    "Old chats won't download again unless you use Full reset. When you text someone, only new "
    "messages load.\n\n"
    "Nothing changes for the other person. Kept: sign-in, settings, and encryption keys.",
    "Elt\u00E1vol\u00EDtja a gyors\u00EDt\u00F3t\u00E1razott \u00FCzeneteket, m\u00E9di\u00E1t, "
    "miniat\u0171r\u00F6ket, temp f\u00E1jlokat \u00E9s a helyi adatb\u00E1zist err\u0151l az "
    "eszk\u00F6zr\u0151l, majd t\u00F6m\u00F6r\u00EDti a t\u00E1rhelyet.\n\n"
    "A r\u00E9gi cseveg\u00E9sek nem t\u00F6lt\u0151dnek le \u00FAjra, hacsak nem haszn\u00E1lod "
    "a teljes resetet. Ha \u00EDrsz valakinek, csak az \u00FAj \u00FCzenetek t\u00F6lt\u0151dnek "
    "le.\n\n"
    "A m\u00E1sik f\u00E9lnek semmi nem v\u00E1ltozik. Megmarad: bejelentkez\u00E9s, "
    "be\u00E1ll\u00EDt\u00E1sok \u00E9s titkos\u00EDt\u00E1si kulcsok."};
const TextPair kPageEmptyChatsConfirm{"Free space", "Hely felszabad\u00EDt\u00E1sa"};
const TextPair kPageEmptyChatsDone{
    "Phone storage freed \u2014 only new messages will download",
    "Telefon t\u00E1rhelye felszabad\u00EDtva \u2014 csak az \u00FAj \u00FCzenetek "
    "t\u00F6lt\u0151dnek le"};
// This text promises that nothing was deleted, so a wipe that stopped halfway must not end in it.
// The partial flag steers finishRun to kPageCleanupFailed in that case. kPageFullResetFailed makes
// the same promise.
const TextPair kPageEmptyChatsFailed{
    "Couldn't free space \u2014 nothing was deleted. Check your connection and try again.",
    "Nem siker\u00FClt helyet felszabad\u00EDtani \u2014 semmi nem t\u00F6rl\u0151d\u00F6tt. "
    "Ellen\u0151rizd a kapcsolatot, \u00E9s pr\u00F3b\u00E1ld \u00FAjra."};

const TextPair kPageFullResetTitle{"Full reset (keep sign-in)",
                                   "Teljes helyi reset (bejelentkez\u00E9s megmarad)"};
const TextPair kPageFullResetSubtitle{
    "Clear local caches and reload chats from the server \u2014 nothing deleted online",
    "Helyi gyors\u00EDt\u00F3t\u00E1r t\u00F6rl\u00E9se \u00E9s cseveg\u00E9sek "
    "\u00FAjrat\u00F6lt\u00E9se a szerverr\u0151l \u2014 online semmi nem t\u00F6rl\u0151dik"};
const TextPair kPageFullResetDialogTitle{"Reset local data?", "Helyi adatok t\u00F6rl\u00E9se?"};
const TextPair kPageFullResetBody{
    "Clears cached messages, media, temp files, and OTA downloads on this device, then reloads "
    "your chats from the server.\n\n"
    "Nothing is deleted on the server.\n\n"
    "Kept: sign-in, encryption keys, language, theme, and your toggles.",
    "T\u00F6rli a gyors\u00EDt\u00F3t\u00E1razott \u00FCzeneteket, m\u00E9di\u00E1t, temp "
    "f\u00E1jlokat \u00E9s OTA let\u00F6lt\u00E9seket ezen az eszk\u00F6z\u00F6n, majd "
    "\u00FAjrat\u00F6lti a cseveg\u00E9seket a szerverr\u0151l.\n\n"
    "A szerveren semmi nem t\u00F6rl\u0151dik.\n\n"
    "Megmarad: bejelentkez\u00E9s, titkos\u00EDt\u00E1si kulcsok, nyelv, t\u00E9ma \u00E9s "
    "kapcsol\u00F3k."};
// Built from one text instead of a pair, so this button has no Hungarian wording, unlike the rest
// of its dialog.
const TextPair kPageFullResetConfirm = TextPair::englishOnly("Reset");
const TextPair kPageFullResetDone{
    "Local data reset \u2014 chats will reload from the server",
    "Helyi adatok t\u00F6r\u00F6lve \u2014 a cseveg\u00E9sek \u00FAjrat\u00F6lt\u0151dnek a "
    "szerverr\u0151l"};
const TextPair kPageFullResetFailed{
    "Couldn't reset \u2014 nothing was deleted. Check your connection and try again.",
    "A reset nem siker\u00FClt \u2014 semmi nem t\u00F6rl\u0151d\u00F6tt. Ellen\u0151rizd a "
    "kapcsolatot, \u00E9s pr\u00F3b\u00E1ld \u00FAjra."};

const TextPair kPageVacuumFailed{"Couldn't compact the database. Try again.",
                                 "Nem siker\u00FClt t\u00F6m\u00F6r\u00EDteni az adatb\u00E1zist. "
                                 "Pr\u00F3b\u00E1ld \u00FAjra."};
const TextPair kPageCleanupFailed{"Couldn't finish the clean-up. Try again.",
                                  "Nem siker\u00FClt befejezni a tiszt\u00EDt\u00E1st. "
                                  "Pr\u00F3b\u00E1ld \u00FAjra."};
const TextPair kPageMeasureFailed{"Couldn't measure storage. Try again.",
                                  "Nem siker\u00FClt felm\u00E9rni a t\u00E1rhelyet. "
                                  "Pr\u00F3b\u00E1ld \u00FAjra."};

// The accents of the two advanced rows: red for emptying chats, green for the full reset.
// advancedRows uses each at full strength for the icon and at 0.12 alpha for the tile behind it.
constexpr QRgb kPageRed = 0xFFC62828;
constexpr QRgb kPageGreen = 0xFF2E7D32;

// Gives the colour as "#AARRGGBB", the order QML reads. The alpha argument replaces the alpha byte
// of the input and does not multiply it, so 0xFFC62828 with the default 1.0 becomes "#ffc62828",
// and a smaller alpha changes just the first two digits.
QString pageArgb(QRgb rgb, double alpha = 1.0) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}

// There is no range check: the category must be a real enum value below kStorageCategoryCount, or
// the read goes past the table.
const PageCategoryLook& pageLookOf(StorageCategory category) {
    return kPageLooks[static_cast<int>(category)];
}

// What an awaited step hands back to the model. The defaults mean success, and partial has a
// meaning only when ok is false. PageOutcome{false, text} leaves partial false, so a failure has
// to claim a partial deletion explicitly.
struct PageOutcome {
    bool ok = true;
    QString error;
    bool partial = false;  // failed after deleting part of the data
};

// The work of one action; failures come back as the outcome, never thrown.
QCoro::Task<PageOutcome> runStorageAction(ProviderContainer* container,
                                          SettingsStorageScreenModel::Action action) {
    using Action = SettingsStorageScreenModel::Action;
    // The callbacks in run look only at the outcome and have no handler of their own. An exception
    // that escaped here would skip finishRun and leave the busy flag set, so failures are turned
    // into values at this point.
    try {
        // There is no default case, which lets compilers warn about a missing action. An action
        // left out here would fall through to the last co_return and be reported as a success
        // without having done anything.
        switch (action) {
            case Action::clearCaches: {
                auto t = StorageService::clearAllCaches();
                co_await std::move(t);
                break;
            }
            case Action::clearTemp: {
                auto t = StorageService::clearTempFiles();
                co_await std::move(t);
                break;
            }
            case Action::clearUpdates: {
                auto t = StorageService::clearUpdates();
                co_await std::move(t);
                break;
            }
            case Action::vacuumDb: {
                auto t = container->read(localDbProvider).vacuum();
                // The vacuum tells of a failure by returning false, so it is turned into a failed
                // outcome by hand. The English text goes to the error report only; the user sees
                // kPageVacuumFailed.
                if (!co_await std::move(t))
                    co_return PageOutcome{false, QStringLiteral("LocalDb vacuum failed")};
                break;
            }
            case Action::emptyChats: {
                auto t = StorageService::performEmptyChats(container);
                co_await std::move(t);
                break;
            }
            case Action::fullReset: {
                auto t = StorageService::performFullReset(container);
                co_await std::move(t);
                break;
            }
        }
    } catch (const StorageWipeIncomplete& e) {
        // This handler has to stay ahead of the general one. Handlers are tried in order, and a
        // std::exception handler placed first would catch a derived type and lose the partial
        // flag, which decides both the new measurement and the toast.
        co_return PageOutcome{false, QString::fromUtf8(e.what()), true};
    } catch (const std::exception& e) {
        co_return PageOutcome{false, QString::fromUtf8(e.what())};
    }
    co_return PageOutcome{};
}

// Measures again through the notifier. The outcome carries no numbers, just whether it worked: the
// new sizes are read from the notifier's state, and its changed signal leads to
// onBreakdownChanged. The notifier must outlive the task, as only a pointer is held.
QCoro::Task<PageOutcome> refreshBreakdown(StorageBreakdownNotifier* notifier) {
    try {
        auto t = notifier->refresh();
        co_await std::move(t);
    } catch (const std::exception& e) {
        co_return PageOutcome{false, QString::fromUtf8(e.what())};
    }
    co_return PageOutcome{};
}

QCoro::Task<QList<StorageFileEntry>> loadTempEntries() {
    try {
        auto t = StorageService::listTempFileEntries();
        co_return co_await std::move(t);
    } catch (const std::exception& e) {
        // A failure is logged and ends in an empty list, without a toast. The callback in
        // toggleTempFiles therefore still runs and clears the loading flag.
        qCWarning(lcStorageScreen) << "temporary file list failed:" << e.what();
    }
    co_return QList<StorageFileEntry>{};
}

}  // namespace

// These names are how the page and the model speak of an action: the rows carry them out, and
// requestAction, confirmAction and dialogFor take them back. finishRun also puts them in its error
// reports, as in "storage vacuumDb".
QString SettingsStorageScreenModel::actionName(Action action) {
    switch (action) {
        case Action::clearCaches:
            return QStringLiteral("clearCaches");
        case Action::clearTemp:
            return QStringLiteral("clearTemp");
        case Action::clearUpdates:
            return QStringLiteral("clearUpdates");
        case Action::vacuumDb:
            return QStringLiteral("vacuumDb");
        case Action::emptyChats:
            return QStringLiteral("emptyChats");
        case Action::fullReset:
            return QStringLiteral("fullReset");
    }
    return {};
}

// Reverses actionName by trying each listed action, so the spellings live in one place.
// "clearTemp" fails on the first entry and matches the second; an unknown or empty name gives
// nullopt. A new action must be added to this list too, or its row would be ignored when tapped.
std::optional<SettingsStorageScreenModel::Action> SettingsStorageScreenModel::actionFromName(
    const QString& name) {
    for (Action a : {Action::clearCaches, Action::clearTemp, Action::clearUpdates, Action::vacuumDb,
                     Action::emptyChats, Action::fullReset})
        if (actionName(a) == name) return a;
    return std::nullopt;
}

// The references read here are kept for the model's whole life, so the container and its notifiers
// must outlive it. The connections use the model as their context and end with it. A language or
// prefetch change only needs the page to read again, while a new breakdown may also make the
// temporary file list stale.
SettingsStorageScreenModel::SettingsStorageScreenModel(ProviderContainer& container,
                                                       QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_l10n(container.read(appLocalizationsProvider))
    , m_breakdown(container.read(storageBreakdownProvider))
    , m_prefetch(container.read(mediaPrefetchEnabledProvider)) {
    m_l10n.onSwitch(this, [this] { emit changed(); });
    connect(&m_breakdown, &NotifierBase::changed, this, [this] { onBreakdownChanged(); });
    connect(&m_prefetch, &NotifierBase::changed, this, [this] { emit changed(); });
}

SettingsStorageScreenModel::~SettingsStorageScreenModel() = default;

QString SettingsStorageScreenModel::sizeText(qint64 bytes) {
    return formatByteSize(bytes);
}

QString SettingsStorageScreenModel::title() const {
    return m_l10n.text(kPageTitle);
}
QString SettingsStorageScreenModel::rescanText() const {
    return m_l10n.text(kPageRescan);
}
QString SettingsStorageScreenModel::heroHeading() const {
    return m_l10n.text(kPageHeroHeading);
}
QString SettingsStorageScreenModel::heroLine() const {
    return m_l10n.text(kPageHeroLine);
}
// While no measurement is at hand, during loading or after an error, the text shows the size of 0
// bytes instead of staying empty.
QString SettingsStorageScreenModel::totalText() const {
    const auto b = breakdown();
    const QString size = sizeText(b ? b->totalBytes : 0);
    return m_l10n.text(kPageTotal).arg(size);
}
QString SettingsStorageScreenModel::dataUsageSection() const {
    return m_l10n.text(kPageDataUsage);
}
QString SettingsStorageScreenModel::prefetchTitle() const {
    return m_l10n.text(kPagePrefetchTitle);
}
QString SettingsStorageScreenModel::prefetchSubtitle() const {
    return m_l10n.text(prefetchEnabled() ? kPagePrefetchOn : kPagePrefetchOff);
}
QString SettingsStorageScreenModel::breakdownSection() const {
    return m_l10n.text(kPageBreakdown);
}
QString SettingsStorageScreenModel::cleanupSection() const {
    return m_l10n.text(kPageCleanup);
}
QString SettingsStorageScreenModel::advancedSection() const {
    return m_l10n.text(kPageAdvanced);
}
QString SettingsStorageScreenModel::noTempFilesText() const {
    return m_l10n.text(kPageNoTempFiles);
}
QString SettingsStorageScreenModel::cancelText() const {
    return m_l10n.text(kPageCancel);
}

// The page gets the state as a string. The return after the switch covers a value outside the enum
// and falls back to the loader.
QString SettingsStorageScreenModel::status() const {
    switch (m_breakdown.state().status) {
        case StorageBreakdownState::Status::loading:
            return QStringLiteral("loading");
        case StorageBreakdownState::Status::data:
            return QStringLiteral("data");
        case StorageBreakdownState::Status::error:
            return QStringLiteral("error");
    }
    return QStringLiteral("loading");
}

bool SettingsStorageScreenModel::prefetchEnabled() const {
    return m_prefetch.state();
}

// Hands out the measurement only while its status is data, so a value possibly left in the state
// during loading or after an error is not used. Callers get a copy and have to deal with nullopt.
std::optional<StorageBreakdown> SettingsStorageScreenModel::breakdown() const {
    const auto& state = m_breakdown.state();
    if (state.status != StorageBreakdownState::Status::data) return std::nullopt;
    return state.value;
}

// A result of 0 can mean an empty bucket or no measurement at all. Code that must tell them apart
// checks breakdown() as well, as onBreakdownChanged does.
qint64 SettingsStorageScreenModel::tempBytes() const {
    const auto b = breakdown();
    return b ? b->bytesOf(StorageCategory::tempFiles) : 0;
}

// Tests the same condition as barSegments, so the bar is hidden exactly when there is no total to
// divide by.
bool SettingsStorageScreenModel::showBar() const {
    const auto b = breakdown();
    return b && b->totalBytes > 0;
}

// Each segment's share is its bytes over the total: with a total of 400, buckets of 300 and 100
// give 0.75 and 0.25. The early return keeps the division from meeting a zero total, and empty
// buckets get no segment.
QVariantList SettingsStorageScreenModel::barSegments() const {
    QVariantList out;
    const auto b = breakdown();
    if (!b || b->totalBytes <= 0) return out;
    for (const StorageBucket& bucket : b->buckets) {
        if (bucket.bytes <= 0) continue;
        // Both operands are turned into double before the division. As integers, 300 / 400 would
        // give 0 and the bar would have no width.
        out.append(QVariantMap{
            {QStringLiteral("key"), QString::fromLatin1(pageLookOf(bucket.category).key)},
            {QStringLiteral("color"), pageArgb(pageLookOf(bucket.category).color)},
            {QStringLiteral("fraction"), double(bucket.bytes) / double(b->totalBytes)}});
    }
    return out;
}

QVariantList SettingsStorageScreenModel::bucketRows() const {
    QVariantList out;
    const auto b = breakdown();
    if (!b) return out;
    for (const StorageBucket& bucket : b->buckets) {
        // Empty categories are left out, except the local database, whose row stays even at 0
        // bytes. Before the first measurement there are no rows at all.
        if (bucket.bytes <= 0 && bucket.category != StorageCategory::localDatabase) continue;
        const PageCategoryLook& look = pageLookOf(bucket.category);
        // The tile takes the category's own colour at 0.18 alpha, so a new look needs one colour
        // only. Just the temporary files row can expand, since tempEntries is the one detail list
        // the model has.
        out.append(QVariantMap{
            {QStringLiteral("key"), QString::fromLatin1(look.key)},
            {QStringLiteral("label"), m_l10n.text(look.label)},
            {QStringLiteral("subtitle"), m_l10n.text(look.subtitle)},
            {QStringLiteral("icon"), QString::fromLatin1(look.icon)},
            {QStringLiteral("color"), pageArgb(look.color)},
            {QStringLiteral("tileColor"), pageArgb(look.color, 0.18)},
            {QStringLiteral("sizeText"), sizeText(bucket.bytes)},
            {QStringLiteral("expandable"), bucket.category == StorageCategory::tempFiles}});
    }
    return out;
}

// The row table points at the constants above, which live as long as the program, and the texts
// are looked up on each call, so a language switch needs no more than the changed signal.
QVariantList SettingsStorageScreenModel::cleanupRows() const {
    struct Row {
        Action action;
        const TextPair* title;
        const TextPair* subtitle;
        const char* icon;
    };
    const Row rows[] = {
        {Action::clearCaches, &kPageClearCachesTitle, &kPageClearCachesSubtitle, "delete_outline"},
        {Action::clearTemp, &kPageClearTempTitle, &kPageClearTempSubtitle, "folder_off"},
        {Action::clearUpdates, &kPageClearUpdatesTitle, &kPageClearUpdatesSubtitle,
         "system_update"},
        {Action::vacuumDb, &kPageVacuumTitle, &kPageVacuumSubtitle, "database"},
    };
    QVariantList out;
    for (const Row& r : rows)
        out.append(QVariantMap{{QStringLiteral("action"), actionName(r.action)},
                               {QStringLiteral("title"), m_l10n.text(*r.title)},
                               {QStringLiteral("subtitle"), m_l10n.text(*r.subtitle)},
                               {QStringLiteral("icon"), QString::fromLatin1(r.icon)}});
    return out;
}

// The two wipes that reach furthest, each with colours of its own, unlike the clean-up rows, which
// carry none. Their action names lead to requestAction and so to a confirmation first.
QVariantList SettingsStorageScreenModel::advancedRows() const {
    return {
        QVariantMap{{QStringLiteral("action"), actionName(Action::emptyChats)},
                    {QStringLiteral("title"), m_l10n.text(kPageEmptyChatsTitle)},
                    {QStringLiteral("subtitle"), m_l10n.text(kPageEmptyChatsSubtitle)},
                    {QStringLiteral("icon"), QStringLiteral("storage")},
                    {QStringLiteral("color"), pageArgb(kPageRed)},
                    {QStringLiteral("tileColor"), pageArgb(kPageRed, 0.12)}},
        QVariantMap{{QStringLiteral("action"), actionName(Action::fullReset)},
                    {QStringLiteral("title"), m_l10n.text(kPageFullResetTitle)},
                    {QStringLiteral("subtitle"), m_l10n.text(kPageFullResetSubtitle)},
                    {QStringLiteral("icon"), QStringLiteral("restart_alt")},
                    {QStringLiteral("color"), pageArgb(kPageGreen)},
                    {QStringLiteral("tileColor"), pageArgb(kPageGreen, 0.12)}},
    };
}

// An empty result can mean that the list was never loaded, was dropped as stale, or was loaded and
// held nothing. A file gets an empty kindText; only folders are labelled.
QVariantList SettingsStorageScreenModel::tempEntries() const {
    QVariantList out;
    if (!m_tempList) return out;
    for (const StorageFileEntry& e : *m_tempList)
        out.append(QVariantMap{
            {QStringLiteral("name"), e.name},
            {QStringLiteral("sizeText"), sizeText(e.bytes)},
            {QStringLiteral("isDirectory"), e.isDirectory},
            {QStringLiteral("kindText"), e.isDirectory ? m_l10n.text(kPageFolder) : QString()}});
    return out;
}

// Texts for the confirmation of one action. An unknown name, and the vacuum, which needs no
// confirmation, give an empty map. The three simple clean-ups share the "Clear" button and the
// default look, while the two wipes set both themselves.
QVariantMap SettingsStorageScreenModel::dialogFor(const QString& name) const {
    const auto action = actionFromName(name);
    if (!action || *action == Action::vacuumDb) return {};
    const TextPair* title = nullptr;
    const TextPair* body = nullptr;
    const TextPair* confirm = &kPageClear;
    QString look = QStringLiteral("default");
    switch (*action) {
        case Action::clearCaches:
            title = &kPageClearCachesTitle;
            body = &kPageClearCachesBody;
            break;
        case Action::clearTemp:
            title = &kPageClearTempTitle;
            body = &kPageClearTempBody;
            break;
        case Action::clearUpdates:
            title = &kPageClearUpdatesTitle;
            body = &kPageClearUpdatesBody;
            break;
        case Action::emptyChats:
            title = &kPageEmptyChatsDialogTitle;
            body = &kPageEmptyChatsBody;
            confirm = &kPageEmptyChatsConfirm;
            look = QStringLiteral("destructive");
            break;
        case Action::fullReset:
            title = &kPageFullResetDialogTitle;
            body = &kPageFullResetBody;
            confirm = &kPageFullResetConfirm;
            look = QStringLiteral("safe");
            break;
        // Already ruled out above, but named so that the switch covers each action. Title and body
        // start as null and are dereferenced below, so a case must either set both or return.
        case Action::vacuumDb:
            return {};
    }
    return {{QStringLiteral("action"), name},
            {QStringLiteral("title"), m_l10n.text(*title)},
            {QStringLiteral("body"), m_l10n.text(*body)},
            {QStringLiteral("confirmText"), m_l10n.text(*confirm)},
            {QStringLiteral("cancelText"), m_l10n.text(kPageCancel)},
            {QStringLiteral("look"), look}};
}

// The entry point for a tapped row. Unknown names are ignored, and so is a tap while an action
// runs. The vacuum starts at once; the others only emit the signal, and nothing is deleted until
// confirmAction comes back with the same name.
void SettingsStorageScreenModel::requestAction(const QString& name) {
    const auto action = actionFromName(name);
    if (!action || m_busy) return;
    if (*action == Action::vacuumDb)
        run(*action);
    else
        emit confirmationRequested(name);
}

// Leaves the busy check to run. It matters here as well: another action may have started while the
// dialog was open, and the late confirmation is then dropped.
void SettingsStorageScreenModel::confirmAction(const QString& name) {
    const auto action = actionFromName(name);
    if (!action) return;
    run(*action);
}

// Signals only a real change, so setting the same value twice does not make the page read
// everything again.
void SettingsStorageScreenModel::setBusy(bool busy) {
    if (m_busy == busy) return;
    m_busy = busy;
    emit changed();
}

void SettingsStorageScreenModel::run(Action action) {
    if (m_busy) return;
    // The flag is set before the task is created, because a QCoro task starts running as soon as
    // it is called and may finish without ever suspending. It stays set through the new
    // measurement too, so a second action cannot start before finishRun.
    setBusy(true);
    // A closed page stops after the action: no measurement, no toast.
    QCoro::connect(runStorageAction(&m_container, action), this, [this, action](PageOutcome done) {
        // A failure that deleted nothing skips the new measurement, since the numbers on the page
        // still hold, and goes straight to the toast.
        if (!done.ok && !done.partial) {
            finishRun(action, false, done.error);
            return;
        }
        if (!done.ok) {
            // Part of the data is gone: the numbers are measured again, and
            // the toast must not say that nothing was deleted.
            QCoro::connect(refreshBreakdown(&m_breakdown), this, [this, action, done](PageOutcome) {
                finishRun(action, false, done.error, true);
            });
            return;
        }
        QCoro::connect(refreshBreakdown(&m_breakdown), this, [this, action](PageOutcome measured) {
            finishRun(action, measured.ok, measured.error);
        });
    });
}

// The common end of each path through run, and the place where the busy flag is released. The
// error text goes to the report; the user gets a localized toast chosen by the action.
void SettingsStorageScreenModel::finishRun(Action action, bool ok, const QString& error,
                                           bool partial) {
    AppToast& toast = m_container.read(appToastProvider);
    if (ok) {
        switch (action) {
            case Action::vacuumDb:
                toast.success(m_l10n.text(kPageVacuumDone));
                break;
            case Action::emptyChats:
                toast.success(m_l10n.text(kPageEmptyChatsDone));
                break;
            case Action::fullReset:
                toast.success(m_l10n.text(kPageFullResetDone));
                break;
            default:
                toast.success(m_l10n.text(kPageStorageCleared));
                break;
        }
    } else {
        reportUncaughtError(QStringLiteral("storage ") + actionName(action), error);
        // One general text serves every action that stopped halfway. As this branch returns early,
        // it has to release the busy flag itself.
        if (partial) {
            toast.error(m_l10n.text(kPageCleanupFailed));
            setBusy(false);
            return;
        }
        switch (action) {
            case Action::vacuumDb:
                toast.error(m_l10n.text(kPageVacuumFailed));
                break;
            case Action::emptyChats:
                toast.error(m_l10n.text(kPageEmptyChatsFailed));
                break;
            case Action::fullReset:
                toast.error(m_l10n.text(kPageFullResetFailed));
                break;
            default:
                toast.error(m_l10n.text(kPageCleanupFailed));
                break;
        }
    }
    setBusy(false);
}

// Ignored while an action runs, because run takes care of measuring afterwards. It does not set
// the busy flag itself. A success needs no toast, as the new numbers show it; only a failure is
// reported and shown.
void SettingsStorageScreenModel::rescan() {
    if (m_busy) return;
    QCoro::connect(refreshBreakdown(&m_breakdown), this, [this](PageOutcome measured) {
        if (measured.ok) return;
        reportUncaughtError(QStringLiteral("storage rescan"), measured.error);
        m_container.read(appToastProvider).error(m_l10n.text(kPageMeasureFailed));
    });
}

// Nothing is emitted here: the notifier's own changed signal, connected in the constructor, makes
// the page read the switch and its subtitle again.
void SettingsStorageScreenModel::setPrefetchEnabled(bool enabled) {
    m_prefetch.setEnabled(enabled);
}

void SettingsStorageScreenModel::toggleTempFiles() {
    // Two cases need no loading: closing an open list, and opening a list that was read for the
    // size the bucket still has. A list read at 2048 bytes opens at once while the bucket shows
    // 2048; at 4096 it is read again.
    if (m_tempExpanded || (m_tempList && m_tempListBytes == tempBytes())) {
        m_tempExpanded = !m_tempExpanded;
        emit changed();
        return;
    }
    m_tempExpanded = true;
    m_tempLoading = true;
    emit changed();
    // The size is noted before the load starts and stored with the result. If the bucket changes
    // size meanwhile, the stored number no longer matches and the next expansion reads the list
    // again.
    const qint64 shown = tempBytes();
    QCoro::connect(loadTempEntries(), this, [this, shown](QList<StorageFileEntry> entries) {
        m_tempList = std::move(entries);
        m_tempListBytes = shown;
        m_tempLoading = false;
        emit changed();
    });
}

void SettingsStorageScreenModel::onBreakdownChanged() {
    // A list taken for another size is stale: the next expansion loads again.
    if (m_tempListBytes && breakdown() && *m_tempListBytes != tempBytes()) {
        // Reached only with a finished measurement. While a new one is loading, tempBytes() is 0,
        // and without the breakdown() check in the condition each rescan would throw away a list
        // that may still be right.
        m_tempList.reset();
        m_tempListBytes.reset();
        if (m_tempExpanded && !m_tempLoading) {
            // An open list follows the new size at once.
            m_tempExpanded = false;
            // With the list gone and the expanded flag cleared, this call takes the loading path
            // instead of closing the list. It emits changed itself, hence the return right after.
            toggleTempFiles();
            return;
        }
    }
    emit changed();
}

namespace {
// Its constructor runs during start-up and ties the page name to the QML file and to a factory for
// its model. The model is created without a parent, so its lifetime is up to whoever calls the
// factory.
const PageRegistration storagePage{
    {QStringLiteral("SettingsStorageScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsStorageScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsStorageScreenModel(c);
     }}};
}  // namespace
