/*
 * Turns numbers into text and text into numbers, independent of the locale. Format and
 * FormatInteger first try the format as a letter with a precision and otherwise take it as a
 * custom pattern; the decimal layouts round or convert the number to a DecimalText, which Join or
 * ApplyCustom then lays out. RoundTrip takes another path: the shortest digits that identify the
 * value, placed by LayOutShortest. Nothing is shared between calls.
 */
#include "engine/Services/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/Core/Log.h"

namespace Engine {

namespace {

// Caps the decimals from both kinds of format. RoundDouble's buffer depends on it: sign, 309
// digits, point and 101 decimals make 412 of its 512 characters.
constexpr int MaxDecimals = 100;

// The text a conversion wrote. The buffers are sized for the longest result, so a failure
// is a fault here, never a reason to read what the buffer held before.
std::string_view Written(const char* buffer, std::to_chars_result result) {
    if (result.ec != std::errc()) {
        throw std::length_error("a number did not fit its text buffer");
    }
    // std::to_chars writes no terminator, so the length comes from the end pointer. The view
    // refers to the caller's buffer and must not outlive it.
    return std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

// A number rounded to a fixed count of decimals, as digit texts without sign.
struct DecimalText {
    // The sign is kept apart so that rounding, padding and grouping work on the magnitude alone.
    // An empty fraction means that no point is written.
    bool negative = false;
    std::string integer = "0";
    std::string fraction;
};

bool IsAllZero(const DecimalText& d) {
    auto zero = [](char c) { return c == '0'; };
    return std::all_of(d.integer.begin(), d.integer.end(), zero) &&
           std::all_of(d.fraction.begin(), d.fraction.end(), zero);
}

// Count of binary digits after the point in the exact value of v (0 for whole numbers).
// The exact decimal expansion of v has exactly this many digits after the point.
int FractionalBinaryDigits(double v) {
    if (v == 0.0) {
        return 0;
    }
    int exponent = 0;
    // Scaling the mantissa by 2^53 makes it a whole number, and its trailing zero bits are not
    // needed after the point. For 2.5 the mantissa is 0.625 and the exponent 2; the scaled value
    // is 5 * 2^50, so 53 - 2 - 50 = 1 digit.
    const double mantissa = std::frexp(std::fabs(v), &exponent);
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int digits = 53 - exponent - std::countr_zero(bits);
    // Whole numbers with factors of two come out negative, as 8 does with 53 - 4 - 52 = -3, and
    // count as 0.
    return std::max(digits, 0);
}

// Adds one unit in the last place of the digits integer + fraction.
void IncrementLastPlace(DecimalText& d) {
    // The point is left out so that a carry can run from the fraction into the integer: 9.99
    // becomes "999", then "000", and a 1 is put in front to give "1000", split again as 10.00.
    std::string all = d.integer + d.fraction;
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0) {
        if (all[i] == '9') {
            all[i] = '0';
            --i;
        } else {
            ++all[i];
            break;
        }
    }
    if (i < 0) {
        all.insert(all.begin(), '1');
    }
    // Split from the right, because the fraction keeps its length while the integer may have
    // gained a digit.
    const std::size_t fractionLength = d.fraction.size();
    d.integer = all.substr(0, all.size() - fractionLength);
    d.fraction = all.substr(all.size() - fractionLength);
}

// Rounds the exact binary value of a finite v to the given decimals, ties away from zero.
// std::to_chars rounds exactly but breaks ties to even; a tie is only possible when the
// exact expansion ends one digit past the cut (with a 5), which is detected from the binary
// representation and rounded away from zero by hand.
DecimalText RoundDouble(double v, int decimals) {
    // 0.125 at two decimals has three exact digits, so it is a tie: it is written in full, loses
    // its 5 and goes from 0.12 to 0.13. 1.005 is no tie, because its binary value lies slightly
    // below, and std::to_chars correctly gives 1.00.
    const bool tie = FractionalBinaryDigits(v) == decimals + 1;
    const int precision = tie ? decimals + 1 : decimals;
    // A sign, 309 integer digits, the point and at most MaxDecimals + 1 decimals.
    char buffer[512];
    std::string_view text = Written(buffer, std::to_chars(buffer, buffer + sizeof buffer, v,
                                                          std::chars_format::fixed, precision));
    DecimalText d;
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    d.integer = std::string(text.substr(0, point));
    d.fraction =
        point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
    if (tie) {
        d.fraction.pop_back();
        IncrementLastPlace(d);
    }
    // Done after rounding, so that -0.001 at two decimals reads 0.00 and not -0.00.
    if (IsAllZero(d)) {
        d.negative = false;
    }
    return d;
}

// Sign and magnitude come separately so that the lowest int64, whose magnitude does not fit an
// int64, and the full uint64 range both work. The decimals are zeros, which lets whole numbers
// share the layout code: 5 with two decimals is 5.00.
DecimalText FromInteger(bool negative, std::uint64_t magnitude, int decimals) {
    char buffer[32];
    DecimalText d;
    d.negative = negative && magnitude != 0;
    d.integer = Written(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude));
    d.fraction.assign(static_cast<std::size_t>(decimals), '0');
    return d;
}

std::string Grouped(const std::string& integer) {
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets them at i = 1 and i = 4. The test on i keeps 123 from starting with
        // one.
        if (i > 0 && (n - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(integer[i]);
    }
    return out;
}

std::string Join(const DecimalText& d, bool grouping) {
    std::string out = d.negative ? "-" : "";
    out += grouping ? Grouped(d.integer) : d.integer;
    if (!d.fraction.empty()) {
        out += '.';
        out += d.fraction;
    }
    return out;
}

// A standard format: one letter and an optional precision.
struct StandardFormat {
    char letter = 0;
    // -1 means that no precision was given, which the callers must tell apart from 0: "N" shows
    // two decimals, "N0" none.
    int precision = -1;
};

// False means "not a standard format", and the callers then read the text as a custom pattern. Any
// single letter with digits passes, even one the callers do not support; they report that
// themselves.
bool ParseStandard(std::string_view format, StandardFormat& standard) {
    if (format.empty()) {
        standard.letter = 'G';
        return true;
    }
    const char first = format.front();
    // At most nine digits may follow the letter, so the precision fits an int.
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) || format.size() > 10) {
        return false;
    }
    std::string_view digits = format.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // Clearing this bit turns an ASCII lower-case letter into upper case. It relies on the letter
    // check above.
    standard.letter = static_cast<char>(first & ~0x20);
    if (!digits.empty()) {
        int precision = 0;
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), precision);
        if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) {
            return false;
        }
        standard.precision = std::min(precision, MaxDecimals);
    }
    return true;
}

