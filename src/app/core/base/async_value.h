#pragma once
// The state of a notifier whose value arrives asynchronously: still loading,
// a value, or the error that kept the first value from arriving. A failed
// refresh after a value keeps the value; only a notifier that never had one
// shows the error.
#include <QString>

#include <optional>
#include <utility>

template <class T>
struct AsyncValue {
    enum class Status { loading, data, error };

    Status status = Status::loading;
    std::optional<T> value;
    QString error;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T v) { return AsyncValue{Status::data, std::move(v), {}}; }
    static AsyncValue failure(QString message) {
        return AsyncValue{Status::error, std::nullopt, std::move(message)};
    }

    bool isLoading() const { return status == Status::loading; }
    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return status == Status::error; }

    // The same status with the value passed through `f` (loading and error stay).
    template <class F>
    auto whenData(F&& f) const -> AsyncValue<decltype(f(std::declval<const T&>()))> {
        using U = decltype(f(std::declval<const T&>()));
        AsyncValue<U> out;
        out.status = static_cast<typename AsyncValue<U>::Status>(status);
        out.error = error;
        if (value) out.value = f(*value);
        return out;
    }

    bool operator==(const AsyncValue&) const = default;
};
