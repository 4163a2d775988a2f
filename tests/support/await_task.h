#pragma once
// Runs a task to its end in a test. QCoro::waitFor alone never returns when
// the task throws (the test hangs until ctest kills it), so tests wait only
// through these:
//   awaitTask(task)         the task's value; a throw fails the test
//   awaitFailure<E>(task)   the E the task threw; success or any other
//                           exception fails the test
// A failure is reported at the caller's line with the exception's what() and
// ends the running test like an ASSERT_ (by an exception GoogleTest knows it
// has already reported), so call them from tests, fixtures and their helpers,
// never from a destructor.

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace await_task_detail {

struct NoValue {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, NoValue, T>;

template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<Stored<T>>* value,
                          std::exception_ptr* error) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            value->emplace();
        } else {
            T result = co_await std::move(task);
            value->emplace(std::move(result));
        }
    } catch (...) {
        *error = std::current_exception();
    }
}

template <class T>
void finish(QCoro::Task<T> task, std::optional<Stored<T>>* value, std::exception_ptr* error) {
    // The capturing task never throws, so waitFor always returns.
    QCoro::waitFor(capture(std::move(task), value, error));
}

inline std::string typeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return name;
}

inline std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return typeName(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "an exception not derived from std::exception";
    }
}

// Reports a fatal failure at `where` and leaves the test.
[[noreturn]] inline void failTest(const std::source_location& where, const std::string& message) {
    GTEST_FAIL_AT(where.file_name(), int(where.line())) << message;
    throw testing::AssertionException(
        testing::TestPartResult(testing::TestPartResult::kFatalFailure, where.file_name(),
                                int(where.line()), message.c_str()));
}

}  // namespace await_task_detail

template <class T>
T awaitTask(QCoro::Task<T> task, std::source_location where = std::source_location::current()) {
    using namespace await_task_detail;
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    finish(std::move(task), &value, &error);
    if (error) failTest(where, "The awaited task threw " + describe(error));
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

template <class E, class T>
E awaitFailure(QCoro::Task<T> task, std::source_location where = std::source_location::current()) {
    using namespace await_task_detail;
    std::optional<Stored<T>> value;
    std::exception_ptr error;
    finish(std::move(task), &value, &error);
    const std::string expected = typeName(typeid(E));
    if (!error) failTest(where, "Expected the task to throw " + expected + "; it succeeded");
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
    }
    failTest(where, "Expected the task to throw " + expected + "; it threw " + describe(error));
}