// One section of a custom numeric pattern.
struct CustomPattern {
    std::string prefix;
    std::string suffix;
    // When false, the pattern has no digits or point, and prefix holds its whole text.
    bool hasPlaceholder = false;
    // Counts the integer placeholders from the first '0' on, so both "#00" and "0#" require two
    // digits.
    int minInteger = 0;
    bool grouping = false;
    // The position of the last '0' after the point: 1 for "0.0#", 2 for "0.#0".
    int minDecimals = 0;
    int maxDecimals = 0;
};

enum class TokenKind { Literal, Zero, Hash, Point, Comma };

struct Token {
    TokenKind kind;
    // Empty for placeholders and the point. A comma keeps its text because it prints as itself
    // when it stands before or after the number part.
    std::string text;
};

std::vector<Token> Tokenize(std::string_view format) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        switch (c) {
            case '0':
                tokens.push_back({TokenKind::Zero, {}});
                break;
            case '#':
                tokens.push_back({TokenKind::Hash, {}});
                break;
            case '.':
                tokens.push_back({TokenKind::Point, {}});
                break;
            case ',':
                tokens.push_back({TokenKind::Comma, ","});
                break;
            case '\'':
            case '"': {
                const auto end = format.find(c, i + 1);
                // A quote that is not closed takes the rest of the format as literal text.
                const auto stop = end == std::string_view::npos ? format.size() : end;
                tokens.push_back(
                    {TokenKind::Literal, std::string(format.substr(i + 1, stop - i - 1))});
                // Leaves i on the closing quote, which the loop's own increment then steps over.
                i = stop;
                break;
            }
            case '\\':
                if (i + 1 < format.size()) {
                    tokens.push_back({TokenKind::Literal, std::string(1, format[i + 1])});
                    ++i;
                }
                break;
            default:
                tokens.push_back({TokenKind::Literal, std::string(1, c)});
        }
    }
    return tokens;
}

