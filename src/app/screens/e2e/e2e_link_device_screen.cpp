/*
 * Drives the transfer screen through coroutines started by the page's calls, a one-second timer
 * and the vault's change signal. Showing goes from a random PIN to the sealed seed to a countdown,
 * then round again. Linking takes picture bytes from the vault or a file, decodes them, waits for
 * the PIN, opens the code and imports the seed. The flows share m_alive, which tells them after a
 * wait whether the screen still exists, and a count of running flows behind isIdle(). Failures are
 * caught within the flows and logged, and those the user needs to know of become toasts.
 */
#include "screens/e2e/e2e_link_device_screen.h"

#include "services/journal/journal_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "e2e/e2e_service.h"
#include "e2e/key_transfer.h"
#include "e2e/visual_code/visual_code_decoder.h"
#include "e2e/visual_code/visual_code_raster.h"
#include "screens/e2e/e2e_link_device_texts.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLinkDevice, "quillo.e2e.link")

namespace T = E2eLinkDeviceTexts;

namespace {

// Counts a flow as running for as long as it lives. A flow can outlive the
// screen (the user leaves while a code is sealed or the vault answers), so
// the count is only touched while the screen is still there.
struct Running {
    int& count;
    std::shared_ptr<bool> alive;
    Running(int& c, std::shared_ptr<bool> a) : count(c), alive(std::move(a)) { ++count; }
    ~Running() {
        if (*alive) --count;
    }
    // A copy would lower the count twice for a single increment, so copying is ruled out.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

}  // namespace

E2eLinkDeviceScreenModel::E2eLinkDeviceScreenModel(Deps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)) {
    // countdownText holds a translated label but notifies through countdownChanged, so a language
    // switch has to emit that signal as well as textsChanged.
    m_deps.l10n->onSwitch(this, [this] {
        emit textsChanged();
        emit countdownChanged();
    });
    // The screen opens on the link side; the first code is made at once.
    watchVault(true);
    // This runs although the show side is hidden at first, so a code is usually ready when the
    // user switches over.
    regenerate();
}

// Flows still waiting hold their own copy of this pointer. Setting the shared value to false
// before the members go is what tells them to leave the model alone when they resume.
E2eLinkDeviceScreenModel::~E2eLinkDeviceScreenModel() {
    *m_alive = false;
}

// The text getters ask the localizations on each call and cache nothing, so textsChanged is enough
// to make the page read them again in the new language.
QString E2eLinkDeviceScreenModel::titleText() const {
    return m_deps.l10n->text(T::title);
}
QString E2eLinkDeviceScreenModel::showSegmentText() const {
    return m_deps.l10n->text(T::showSegment);
}
QString E2eLinkDeviceScreenModel::linkSegmentText() const {
    return m_deps.l10n->text(T::linkSegment);
}
QString E2eLinkDeviceScreenModel::instructionText() const {
    return m_deps.l10n->text(T::instruction);
}
QString E2eLinkDeviceScreenModel::regenerateText() const {
    return m_deps.l10n->text(T::regenerate);
}
QString E2eLinkDeviceScreenModel::sendToVaultText() const {
    return m_deps.l10n->text(T::sendToVault);
}
QString E2eLinkDeviceScreenModel::linkHintText() const {
    return m_deps.l10n->text(T::linkHint);
}
QString E2eLinkDeviceScreenModel::loadFromVaultText() const {
    return m_deps.l10n->text(T::loadFromVault);
}
QString E2eLinkDeviceScreenModel::loadImageText() const {
    return m_deps.l10n->text(T::loadImage);
}
QString E2eLinkDeviceScreenModel::pinTitleText() const {
    return m_deps.l10n->text(T::pinTitle);
}
QString E2eLinkDeviceScreenModel::pinHintText() const {
    return m_deps.l10n->text(T::pinHint);
}
QString E2eLinkDeviceScreenModel::pinCancelText() const {
    return m_deps.l10n->text(T::pinCancel);
}
QString E2eLinkDeviceScreenModel::pinConfirmText() const {
    return m_deps.l10n->text(T::pinConfirm);
}
QString E2eLinkDeviceScreenModel::imageFilterText() const {
    return m_deps.l10n->text(T::imageFilter);
}

// The seconds are padded to two digits: with 7 left, the English text reads "Code expires in
// 0:07".
QString E2eLinkDeviceScreenModel::countdownText() const {
    return m_deps.l10n->text(T::countdown) + QStringLiteral(" 0:") +
           QStringLiteral("%1").arg(m_secondsLeft, 2, 10, QLatin1Char('0'));
}

