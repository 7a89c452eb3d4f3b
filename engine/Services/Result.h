#pragma once

#include <optional>
#include <string>
#include <utility>

namespace Engine {

// A value or the text of the error that prevented it. Services return this where the caller
// must be able to show or log why an operation failed.
template <typename T>
class Result {
public:
    static Result Success(T value) {
        Result result;
        result.value = std::move(value);
        return result;
    }
    static Result Failure(std::string error) {
        Result result;
        result.error = std::move(error);
        return result;
    }

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only valid when Ok().
    const T& Value() const& { return *value; }
    T& Value() & { return *value; }
    T&& Value() && { return std::move(*value); }
    // Empty when Ok().
    const std::string& Error() const { return error; }

private:
    Result() = default;
    std::optional<T> value;
    std::string error;
};

// The outcome of an operation that yields nothing but may fail.
class Status {
public:
    static Status Success() { return Status(); }
    static Status Failure(std::string error) {
        Status status;
        status.failed = true;
        status.error = std::move(error);
        return status;
    }

    bool Ok() const { return !failed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error; }

private:
    Status() = default;
    bool failed = false;
    std::string error;
};

}  // namespace Engine