// Splits the pattern at its first and last placeholder or point; what lies outside becomes prefix
// and suffix. "$#,##0.00 pts" gives prefix "$", grouping, one required integer digit, exactly two
// decimals and suffix " pts", so 1234.5 shows as $1,234.50 pts.
CustomPattern ParseCustom(std::string_view format) {
    const std::vector<Token> tokens = Tokenize(format);
    auto isBody = [](const Token& t) {
        return t.kind == TokenKind::Zero || t.kind == TokenKind::Hash || t.kind == TokenKind::Point;
    };
    CustomPattern pattern;
    const auto first = std::find_if(tokens.begin(), tokens.end(), isBody);
    if (first == tokens.end()) {
        for (const Token& t : tokens) {
            pattern.prefix += t.text;
        }
        return pattern;
    }
    pattern.hasPlaceholder = true;
    // The base of a reverse iterator points one past its element, hence the step back. It cannot
    // run off the front, since a body token was found above.
    const auto last = std::find_if(tokens.rbegin(), tokens.rend(), isBody).base() - 1;
    for (auto it = tokens.begin(); it != first; ++it) {
        pattern.prefix += it->text;
    }
    std::string inner;
    bool inFraction = false;
    bool placeholderSeen = false;
    bool commaPending = false;
    for (auto it = first; it <= last; ++it) {
        switch (it->kind) {
            case TokenKind::Literal:
                inner += it->text;
                break;
            case TokenKind::Point:
                inFraction = true;
                break;
            case TokenKind::Comma:
                // A comma is merely noted here and turns grouping on when another integer
                // placeholder follows. "#,##0" therefore groups, while "0,.0" does not.
                if (!inFraction && placeholderSeen) {
                    commaPending = true;
                }
                break;
            case TokenKind::Zero:
            case TokenKind::Hash:
                if (inFraction) {
                    // Placeholders beyond MaxDecimals decimals show nothing.
                    if (pattern.maxDecimals == MaxDecimals) {
                        break;
                    }
                    ++pattern.maxDecimals;
                    if (it->kind == TokenKind::Zero) {
                        pattern.minDecimals = pattern.maxDecimals;
                    }
                } else {
                    if (commaPending) {
                        pattern.grouping = true;
                        commaPending = false;
                    }
                    placeholderSeen = true;
                    if (it->kind == TokenKind::Zero || pattern.minInteger > 0) {
                        ++pattern.minInteger;
                    }
                }
                break;
        }
    }
    pattern.suffix = inner;
    for (auto it = last + 1; it != tokens.end(); ++it) {
        pattern.suffix += it->text;
    }
    return pattern;
}

