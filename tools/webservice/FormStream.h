#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/Net/FormEncoding.h"

namespace WebService {

// A form body (application/x-www-form-urlencoded) decoded as it arrives. Every field but one
// is kept whole (decoded as FormEncoding::Decode does, each name at most once); the value of
// the streamed field goes to its sink piece by piece, decoded, and is never held whole.
class FormStream {
public:
    // Told once when the streamed field begins, with the fields before it; returns the sink
    // for its decoded bytes (which returns false to stop).
    using Sink = std::function<bool(std::string_view bytes)>;
    using Opener = std::function<Sink(const Engine::FormFields& before)>;

    enum class Error { None, Malformed, Repeated, Refused };

    FormStream(std::string streamedName, Opener open);

    // False once the body is malformed or the sink refused; then Failure() says why.
    bool Feed(std::string_view chunk);
    bool Finish();
    Error Failure() const { return failure; }
    bool StreamedSeen() const { return streaming || streamedDone; }
    const Engine::FormFields& Fields() const { return fields; }

private:
    bool EndName();
    bool EndPair();
    bool StreamByte(char c);
    bool Flush();
    bool Fail(Error why);

    std::string streamedName;
    Opener open;
    Sink sink;
    Engine::FormFields fields;
    std::set<std::string> names;
    std::string name;   // raw, until "="
    std::string value;  // raw, for kept fields
    bool inValue = false;
    bool streaming = false;
    bool streamedDone = false;
    // The streamed value's decoding: a "%" and the hex digits after it so far.
    std::string escape;
    std::string decoded;
    Error failure = Error::None;
};

}  // namespace WebService
