/*
 * Turns name and value pairs into a form body and back. Encoding works byte by byte and accepts
 * any bytes, while decoding is strict and also demands valid UTF-8, so text that is not UTF-8 can
 * be encoded but is refused on the way back. Decode splits the body before it unescapes the parts,
 * which is what lets an escaped "&" or "=" stand inside a name or value.
 */
#include "engine/Net/FormEncoding.h"

#include "engine/Net/HexDigit.h"

namespace Engine {

std::string FormEncoding::EncodeComponent(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because a plain char may be negative from 0x80 up and would then give a bad
        // index into Hex; byte 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' || c == '_';
        if (plain) {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(Hex[byte >> 4]);
            out.push_back(Hex[byte & 0xF]);
        }
    }
    return out;
}

std::string FormEncoding::Encode(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Any earlier field has left at least its "=", so a non-empty body means a separator is
        // due, even after an empty name and value.
        if (!body.empty())
            body.push_back('&');
        body += EncodeComponent(name);
        body.push_back('=');
        body += EncodeComponent(value);
    }
    return body;
}

std::optional<std::string> FormEncoding::DecodeComponent(std::string_view text) {
    // Written in place and cut to length at the end: a decoded text is never longer, and a
    // sync's manifest of thousands of files is decoded on every sync.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out[length++] = ' ';
        } else if (c == '%') {
            // Tests the length first, so a "%" at the very end fails instead of reading past the
            // text.
            const int high = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            out[length++] = static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out[length++] = c;
        }
    }
    out.resize(length);
    // Checked on the decoded bytes, since one character may be spread over several escapes, as in
    // "%C3%A9".
    if (!IsValidUtf8(out))
        return std::nullopt;
    return out;
}

std::optional<FormFields> FormEncoding::Decode(std::string_view body) {
    FormFields fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        // Stray separators are skipped, so "a=1&&b=2" has two fields.
        if (pair.empty())
            continue;
        // Only the first "=" splits: "a=b=c" has the value "b=c". Without one, the whole pair is
        // the name and the value is empty.
        const std::size_t equals = pair.find('=');
        auto name = DecodeComponent(pair.substr(0, equals));
        auto value = DecodeComponent(equals == std::string_view::npos ? std::string_view()
                                                                      : pair.substr(equals + 1));
        if (!name || !value)
            return std::nullopt;
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

bool FormEncoding::IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A9 starts at 3, and 3 * 64 + 41 = 233, which
            // is U+00E9.
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses a code written in more bytes than it needs, such as E0 80 80 for 0, as well as
        // surrogates and values past the Unicode limit.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

}  // namespace Engine
