#pragma once
// Errors travel as values: a Result holds either the value or an Error, which says what kind of
// failure it is and carries the message the user will see.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace harvik {

enum class ErrorKind {
    Cancelled, // the user stopped the operation; nothing to report
    BadInput,  // a command line, setting or request names something invalid
    File,      // a file or folder could not be opened, read, written or created
    Format,    // a file's or block's content is malformed or of an unsupported kind
    Device,    // the USB device (or the simulator standing in for it) failed or answered wrongly
    Internal,  // the program asked for something it should not have; a defect, not a user error
};

struct Error {
    ErrorKind kind;
    std::string message;
    int code = 0; // the USB or system status behind a Device failure, 0 when there is none

    static Error cancelled() { return {ErrorKind::Cancelled, {}}; }
    static Error badInput(std::string text) { return {ErrorKind::BadInput, std::move(text)}; }
    static Error file(std::string text) { return {ErrorKind::File, std::move(text)}; }
    static Error format(std::string text) { return {ErrorKind::Format, std::move(text)}; }
    static Error device(std::string text, int status = 0) {
        return {ErrorKind::Device, std::move(text), status};
    }
    static Error internal(std::string text) { return {ErrorKind::Internal, std::move(text)}; }
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& failure() const { return std::get<1>(state_); }
    ErrorKind kind() const { return failure().kind; }
    const std::string& error() const { return failure().message; }

private:
    std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    [[nodiscard]] bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const Error& failure() const { return *error_; }
    ErrorKind kind() const { return error_->kind; }
    const std::string& error() const { return error_->message; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

} // namespace harvik