std::string ApplyCustom(const CustomPattern& pattern, DecimalText d) {
    if (!pattern.hasPlaceholder) {
        return pattern.prefix;
    }
    // The digits arrive rounded to maxDecimals, and the optional zeros are trimmed here: with
    // "0.0#", 2.50 becomes 2.5 but 2.00 stops at 2.0.
    while (static_cast<int>(d.fraction.size()) > pattern.minDecimals && d.fraction.back() == '0') {
        d.fraction.pop_back();
    }
    // Without a required integer digit a lone zero is dropped, so "#.##" shows 0.5 as .5 and "#"
    // shows 0 as nothing.
    if (d.integer == "0" && pattern.minInteger == 0) {
        d.integer.clear();
    }
    // Padding comes before grouping so that added zeros are grouped as well: 7 with "0,000" gives
    // 0,007.
    if (static_cast<int>(d.integer.size()) < pattern.minInteger) {
        d.integer.insert(0, static_cast<std::size_t>(pattern.minInteger) - d.integer.size(), '0');
    }
    // The sign goes ahead of the prefix: -5 with "$0" reads -$5.
    std::string out = d.negative ? "-" : "";
    out += pattern.prefix;
    out += pattern.grouping ? Grouped(d.integer) : d.integer;
    if (!d.fraction.empty()) {
        out += '.';
        out += d.fraction;
    }
    out += pattern.suffix;
    return out;
}

