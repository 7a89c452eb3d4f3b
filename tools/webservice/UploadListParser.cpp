/*
 * Reads a JSON array of upload objects from text that arrives in pieces, without ever holding the
 * whole list. Feed drives Step, which looks at the open string first, then at a value being
 * skipped, and otherwise lets the state decide what the next character may be. All progress lives
 * in members, so a chunk may end anywhere, even inside an escape. The first error is final: ok
 * stays false and later chunks are not looked at. Feed returning true only means nothing is wrong
 * yet, so the caller must ask Finish after the last chunk.
 */
#include "tools/webservice/UploadListParser.h"

#include "engine/Net/HexDigit.h"

namespace WebService {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Picks the shortest UTF-8 form: 0x20AC takes the three-byte branch and gives E2 82 AC. Surrogate
// halves are not checked for here; String pairs or rejects them before it calls this.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

UploadListParser::UploadListParser(std::size_t maxItems, ItemSink sink)
    : maxItems(maxItems), sink(std::move(sink)) {}

bool UploadListParser::Feed(std::string_view chunk) {
    std::size_t i = 0;
    // Step moves i itself: by one character, by a run of string text, or not at all when it only
    // switches into or out of skipping.
    while (ok && i < chunk.size()) {
        if (!Step(chunk, i))
            return Fail();
    }
    return ok;
}

bool UploadListParser::String(std::string_view chunk, std::size_t& i) {
    while (i < chunk.size()) {
        if (escape.empty()) {
            // A plain run at once, up to the closing quote or an escape.
            std::size_t stop = i;
            while (stop < chunk.size() && chunk[stop] != '"' && chunk[stop] != '\\') {
                // JSON wants control characters escaped. Without the cast, bytes of 0x80 and above
                // could be negative where char is signed, and UTF-8 text would be refused.
                if (static_cast<unsigned char>(chunk[stop]) < 0x20)
                    return false;
                ++stop;
            }
            // A high surrogate must be followed directly by the escape of its low half. An empty
            // run is fine, since that is how the second backslash gets through.
            if (highSurrogate != 0 && stop > i)
                return false;
            text.append(chunk.substr(i, stop - i));
            i = stop;
            if (i == chunk.size())
                return true;
            const char c = chunk[i++];
            if (c == '"') {
                if (highSurrogate != 0)
                    return false;
                inString = false;
                return true;
            }
            escape.push_back(c);
            continue;
        }
        const char c = chunk[i++];
        if (escape.size() == 1) {
            const char* plain = nullptr;
            switch (c) {
                case '"':
                    plain = "\"";
                    break;
                case '\\':
                    plain = "\\";
                    break;
                case '/':
                    plain = "/";
                    break;
                case 'b':
                    plain = "\b";
                    break;
                case 'f':
                    plain = "\f";
                    break;
                case 'n':
                    plain = "\n";
                    break;
                case 'r':
                    plain = "\r";
                    break;
                case 't':
                    plain = "\t";
                    break;
                case 'u':
                    escape.push_back(c);
                    continue;
                default:
                    return false;
            }
            // A short escape cannot complete a surrogate pair either.
            if (highSurrogate != 0)
                return false;
            text += plain;
            escape.clear();
            continue;
        }
        // Checked before it is stored, so the conversion below never meets a negative digit value.
        if (Engine::HexDigitValue(c) < 0)
            return false;
        escape.push_back(c);
        // Six characters make a whole escape: the backslash, the u and four digits.
        if (escape.size() < 6)
            continue;
        char32_t code = 0;
        for (std::size_t k = 2; k < 6; ++k)
            code = code * 16 + static_cast<char32_t>(Engine::HexDigitValue(escape[k]));
        escape.clear();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (highSurrogate != 0)
                return false;
            highSurrogate = code;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            if (highSurrogate == 0)
                return false;
            AppendUtf8(text, 0x10000 + ((highSurrogate - 0xD800) << 10) + (code - 0xDC00));
            highSurrogate = 0;
        } else {
            if (highSurrogate != 0)
                return false;
            AppendUtf8(text, code);
        }
    }
    return true;
}

