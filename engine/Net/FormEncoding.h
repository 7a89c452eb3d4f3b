#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// Form fields in the order they were added (names may repeat).
using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded bodies, UTF-8.
class FormEncoding {
public:
    // "name=value&..." in field order: letters, digits and "*-._" as they are, a space as
    // "+", every other byte as "%XX".
    static std::string Encode(const FormFields& fields);
    static std::string EncodeComponent(std::string_view text);
    // Strict: every "%" is followed by two hex digits, and every name and value is valid
    // UTF-8. An empty body has no fields. Fails (nullopt) on anything else.
    static std::optional<FormFields> Decode(std::string_view body);
    static std::optional<std::string> DecodeComponent(std::string_view text);
    static bool IsValidUtf8(std::string_view text);
};

}  // namespace Engine
