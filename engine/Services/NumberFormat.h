#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

// Locale-independent number text: "." decimal point, "," thousands separator, English
// symbols ("NaN", "Infinity", "-Infinity").
//
// Format texts understood by Format():
//   "N<d>"   grouped with "," and d decimals (d defaults to 2): 1234.5 "N0" -> "1,235"
//   "F<d>"   plain with d decimals (default 2):                 1.5 "F3" -> "1.500"
//   "D<d>"   integers only, at least d digits:                   7 "D3" -> "007"
//   "R", "G" shortest round-trip text (as RoundTrip below)
//   custom   one section of '0' (digit, always shown), '#' (digit when significant),
//            '.' (decimal point), ',' between digit placeholders (grouping), quoted ('..'
//            or "..") or backslash-escaped literals and any other character as a literal:
//            "0.0", "0.00", "00", "0", "#,##0", "0.## km". Literals are written before
//            the number when they precede the first placeholder and after it otherwise.
//
// Rounding of every fixed-decimal format (N, F and custom): the exact binary value of the
// number is rounded to the shown decimals with ties away from zero, so 2.5 "N0" is "3",
// -2.5 is "-3", 0.125 "0.00" is "0.13" while 1.005 "0.00" is "1.00" (its binary value lies
// below 1.005). A result that rounds to zero is written without a minus sign ("-0.4" "F0"
// gives "0"). Integers are formatted exactly.
class NumberFormat {
public:
    static std::string Format(double value, std::string_view format);
    static std::string Format(float value, std::string_view format) {
        return Format(static_cast<double>(value), format);
    }
    template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) static std::string
        Format(I value, std::string_view format) {
        if constexpr (std::is_signed_v<I>) {
            return FormatInteger(static_cast<std::int64_t>(value) < 0,
                                 MagnitudeOf(static_cast<std::int64_t>(value)), format);
        } else {
            return FormatInteger(false, static_cast<std::uint64_t>(value), format);
        }
    }

    // Shortest text that reads back as the same value, in plain notation for zero and for
    // magnitudes from 0.0001 up to (not including) 1e9 for floats and 1e15 for doubles,
    // otherwise scientific with a capital E, the exponent's sign and at least two exponent
    // digits ("1E-05", "1.5E+20"). No ".0" is added: 2 -> "2", -0 -> "-0".
    static std::string RoundTrip(float value);
    static std::string RoundTrip(double value);

    // The same text as written into JSON: a text with neither a point nor an exponent gets
    // ".0" appended ("2.0", "-0.0", "1024.0", "0.5", "1E-05").
    static std::string JsonNumber(float value);
    static std::string JsonNumber(double value);

    // Strict parsing of typed numbers: the whole text must be the number (no spaces, no
    // leading "+", "." as decimal point, no grouping); only finite, in-range values.
    static bool TryParseInt(std::string_view text, int& value);
    static bool TryParseInt64(std::string_view text, std::int64_t& value);
    static bool TryParseFloat(std::string_view text, float& value);
    static bool TryParseDouble(std::string_view text, double& value);

private:
    static std::uint64_t MagnitudeOf(std::int64_t value) {
        return value < 0 ? 0 - static_cast<std::uint64_t>(value)
                         : static_cast<std::uint64_t>(value);
    }
    static std::string FormatInteger(bool negative, std::uint64_t magnitude,
                                     std::string_view format);
};

}  // namespace Engine