// One character of a skipped value; true while the value goes on.
bool UploadListParser::Skip(char c) {
    // Brackets and commas inside a string do not count, and a backslash hides the next character,
    // so an escaped quote does not end the string.
    if (skipInString) {
        if (skipEscaped)
            skipEscaped = false;
        else if (c == '\\')
            skipEscaped = true;
        else if (c == '"')
            skipInString = false;
        return true;
    }
    if (c == '"') {
        skipInString = true;
    } else if (c == '{' || c == '[') {
        ++skipDepth;
    } else if (c == '}' || c == ']') {
        // At depth zero a closing bracket belongs to the object around the value: in {"n":12} the
        // brace ends the 12.
        if (skipDepth == 0)
            return false;
        --skipDepth;
    } else if (c == ',' && skipDepth == 0) {
        return false;
    } else if (IsSpace(c) && skipDepth == 0) {
        return false;
    }
    return true;
}

bool UploadListParser::EndItem() {
    // With maxItems at 2 the third complete item fails before the sink sees it. Items already
    // handed on are not taken back by a later failure.
    if (!hasFile || !hasDataset || ++items > maxItems)
        return false;
    const bool taken = sink(std::move(item));
    // A fresh item keeps the "b64" of one object from showing up in the next one that has none.
    item = UploadItem{};
    hasFile = hasDataset = false;
    return taken;
}

bool UploadListParser::Step(std::string_view chunk, std::size_t& i) {
    if (inString) {
        if (!String(chunk, i))
            return false;
        if (inString)
            return true;
        if (stringIsKey) {
            key = std::move(text);
            state = State::Colon;
        } else {
            // A repeated member overwrites the earlier value, and a text member with any other
            // name is read and dropped.
            if (key == "file") {
                item.ref.file = std::move(text);
                hasFile = true;
            } else if (key == "dataset") {
                item.ref.dataset = std::move(text);
                hasDataset = true;
            } else if (key == "b64") {
                item.b64 = std::move(text);
            }
            state = State::MemberNext;
        }
        // A moved-from string has no promised content, so it is emptied before the next string is
        // appended to it.
        text.clear();
        return true;
    }
    const char c = chunk[i];
    if (skipping) {
        if (Skip(c)) {
            ++i;
            return true;
        }
        // The value ended at this character, which is read again as what follows it.
        skipping = false;
        if (skipInString || skipDepth != 0)
            return false;
        state = State::MemberNext;
        return true;
    }
    ++i;
    if (IsSpace(c))
        return true;
    switch (state) {
        case State::Before:
            if (c != '[')
                return false;
            state = State::ArrayStart;
            return true;
        // Kept apart from ItemOrEnd so that [] is accepted while a comma before the closing
        // bracket is not.
        case State::ArrayStart:
            if (c == ']') {
                state = State::After;
                return true;
            }
            [[fallthrough]];
        case State::ItemOrEnd:
            if (c != '{')
                return false;
            state = State::Key;
            key.clear();
            return true;
        case State::ItemNext:
            if (c == ',') {
                state = State::ItemOrEnd;
                return true;
            }
            if (c == ']') {
                state = State::After;
                return true;
            }
            return false;
        case State::Key:
            if (c == '}' && key.empty() && !hasFile && !hasDataset && item.b64.empty()) {
                // An empty object: no file named.
                return false;
            }
            if (c != '"')
                return false;
            inString = true;
            stringIsKey = true;
            return true;
        case State::Colon:
            if (c != ':')
                return false;
            state = State::Value;
            return true;
        case State::Value:
            if (c == '"') {
                inString = true;
                stringIsKey = false;
                return true;
            }
            // Without this a missing value, as in "x":, would count as a skipped value of no
            // length.
            if (c == ',' || c == '}' || c == ']' || c == ':')
                return false;
            // Not text: skipped, and a member the service reads must be text.
            if (key == "file" || key == "dataset" || key == "b64")
                return false;
            skipping = true;
            skipDepth = 0;
            skipInString = false;
            skipEscaped = false;
            // Gives the first character back so that Skip sees it; an opening bracket has to be
            // counted in skipDepth.
            --i;
            return true;
        case State::MemberNext:
            if (c == ',') {
                state = State::Key;
                return true;
            }
            if (c == '}') {
                state = State::ItemNext;
                return EndItem();
            }
            return false;
        case State::After:
            return false;
    }
    return false;
}

}  // namespace WebService
