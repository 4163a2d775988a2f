#pragma once
// An optional value that its copies share until one of them changes it.
//
// For the parts of a record that most records lack and that are large when
// present: a message's media, location, contact card, sticker, emoji and
// quote take some 870 bytes inline as std::optional, on every message, and a
// chat copies its whole message list when a page of history comes in and
// again into the rows of its view. Here an absent part costs one pointer and
// a copy of the record copies no part.
//
// It reads like std::optional (has_value, *, ->, value, value_or, reset,
// emplace, comparison with std::nullopt) and converts to and from it, so a
// field can change type without its readers changing. Writing through a
// non-const *, -> or value() first gives this copy a value of its own.
#include <QSharedData>

#include <optional>
#include <utility>

template <typename T>
class SharedOptional {
public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value) : m_box(new Box{value}) {}
    SharedOptional(T&& value) : m_box(new Box{std::move(value)}) {}
    SharedOptional(const std::optional<T>& value) {
        if (value) m_box = new Box{*value};
    }
    SharedOptional(std::optional<T>&& value) {
        if (value) m_box = new Box{std::move(*value)};
    }

    SharedOptional& operator=(std::nullopt_t) {
        m_box.reset();
        return *this;
    }

    bool has_value() const { return bool(m_box); }
    explicit operator bool() const { return has_value(); }

    const T& operator*() const { return m_box->value; }
    const T* operator->() const { return &m_box->value; }
    T& operator*() { return mutableValue(); }
    T* operator->() { return &mutableValue(); }

    const T& value() const {
        if (!m_box) throw std::bad_optional_access();
        return m_box->value;
    }
    T& value() {
        if (!m_box) throw std::bad_optional_access();
        return mutableValue();
    }
    template <typename U>
    T value_or(U&& fallback) const {
        return m_box ? m_box->value : static_cast<T>(std::forward<U>(fallback));
    }

    template <typename... Args>
    T& emplace(Args&&... args) {
        m_box = new Box{T(std::forward<Args>(args)...)};
        return m_box->value;
    }
    void reset() { m_box.reset(); }

    std::optional<T> toOptional() const {
        return m_box ? std::optional<T>(m_box->value) : std::nullopt;
    }
    operator std::optional<T>() const { return toOptional(); }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        if (a.m_box == b.m_box) return true;
        if (!a.m_box || !b.m_box) return false;
        return a.m_box->value == b.m_box->value;
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.m_box; }

private:
    struct Box : QSharedData {
        explicit Box(const T& v) : value(v) {}
        explicit Box(T&& v) : value(std::move(v)) {}
        Box(const Box& other) : QSharedData(), value(other.value) {}
        T value;
    };

    T& mutableValue() {
        m_box.detach();
        return m_box->value;
    }

    QExplicitlySharedDataPointer<Box> m_box;
};
