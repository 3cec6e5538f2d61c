#pragma once
// A value or an `AppError`, passed up with TRY: failures are values, never exceptions.

#include "foundation/error.h"

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora {

// `E` is the error type: `AppError` for commands; the JSON reader uses its own `JsonError`.
template<typename T, typename E = AppError>
class [[nodiscard]] Result {
public:
    using ValueType = T;

    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) { }
    Result(E error) : m_data(std::in_place_index<1>, std::move(error)) { }

    bool is_error() const { return m_data.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    T& value() & { assert(!is_error()); return std::get<0>(m_data); }
    T const& value() const& { assert(!is_error()); return std::get<0>(m_data); }
    T&& value() && { assert(!is_error()); return std::get<0>(std::move(m_data)); }
    T release_value() { return std::move(value()); }

    E const& error() const { assert(is_error()); return std::get<1>(m_data); }
    E release_error() { return std::move(std::get<1>(m_data)); }

private:
    std::variant<T, E> m_data;
};

template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    using ValueType = void;

    Result() = default;
    Result(E error) : m_error(std::move(error)) { }

    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return !is_error(); }
    void value() const { assert(!is_error()); }
    void release_value() { }

    E const& error() const { assert(is_error()); return *m_error; }
    E release_error() { return std::move(*m_error); }

private:
    std::optional<E> m_error;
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