// Splits the row between six boxes after taking off the margins. A 360 px window gives 360 - 128 =
// 232, less 40 is 192, so 32 px a box. Narrow windows stop at 28 px, and wide ones at (296 - 40) /
// 6, about 42.7 px.
double E2eLinkDeviceScreenModel::pinBoxWidth(double windowWidth) {
    const double row = std::clamp(windowWidth - 128, 180.0, 296.0) - 40;
    return std::clamp(row / 6, 28.0, 46.0);
}

// A flow waiting for the PIN still counts as running. The countdown between two codes does not, as
// it is a timer and not a flow.
bool E2eLinkDeviceScreenModel::isIdle() const {
    return m_running == 0;
}

// The busy flags share one signal, which also renews canSendToVault. It is emitted only on a real
// change, so setting a flag twice is harmless.
void E2eLinkDeviceScreenModel::setBusy(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    emit busyChanged();
}

void E2eLinkDeviceScreenModel::setShowSide(bool show) {
    if (m_showSide == show) return;
    m_showSide = show;
    // The link side listens to the vault only while it is shown.
    watchVault(!show);
    emit sideChanged();
}

// The old connection is dropped first, so calling this twice with true cannot leave two listeners.
// Turning it on also fetches at once, because changes made while nobody listened would otherwise
// go unnoticed.
void E2eLinkDeviceScreenModel::watchVault(bool on) {
    QObject::disconnect(m_vaultWatch);
    if (!on) return;
    m_vaultWatch = connect(m_deps.vault, &E2eLinkVaultService::changed, this, [this] {
        fireAndForget(refreshVaultStatus(), QStringLiteral("link vault status"));
    });
    fireAndForget(refreshVaultStatus(), QStringLiteral("link vault status"));
}

void E2eLinkDeviceScreenModel::regenerate() {
    fireAndForget(runRegenerate(), QStringLiteral("link code"));
}

QCoro::Task<void> E2eLinkDeviceScreenModel::runRegenerate() {
    Running running(m_running, m_alive);
    // The flow needs its own copy of the pointer, taken before the first wait: once the screen is
    // gone, m_alive itself can no longer be read.
    const auto alive = m_alive;
    // A tick during sealing would go on counting down for the code just cleared and could start
    // another renewal.
    if (m_countdown) m_countdown->stop();
    setBusy(m_generating, true);
    m_code.clear();  // the PIN stays on show until the new one is ready
    emit codeChanged();
    try {
        const QString pin = KeyTransfer::randomPin();
        // Reading the seed lies inside the try, so a failure here ends in the same toast as a
        // failed sealing.
        const QByteArray seed = m_deps.e2e->exportIdentitySeed();
        auto sealing = KeyTransfer::seal(seed, pin);
        const QByteArray code = co_await std::move(sealing);
        if (!*alive) co_return;
        // PIN and code are replaced together, and only after sealing succeeded, so the PIN on show
        // fits the code beside it.
        m_pin = pin;
        m_code = code;
        m_secondsLeft = kCodeLifeSeconds;
        setBusy(m_generating, false);
        emit codeChanged();
        emit countdownChanged();
        if (!m_countdown) {
            // The timer is made once and restarted for later codes, which keeps tick() connected a
            // single time.
            m_countdown = m_deps.clock->createTimer(this);
            connect(m_countdown.get(), &AppTimer::timeout, this, [this] { tick(); });
        }
        m_countdown->start(1000);
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        qCWarning(lcLinkDevice) << "Sealing the transfer code failed:" << e.what();
        // The code stays empty and the countdown stopped after a failure, so there is no automatic
        // retry; the next attempt comes from regenerate().
        setBusy(m_generating, false);
        m_deps.toast->error(m_deps.l10n->text(T::sealFailed));
    }
}

// After 60 ticks the count reaches 0 and a new code is made. The new flow stops the timer at once,
// so the count does not run below zero.
void E2eLinkDeviceScreenModel::tick() {
    --m_secondsLeft;
    emit countdownChanged();
    if (m_secondsLeft <= 0) regenerate();
}

// Refuses while a code is being made, when there is none, or while an upload is running.
void E2eLinkDeviceScreenModel::sendToVault() {
    if (!canSendToVault()) return;
    fireAndForget(runSendToVault(), QStringLiteral("link vault upload"));
}

