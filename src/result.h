/*
 * Carries a success or an AppError out of a function, and TRY unwraps it in the caller. The
 * constructors are implicit, so a function can return a plain value or an error directly. TRY
 * evaluates its expression once into a local, then calls is_error, release_error and
 * release_value, so both forms of Result must offer these; it also needs GNU statement
 * expressions.
 */
#pragma once
// A value or an `AppError`, passed up with TRY: failures are values, never exceptions.

#include "error.h"

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora {

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) { }
    Result(AppError error) : m_data(std::in_place_index<1>, std::move(error)) { }

    // The alternatives are told apart by index, 0 for the value and 1 for the error, as the
    // constructors set them.
    bool is_error() const { return m_data.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    // With asserts compiled out, std::get still throws std::bad_variant_access when an error is
    // held.
    T& value() & { assert(!is_error()); return std::get<0>(m_data); }
    T const& value() const& { assert(!is_error()); return std::get<0>(m_data); }
    T&& value() && { assert(!is_error()); return std::get<0>(std::move(m_data)); }
    // The Result still reports success afterwards, but its value has been moved from.
    T release_value() { return std::move(value()); }

    AppError const& error() const { assert(is_error()); return std::get<1>(m_data); }
    AppError release_error() { return std::move(std::get<1>(m_data)); }

private:
    std::variant<T, AppError> m_data;
};

// A variant can't hold void, so here a flag beside the error marks failure.
template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(AppError error) : m_error(std::move(error)), m_failed(true) { }

    bool is_error() const { return m_failed; }
    explicit operator bool() const { return !m_failed; }
    void value() const { assert(!m_failed); }
    // Empty, so that TRY can end with the same call for both forms; its result is then void.
    void release_value() { }

    AppError const& error() const { assert(m_failed); return m_error; }
    AppError release_error() { return std::move(m_error); }

private:
    // Only a placeholder until a failure is stored; m_failed alone decides the state.
    AppError m_error { AppError::io(std::string()) };
    bool m_failed { false };
};

}

// Evaluates a Result; on failure returns its error from the enclosing function, else yields the value.
#define TRY(expression)                                  \
    ({                                                   \
        auto _velmora_try = (expression);                \
        if (_velmora_try.is_error())                     \
            return _velmora_try.release_error();         \
        _velmora_try.release_value();                    \
    })
