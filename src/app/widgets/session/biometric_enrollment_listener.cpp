#include "widgets/session/biometric_enrollment_listener.h"

#include "core/base/task_outcome.h"
#include "core/shell/toasts.h"

#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcBiometric)

namespace {
struct Readiness {
    bool supported = false;
    bool enabled = false;
};

QCoro::Task<Readiness> readReadiness(BiometricLoginService* service) {
    Readiness r;
    r.supported = co_await service->isDeviceSupported();
    if (!r.supported) co_return r;
    r.enabled = co_await service->isEnabled();
    co_return r;
}

QCoro::Task<bool> confirmIdentity(BiometricLoginService* service, bool hungarian) {
    const bool ok =
        co_await service->authenticate(hungarian, BiometricLoginService::enableReason(hungarian));
    co_return ok;
}
}  // namespace

BiometricEnrollmentListenerModel::BiometricEnrollmentListenerModel(
    BiometricEnrollmentNotifier& offers, BiometricLoginService& service, AppToast* toast,
    QObject* parent)
    : QObject(parent), offers_(offers), service_(service), toast_(toast) {
    offers_.listen(this, [this](const auto&, const auto& next) {
        // Looked at once the current frame is done, if the listener still exists.
        if (next) QTimer::singleShot(0, this, &BiometricEnrollmentListenerModel::considerOffer);
    });
}

void BiometricEnrollmentListenerModel::setLocale(const QString& locale) {
    if (locale_ == locale) return;
    locale_ = locale;
    emit localeChanged();
}

QString BiometricEnrollmentListenerModel::title() const {
    return hungarian() ? QStringLiteral("Biometrikus bejelentkezés?")
                       : QStringLiteral("Use biometric sign-in?");
}

QString BiometricEnrollmentListenerModel::body() const {
    return hungarian() ? QStringLiteral(
                             "Jelentkezz be arcazonosítóval vagy ujjlenyomattal, miután "
                             "kijelentkeztél ezen az eszközön. A jelszavad biztonságosan "
                             "tárolódik a telefonon.")
                       : QStringLiteral(
                             "Sign back in with Face ID or fingerprint after you sign out on "
                             "this device. Your password is stored securely on this phone.");
}

QString BiometricEnrollmentListenerModel::dismissText() const {
    return hungarian() ? QStringLiteral("Most nem") : QStringLiteral("Not now");
}

QString BiometricEnrollmentListenerModel::confirmText() const {
    return hungarian() ? QStringLiteral("Bekapcsolás") : QStringLiteral("Enable");
}

void BiometricEnrollmentListenerModel::setDialogOpen(bool open) {
    if (dialogOpen_ == open) return;
    dialogOpen_ = open;
    emit dialogOpenChanged();
}

void BiometricEnrollmentListenerModel::considerOffer() {
    // One dialog at a time; an offer that comes meanwhile is cleared with it.
    if (dialogOpen_ || checking_ || !offers_.state()) return;
    checking_ = true;
    QCoro::connect(readReadiness(&service_), this, [this](Readiness r) {
        checking_ = false;
        if (!r.supported || r.enabled || !offers_.state()) {
            offers_.clear();
            return;
        }
        shown_ = offers_.state();
        setDialogOpen(true);
    });
}

void BiometricEnrollmentListenerModel::answer(bool enable) {
    if (!dialogOpen_) return;
    const std::optional<BiometricEnrollmentOffer> offer = std::exchange(shown_, std::nullopt);
    setDialogOpen(false);
    offers_.clear();
    if (!enable || !offer) return;
    QCoro::connect(confirmIdentity(&service_, hungarian()), this, [this, offer](bool confirmed) {
        if (!confirmed) {
            emit enableFinished(false);
            return;
        }
        QCoro::connect(
            captureOutcome(service_.enable(offer->email, offer->password)), this,
            [this](const TaskOutcome<void>& outcome) {
                if (!outcome.ok()) {
                    const QString text = errorTextOf(outcome.error);
                    qCWarning(lcBiometric).noquote()
                        << "enabling biometric sign-in failed:" << text;
                    if (toast_) toast_->error(text);
                    emit enableFinished(false);
                    return;
                }
                if (toast_)
                    toast_->success(hungarian()
                                        ? QStringLiteral("Biometrikus bejelentkezés bekapcsolva")
                                        : QStringLiteral("Biometric sign-in enabled"));
                emit enableFinished(true);
            });
    });
}
