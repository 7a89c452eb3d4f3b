/*
 * Decodes a form body chunk by chunk, so one large field can pass through without being held
 * whole. Feed splits the bytes into names and values, EndName picks keeping or streaming, and
 * EndPair stores the field or flushes the rest to the sink. State carries over between chunks, so
 * a cut may fall anywhere, even inside an escape. Finish must follow the last chunk, as the final
 * pair has no "&" to end it.
 */
#include "tools/webservice/FormStream.h"

#include "engine/Net/HexDigit.h"

namespace WebService {

namespace {

// Decoded bytes are handed on in pieces of about this size.
constexpr std::size_t SinkPiece = 64 * 1024;

}  // namespace

FormStream::FormStream(std::string streamedName, Opener open)
    : streamedName(std::move(streamedName)), open(std::move(open)) {}

// Keeps the first reason and returns false, so callers can fail and return in one step.
bool FormStream::Fail(Error why) {
    if (failure == Error::None)
        failure = why;
    return false;
}

bool FormStream::Feed(std::string_view chunk) {
    if (failure != Error::None)
        return false;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c == '&') {
            if (!EndPair())
                return false;
            continue;
        }
        if (!inValue) {
            if (c == '=') {
                if (!EndName())
                    return false;
            } else {
                name.push_back(c);
            }
            continue;
        }
        if (!streaming) {
            // A kept field: its raw run up to the next "&" at once.
            const std::size_t end = chunk.find('&', i);
            const std::size_t stop = end == std::string_view::npos ? chunk.size() : end;
            value.append(chunk.substr(i, stop - i));
            // The loop's own step then lands on the "&" or the chunk's end. In "a=xyz&b" the run
            // is 2 to 4, i becomes 4, and the "&" at 5 ends the pair.
            i = stop - 1;
            continue;
        }
        if (!StreamByte(c))
            return false;
    }
    return streaming ? decoded.size() < SinkPiece || Flush() : true;
}

bool FormStream::Finish() {
    return failure == Error::None && EndPair();
}

// Also called by EndPair for a name without "=", which then has an empty value.
bool FormStream::EndName() {
    inValue = true;
    auto decodedName = Engine::FormEncoding::DecodeComponent(name);
    if (!decodedName)
        return Fail(Error::Malformed);
    name = std::move(*decodedName);
    if (!names.insert(name).second)
        return Fail(Error::Repeated);
    if (name == streamedName) {
        streaming = true;
        // The opener sees only the fields that came before this one, so whatever it depends on
        // must precede it in the body.
        sink = open(fields);
    }
    return true;
}

bool FormStream::EndPair() {
    if (!inValue && name.empty())
        return true;  // an empty pair ("&&") is skipped
    if (!inValue && !EndName())
        return false;
    if (streaming) {
        // A value that ends within an escape, such as "%4", is malformed.
        if (!escape.empty())
            return Fail(Error::Malformed);
        if (!Flush())
            return false;
        streaming = false;
        streamedDone = true;
    } else {
        auto decodedValue = Engine::FormEncoding::DecodeComponent(value);
        if (!decodedValue)
            return Fail(Error::Malformed);
        fields.emplace_back(std::move(name), std::move(*decodedValue));
    }
    name.clear();
    value.clear();
    inValue = false;
    return true;
}

bool FormStream::StreamByte(char c) {
    if (!escape.empty()) {
        if (Engine::HexDigitValue(c) < 0)
            return Fail(Error::Malformed);
        escape.push_back(c);
        // "%4A" is complete at three characters: 4 * 16 + 10 = 74, the letter J.
        if (escape.size() == 3) {
            decoded.push_back(static_cast<char>(Engine::HexDigitValue(escape[1]) * 16 +
                                                Engine::HexDigitValue(escape[2])));
            escape.clear();
        }
        return true;
    }
    if (c == '%')
        escape.push_back(c);
    else
        decoded.push_back(c == '+' ? ' ' : c);
    return true;
}

bool FormStream::Flush() {
    if (decoded.empty())
        return true;
    // An empty sink lets the bytes be dropped and the body read on.
    const bool taken = !sink || sink(decoded);
    decoded.clear();
    return taken || Fail(Error::Refused);
}

}  // namespace WebService
