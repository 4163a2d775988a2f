#pragma once
// Runs a task to completion in a test and hands back its value or rethrows
// its exception. QCoro::waitFor alone never returns when the task throws.

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace detail {
template <class T>
QCoro::Task<void> captureTask(QCoro::Task<T> task, std::optional<T>* value,
                              std::exception_ptr* error) {
    try {
        *value = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
inline QCoro::Task<void> captureVoidTask(QCoro::Task<void> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
}  // namespace detail

template <class T>
T awaitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoidTask(std::move(task), &error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor(detail::captureTask(std::move(task), &value, &error));
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
}
