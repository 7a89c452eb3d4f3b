#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

// A curve or gradient in JSON that cannot be read or written. The message starts with the path
// of the offending field, e.g. "keys[2].inTangent: expected a number, \"Infinity\" or ...".
class CurveJsonError : public std::runtime_error {
public:
    explicit CurveJsonError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Engine
