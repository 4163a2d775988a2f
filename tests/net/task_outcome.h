#pragma once
// QCoro 0.8's waitFor never returns when the task throws (its helper swallows
// the exception and never quits the loop), so tests wait through this wrapper,
// which turns a failure into a value.

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;

    // The failure as `E`, or nullopt when the task succeeded or failed otherwise.
    template <typename E>
    std::optional<E> errorAs() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

template <typename T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task) {
    TaskOutcome<T> outcome;
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

template <typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task) {
    return QCoro::waitFor(captureOutcome(std::move(task)));
}
