/*
 * Takes a pending offer from the notifier, checks the device and asks the user whether to switch
 * on biometric sign-in. An offer first passes through considerOffer, which awaits readReadiness
 * and opens the dialog, then through answer, which awaits confirmIdentity before it calls the
 * service's enable. m_checking and m_dialogOpen keep a second check from starting while one runs
 * or the dialog is open. m_shown holds the offer on display, email and password included, until
 * answer takes it out.
 */
#include "widgets/session/biometric_enrollment_listener.h"

#include "core/base/task_outcome.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"

#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcBiometric)

namespace {
const TextPair kTitle{"Use biometric sign-in?", "Biometrikus bejelentkezés?"};
const TextPair kBody{
    "Sign back in with Face ID or fingerprint after you sign out on this device. Your password "
    "is stored securely on this computer.",
    "Jelentkezz be arcazonosítóval vagy ujjlenyomattal, miután kijelentkeztél ezen az eszközön. "
    "A jelszavad biztonságosan tárolódik ezen a számítógépen."};
const TextPair kNotNow{"Not now", "Most nem"};
const TextPair kEnable{"Enable", "Bekapcsolás"};
const TextPair kEnabled{"Biometric sign-in enabled", "Biometrikus bejelentkezés bekapcsolva"};

struct Readiness {
    bool supported = false;
    bool enabled = false;
};

// Whether sign-in is already enabled is asked only on a supported device; otherwise enabled keeps
// its default of false.
QCoro::Task<Readiness> readReadiness(BiometricLoginService* service) {
    Readiness r;
    auto isDeviceSupportedTask = service->isDeviceSupported();
    r.supported = co_await std::move(isDeviceSupportedTask);
    if (!r.supported) co_return r;
    auto isEnabledTask = service->isEnabled();
    r.enabled = co_await std::move(isEnabledTask);
    co_return r;
}

// Both parameters are copied into the coroutine frame, so this l10n pointer is still held while
// the system prompt is open.
QCoro::Task<bool> confirmIdentity(BiometricLoginService* service, LocalizationsPtr l10n) {
    const QString reason = BiometricLoginService::enableReason(*l10n);
    auto authenticating = service->authenticate(l10n, reason);
    const bool ok = co_await std::move(authenticating);
    co_return ok;
}
}  // namespace

BiometricEnrollmentListenerModel::BiometricEnrollmentListenerModel(
    BiometricEnrollmentNotifier& offers, BiometricLoginService& service,
    LocalizationsNotifier& l10n, AppToast* toast, QObject* parent)
    : QObject(parent), m_offers(offers), m_service(service), m_l10n(l10n), m_toast(toast) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
    // A change to no offer is ignored, so clearing the notifier does not start another check.
    m_offers.listen(this, [this](const auto&, const auto& next) {
        // Looked at once the current frame is done, if the listener still exists.
        if (next) QTimer::singleShot(0, this, &BiometricEnrollmentListenerModel::considerOffer);
    });
}

QString BiometricEnrollmentListenerModel::title() const {
    return m_l10n.text(kTitle);
}

QString BiometricEnrollmentListenerModel::body() const {
    return m_l10n.text(kBody);
}

QString BiometricEnrollmentListenerModel::dismissText() const {
    return m_l10n.text(kNotNow);
}

QString BiometricEnrollmentListenerModel::confirmText() const {
    return m_l10n.text(kEnable);
}

void BiometricEnrollmentListenerModel::setDialogOpen(bool open) {
    if (m_dialogOpen == open) return;
    m_dialogOpen = open;
    emit dialogOpenChanged();
}

void BiometricEnrollmentListenerModel::considerOffer() {
    // One dialog at a time; an offer that comes meanwhile is cleared with it.
    if (m_dialogOpen || m_checking || !m_offers.state()) return;
    m_checking = true;
    QCoro::connect(readReadiness(&m_service), this, [this](Readiness r) {
        m_checking = false;
        // The offer is tested again because it can be withdrawn while the service is being asked.
        if (!r.supported || r.enabled || !m_offers.state()) {
            m_offers.clear();
            return;
        }
        // The offer is read now, not before the wait, so the dialog stands for the latest one.
        m_shown = m_offers.state();
        setDialogOpen(true);
    });
}

void BiometricEnrollmentListenerModel::answer(bool enable) {
    if (!m_dialogOpen) return;
    // The offer is taken out and the dialog marked closed before anything else runs. If closing
    // the dialog makes QML call answer again, that call returns at the check above.
    const std::optional<BiometricEnrollmentOffer> offer = std::exchange(m_shown, std::nullopt);
    setDialogOpen(false);
    m_offers.clear();
    if (!enable || !offer) return;
    // The lambda carries its own copy of the offer, since m_shown is already empty and the
    // notifier cleared. A refused confirmation reports false without a toast, while a failure in
    // enable is also logged and shown. "Not now" emits no enableFinished.
    QCoro::connect(
        confirmIdentity(&m_service, m_l10n.state()), this, [this, offer](bool confirmed) {
            if (!confirmed) {
                emit enableFinished(false);
                return;
            }
            QCoro::connect(captureOutcome(m_service.enable(offer->email, offer->password)), this,
                           [this](const TaskOutcome<void>& outcome) {
                               if (!outcome.ok()) {
                                   const QString text = errorTextOf(outcome.error);
                                   qCWarning(lcBiometric).noquote()
                                       << "enabling biometric sign-in failed:" << text;
                                   if (m_toast) m_toast->error(text);
                                   emit enableFinished(false);
                                   return;
                               }
                               if (m_toast) m_toast->success(m_l10n.text(kEnabled));
                               emit enableFinished(true);
                           });
        });
}