QCoro::Task<void> E2eLinkDeviceScreenModel::runSendToVault() {
    Running running(m_running, m_alive);
    const auto alive = m_alive;
    setBusy(m_sending, true);
    try {
        auto drawing = rasterVisualCodePng(m_code);
        const QByteArray png = co_await std::move(drawing);
        if (!*alive) co_return;
        auto uploading = m_deps.vault->uploadPng(png);
        co_await std::move(uploading);
        if (!*alive) co_return;
        m_deps.toast->success(m_deps.l10n->text(T::uploadDone));
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        qCWarning(lcLinkDevice) << "Link vault upload failed:" << e.what();
        m_deps.toast->error(m_deps.l10n->text(T::uploadFailed));
    }
    if (*alive) setBusy(m_sending, false);
}

QCoro::Task<void> E2eLinkDeviceScreenModel::refreshVaultStatus() {
    Running running(m_running, m_alive);
    const auto alive = m_alive;
    E2eLinkVaultStatus status;
    try {
        auto fetching = m_deps.vault->fetchStatus();
        status = co_await std::move(fetching);
    } catch (const std::exception& e) {
        qCInfo(lcLinkDevice) << "Link vault status failed:" << e.what();
        // A vault that cannot be reached is treated as holding no code. This check runs in the
        // background, so the failure is logged without a toast.
        status = E2eLinkVaultStatus::inactive();
    }
    if (!*alive) co_return;
    if (status == m_vaultStatus) co_return;
    m_vaultStatus = status;
    emit vaultChanged();
}

// The vault and the image file share one lock: while either is loading, the other cannot start.
void E2eLinkDeviceScreenModel::loadFromVault() {
    if (m_vaultLoading || m_imageLoading) return;
    fireAndForget(runLoadFromVault(), QStringLiteral("link vault download"));
}

QCoro::Task<void> E2eLinkDeviceScreenModel::runLoadFromVault() {
    Running running(m_running, m_alive);
    const auto alive = m_alive;
    setBusy(m_vaultLoading, true);
    try {
        auto downloading = m_deps.vault->downloadActivePng();
        const auto png = co_await std::move(downloading);
        if (!*alive) co_return;
        if (!png) {
            // No picture means the vault has no active code any more. The status is fetched again
            // before the toast, so vaultActive is up to date when the user reads that the code
            // expired.
            setBusy(m_vaultLoading, false);
            auto refreshing = refreshVaultStatus();
            co_await std::move(refreshing);
            if (!*alive) co_return;
            m_deps.toast->error(m_deps.l10n->text(T::vaultExpired));
            co_return;
        }
        auto importing = decodeAndImport(*png, &E2eLinkDeviceScreenModel::m_vaultLoading);
        co_await std::move(importing);
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        qCInfo(lcLinkDevice) << "Loading from the link vault failed:" << e.what();
        setBusy(m_vaultLoading, false);
        m_deps.toast->error(m_deps.l10n->text(T::unreadable));
    }
}

// The flag is raised before the file is chosen, which blocks a vault load while the picker is
// open. The view must answer with imagePicked() or imagePickCancelled(), or both ways of loading
// stay blocked.
void E2eLinkDeviceScreenModel::beginImagePick() {
    if (m_vaultLoading || m_imageLoading) return;
    setBusy(m_imageLoading, true);
    emit pickImageRequested();
}

void E2eLinkDeviceScreenModel::imagePickCancelled() {
    setBusy(m_imageLoading, false);
}

// A URL that is not a local file is passed on as its text; if it cannot be opened, the flow ends
// with the unreadable toast.
void E2eLinkDeviceScreenModel::imagePicked(const QUrl& file) {
    setBusy(m_imageLoading, true);
    fireAndForget(runLoadFromImage(file.isLocalFile() ? file.toLocalFile() : file.toString()),
                  QStringLiteral("code image"));
}

QCoro::Task<void> E2eLinkDeviceScreenModel::runLoadFromImage(QString path) {
    Running running(m_running, m_alive);
    const auto alive = m_alive;
    try {
        QFile file(path);
        // Throwing sends an unopenable file through the same handler as a failed decoding, which
        // clears the flag and shows the toast.
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot open the image file");
        auto importing = decodeAndImport(file.readAll(), &E2eLinkDeviceScreenModel::m_imageLoading);
        co_await std::move(importing);
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        qCInfo(lcLinkDevice) << "Reading the code image failed:" << e.what();
        setBusy(m_imageLoading, false);
        m_deps.toast->error(m_deps.l10n->text(T::unreadable));
    }
}

