#pragma once
// A value or the error that prevented it, for code that must not throw (the byte-level readers).
// std::expected needs C++23 with our compiler; this is the small part of it that we use.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qm {

// An error message with context, innermost first: "name offset 0x1A40 past the name table".
// Callers add their own context in front with `within`, so a specific message is never replaced
// by a generic one.
struct Error {
    std::string message;

    Error within(const std::string &context) const { return Error{context + ": " + message}; }
};

template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(Error error) : state_(std::move(error)) {}

    bool hasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T &value() & {
        assert(hasValue());
        return std::get<0>(state_);
    }
    const T &value() const & {
        assert(hasValue());
        return std::get<0>(state_);
    }
    T &&value() && {
        assert(hasValue());
        return std::get<0>(std::move(state_));
    }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const Error &error() const {
        assert(!hasValue());
        return std::get<1>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// For an operation that gives no value: success or the error that prevented it. `return {};`
// reports success.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Error error) : error_(std::move(error)) {}

    bool hasValue() const { return !error_; }
    explicit operator bool() const { return hasValue(); }

    const Error &error() const {
        assert(!hasValue());
        return *error_;
    }

private:
    std::optional<Error> error_;
};

} // namespace qm
