#pragma once
// Runs a task to its end and hands back its value or its error instead of
// throwing, so that a screen model can receive it with QCoro::connect (which
// must never see an exception).

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

template <class T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool ok() const { return !error; }
};

template <>
struct TaskOutcome<void> {
    std::exception_ptr error;
    bool ok() const { return !error; }
};

template <class T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task) {
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return TaskOutcome<void>{};
        } else {
            T value = co_await std::move(task);
            co_return TaskOutcome<T>{std::move(value), nullptr};
        }
    } catch (...) {
        error = std::current_exception();
    }
    if constexpr (std::is_void_v<T>)
        co_return TaskOutcome<void>{error};
    else
        co_return TaskOutcome<T>{std::nullopt, error};
}

using ErrorTextFn = std::function<QString(const std::exception&)>;

// The text of a captured error through `errorText` (default: what()).
inline QString errorTextOf(const std::exception_ptr& error, const ErrorTextFn& errorText = {}) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        try {
            return errorText ? errorText(e) : QString::fromUtf8(e.what());
        } catch (...) {
            return QString::fromUtf8(e.what());
        }
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