// The picture's code, decoded off the UI thread, then imported; an unreadable
// picture ends the wait with a toast.
QCoro::Task<void> E2eLinkDeviceScreenModel::decodeAndImport(QByteArray png,
                                                            bool E2eLinkDeviceScreenModel::*busy) {
    // The member pointer names the caller's busy flag, so both sources can share this flow. If
    // decoding throws, the flag is still set and the caller's handler clears it.
    const auto alive = m_alive;
    auto decoding = decodeVisualCodeInBackground(png);
    const auto code = co_await std::move(decoding);
    if (!*alive) co_return;
    // Loading ends here, before the PIN is asked for, so the page does not look busy while the
    // user types.
    setBusy(this->*busy, false);
    if (!code) {
        m_deps.toast->error(m_deps.l10n->text(T::unreadable));
        co_return;
    }
    auto handling = onScannedBlob(*code);
    co_await std::move(handling);
}

// Opens the dialog and sleeps until pinAnswered arrives from submitPin() or cancelPin(). An empty
// result means the user dismissed it.
QCoro::Task<QString> E2eLinkDeviceScreenModel::askPin() {
    m_pinDialogOpen = true;
    emit pinDialogChanged();
    auto answering = qCoro(this, &E2eLinkDeviceScreenModel::pinAnswered);
    const QString pin = co_await std::move(answering);
    co_return pin;
}

// Surrounding spaces are dropped, so " 123456 " is accepted. Any other length is ignored and
// leaves the dialog open. Only the length is checked here, not that the characters are digits.
void E2eLinkDeviceScreenModel::submitPin(const QString& text) {
    const QString pin = text.trimmed();
    if (!m_pinDialogOpen || pin.size() != 6) return;
    // The flag falls before the answer is sent, so the waiting flow finds the dialog closed and a
    // second answer is ignored.
    m_pinDialogOpen = false;
    emit pinDialogChanged();
    emit pinAnswered(pin);
}

void E2eLinkDeviceScreenModel::cancelPin() {
    if (!m_pinDialogOpen) return;
    m_pinDialogOpen = false;
    emit pinDialogChanged();
    emit pinAnswered(QString());
}

// Returns true only after an import. A dismissed dialog gives an empty PIN, which fails the length
// check and ends with codeHandled(false) and no toast.
QCoro::Task<bool> E2eLinkDeviceScreenModel::onScannedBlob(QByteArray code) {
    const auto alive = m_alive;
    auto asking = askPin();
    const QString pin = co_await std::move(asking);
    if (!*alive || pin.size() != 6) {
        if (*alive) emit codeHandled(false);
        co_return false;
    }
    try {
        auto opening = KeyTransfer::open(code, pin);
        QByteArray seed = co_await std::move(opening);
        if (!*alive) co_return false;
        auto importing = m_deps.e2e->importIdentityFromTransfer(seed);
        seed.fill('\0');
        co_await std::move(importing);
        if (m_deps.afterImport) m_deps.afterImport();
        if (!*alive) co_return true;
        m_deps.toast->success(m_deps.l10n->text(T::imported));
        emit codeHandled(true);
        // Closing comes last: no member is used after it, so the page may go away.
        if (m_deps.close) m_deps.close();
        co_return true;
    } catch (const std::exception& e) {
        if (!*alive) co_return false;
        qCInfo(lcLinkDevice) << "Importing the identity failed:" << e.what();
        // A wrong PIN, a damaged code and a failed import all arrive here and share one message.
        m_deps.toast->error(m_deps.l10n->text(T::importFailed));
        emit codeHandled(false);
        co_return false;
    }
}

namespace {
// Ties the page's name to its QML file and to the factory that builds its model. The model keeps
// plain pointers to the container's services, so these must outlive the screen.
const PageRegistration linkDevicePage{
    {QStringLiteral("E2eLinkDeviceScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/e2e/E2eLinkDeviceScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         E2eLinkDeviceScreenModel::Deps deps;
         deps.e2e = &c.read(e2eServiceProvider);
         deps.vault = &c.read(e2eLinkVaultServiceProvider);
         deps.toast = &c.read(appToastProvider);
         deps.l10n = &c.read(appLocalizationsProvider);
         deps.clock = &c.read(clockProvider).clock();
         AppNavigator* navigator = &c.read(appNavigatorProvider);
         deps.close = [navigator] { return navigator->canPop() && navigator->pop(); };
         // The imported identity opens the server's journal vault: sync with
         // it, then read the journal again.
         ProviderContainer* container = &c;
         // The journal is looked up when the import finishes, not when the page opens.
         deps.afterImport = [container] {
             fireAndForget(container->read(journalProvider).refresh(),
                           QStringLiteral("journal after identity import"));
         };
         return new E2eLinkDeviceScreenModel(std::move(deps));
     }}};
}  // namespace