// JsonValue.h compares against these exact spellings when it reads a number back, so they must
// change together.
std::string NonFinite(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

// Lays out shortest round-trip digits; plainLimit is the decimal exponent from which
// scientific notation is used.
std::string LayOutShortest(std::string_view scientific, int plainLimit) {
    bool negative = false;
    if (!scientific.empty() && scientific.front() == '-') {
        negative = true;
        scientific.remove_prefix(1);
    }
    const auto e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(e + 1);
    // std::to_chars writes a plus in positive exponents, "e+02", but std::from_chars does not
    // accept one.
    const char* begin = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
    if (std::from_chars(begin, exponentText.data() + exponentText.size(), exponent).ec !=
        std::errc()) {
        throw std::invalid_argument("not a shortest scientific number text");
    }

    std::string out = negative ? "-" : "";
    // Negative zero keeps its sign as "-0", so the text still reads back as the same value.
    if (digits == "0") {
        return out + "0";
    }
    // The exponent belongs to the first digit. The lower bound is -4, so 0.0001 stays plain and
    // 0.00001 becomes 1E-05.
    if (exponent >= -5 + 1 && exponent < plainLimit) {
        if (exponent >= 0) {
            const auto integerLength = static_cast<std::size_t>(exponent) + 1;
            // Digits 15 with exponent 3 need four integer places and are filled up to 1500; digits
            // 12345 with exponent 2 are cut after the third, giving 123.45.
            if (digits.size() <= integerLength) {
                out += digits;
                out.append(integerLength - digits.size(), '0');
            } else {
                out += digits.substr(0, integerLength);
                out += '.';
                out += digits.substr(integerLength);
            }
        } else {
            out += "0.";
            // The first digit stands at place -exponent after the point, so 1.2e-03 gets two zeros
            // and reads 0.0012.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits, as in 1E+09.
    if (magnitude < 10) {
        out += '0';
    }
    out += std::to_string(magnitude);
    return out;
}

std::string WithDecimalPlace(std::string text) {
    if (text.find_first_of(".EIN") == std::string::npos) {
        text += ".0";
    }
    return text;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
    if (text.empty()) {
        return false;
    }
    T parsed{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Trailing characters fail as well as bad or out-of-range numbers, so "12px" is refused.
    // Leading spaces and a plus sign are not accepted either.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // std::from_chars accepts "inf" and "nan"; they are turned away here, so a successful
        // parse yields a finite number.
        if (!std::isfinite(parsed)) {
            return false;
        }
    }
    value = parsed;
    return true;
}

}  // namespace

std::string NumberFormat::Format(double value, std::string_view format) {
    // Comes first because the digit code below needs a finite value. The format has no effect on
    // these texts.
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    StandardFormat standard;
    if (!ParseStandard(format, standard)) {
        const CustomPattern pattern = ParseCustom(format);
        return ApplyCustom(pattern, RoundDouble(value, pattern.maxDecimals));
    }
    switch (standard.letter) {
        case 'N':
            return Join(RoundDouble(value, standard.precision < 0 ? 2 : standard.precision), true);
        case 'F':
            return Join(RoundDouble(value, standard.precision < 0 ? 2 : standard.precision), false);
        case 'R':
            return RoundTrip(value);
        case 'G':
            // "G" and "G0" mean the shortest text. A positive precision leaves the switch, is
            // logged as unsupported and still returns that text.
            if (standard.precision <= 0) {
                return RoundTrip(value);
            }
            break;
        default:
            break;
    }
    Log::Error("Unsupported number format \"{}\" for a real number", format);
    return RoundTrip(value);
}

std::string NumberFormat::FormatInteger(bool negative, std::uint64_t magnitude,
                                        std::string_view format) {
    StandardFormat standard;
    if (!ParseStandard(format, standard)) {
        const CustomPattern pattern = ParseCustom(format);
        return ApplyCustom(pattern, FromInteger(negative, magnitude, pattern.maxDecimals));
    }
    switch (standard.letter) {
        case 'N':
            return Join(
                FromInteger(negative, magnitude, standard.precision < 0 ? 2 : standard.precision),
                true);
        case 'F':
            return Join(
                FromInteger(negative, magnitude, standard.precision < 0 ? 2 : standard.precision),
                false);
        case 'D': {
            DecimalText d = FromInteger(negative, magnitude, 0);
            // The zeros go into the magnitude and Join adds the sign, so -42 with "D5" gives
            // -00042.
            if (static_cast<int>(d.integer.size()) < standard.precision) {
                d.integer.insert(0, static_cast<std::size_t>(standard.precision) - d.integer.size(),
                                 '0');
            }
            return Join(d, false);
        }
        case 'R':
        case 'G':
            if (standard.precision <= 0) {
                return Join(FromInteger(negative, magnitude, 0), false);
            }
            break;
        default:
            break;
    }
    Log::Error("Unsupported number format \"{}\" for a whole number", format);
    return Join(FromInteger(negative, magnitude, 0), false);
}

namespace {
// The shortest scientific digits of a value, laid out with plain notation up to the given
// decimal exponent (9 for single precision, 15 for double).
template <typename Real>
std::string ShortestText(Real value, int plainExponentLimit) {
    char buffer[64];
    return LayOutShortest(Written(buffer, std::to_chars(buffer, buffer + sizeof buffer, value,
                                                        std::chars_format::scientific)),
                          plainExponentLimit);
}
}  // namespace

std::string NumberFormat::RoundTrip(float value) {
    // The float overload matters: 0.1f gives 0.1 here but 0.10000000149011612 once widened to
    // double. The limits differ too, so 1e9 reads 1E+09 as a float and 1000000000 as a double.
    return std::isfinite(value) ? ShortestText(value, 9) : NonFinite(value);
}

std::string NumberFormat::RoundTrip(double value) {
    return std::isfinite(value) ? ShortestText(value, 15) : NonFinite(value);
}

std::string NumberFormat::JsonNumber(float value) {
    return WithDecimalPlace(RoundTrip(value));
}

std::string NumberFormat::JsonNumber(double value) {
    return WithDecimalPlace(RoundTrip(value));
}

// "2.5" and "2147483648" both fail, the first at its point and the second by range, and leave the
// value as it was.
bool NumberFormat::TryParseInt(std::string_view text, int& value) {
    return ParseWhole(text, value);
}

bool NumberFormat::TryParseInt64(std::string_view text, std::int64_t& value) {
    return ParseWhole(text, value);
}

bool NumberFormat::TryParseFloat(std::string_view text, float& value) {
    return ParseWhole(text, value);
}

bool NumberFormat::TryParseDouble(std::string_view text, double& value) {
    return ParseWhole(text, value);
}

}  // namespace Engine
