/*
 * Turns the picked choice into either one send of the current place or a live share, and tells how
 * it went by toast. A choice travels as a string value: choose checks it and hands a duration to
 * startLive, which starts the service's task and finishes in a callback. The starting flag spans
 * that time, so a model has at most one start under way.
 */
#include "screens/chat/chat_location_share.h"

#include "core/base/task_outcome.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "services/location/live_location_service.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocationShare, "quillo.chat.location")

ChatLocationShareModel::ChatLocationShareModel(ProviderContainer& container, QString conversationId,
                                               std::function<void()> sendCurrent, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_conversationId(std::move(conversationId))
    , m_sendCurrent(std::move(sendCurrent)) {
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

QString ChatLocationShareModel::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

QString ChatLocationShareModel::title() const {
    return text(LocationShareTexts::title);
}

QString ChatLocationShareModel::body() const {
    return text(LocationShareTexts::body);
}

QVariantList ChatLocationShareModel::actions() const {
    const auto entry = [](const QString& label, const QString& value) {
        return QVariantMap{{QStringLiteral("text"), label}, {QStringLiteral("value"), value}};
    };
    // Each value after the first must also stand in kDurations, or choose drops it without a word;
    // 8 hours is 8 × 3600 = 28800.
    return {entry(text(LocationShareTexts::current), QStringLiteral("current")),
            entry(text(LocationShareTexts::minutes15), QStringLiteral("900")),
            entry(text(LocationShareTexts::hour1), QStringLiteral("3600")),
            entry(text(LocationShareTexts::hours8), QStringLiteral("28800"))};
}

void ChatLocationShareModel::choose(const QString& value) {
    if (value == QLatin1String("current")) {
        if (m_sendCurrent) m_sendCurrent();
        return;
    }
    bool ok = false;
    const int seconds = value.toInt(&ok);
    // An unlisted or unreadable value starts nothing: "900" matches the first entry, "1200"
    // matches none, and "abc" leaves ok false.
    for (int allowed : kDurations)
        if (ok && seconds == allowed) startLive(seconds);
}

void ChatLocationShareModel::startLive(int durationSec) {
    LiveLocationService& service = m_container.read(liveLocationServiceProvider);
    AppToast& toast = m_container.read(appToastProvider);
    if (service.isSharing(m_conversationId)) {
        toast.info(text(LocationShareTexts::alreadySharing));
        return;
    }
    if (m_starting) return;
    // Set before the service is called and cleared in the callback on success and failure alike;
    // left set, it would block later starts.
    m_starting = true;
    emit startingChanged();
    toast.info(text(LocationShareTexts::starting));
    auto starting = captureOutcome(service.start(m_conversationId, durationSec));
    QCoro::connect(std::move(starting), this,
                   [this](const TaskOutcome<LiveLocationService::StartOutcome>& outcome) {
                       m_starting = false;
                       emit startingChanged();
                       AppToast& toast = m_container.read(appToastProvider);
                       toast.hide();
                       // There are two ways to fail: an exception lands in outcome.error, while a
                       // refused permission is a normal result with a flag. The value is read only
                       // once ok() has ruled out the first.
                       if (!outcome.ok()) {
                           try {
                               std::rethrow_exception(outcome.error);
                           } catch (const std::exception& e) {
                               qCInfo(lcLocationShare) << "live share not started:" << e.what();
                           }
                           toast.error(text(LocationShareTexts::startFailed));
                       } else if (outcome.value->permissionDenied) {
                           toast.error(text(LocationShareTexts::permissionDenied));
                       }
                   });
}
