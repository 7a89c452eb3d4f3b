#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/webservice/FileStore.h"

namespace WebService {

// The "uploads" list of updown.php read as it arrives: a JSON array of objects with text
// "file", "dataset" and (optionally) "b64"; other members of any kind are skipped. Each item
// is handed on as soon as its object closes, so only one file's text is held at a time.
class UploadListParser {
public:
    using ItemSink = std::function<bool(UploadItem&& item)>;

    UploadListParser(std::size_t maxItems, ItemSink sink);

    // False once the text is not such a list (or the sink refused an item).
    bool Feed(std::string_view text);
    // True when the list was closed, with only white space after it.
    bool Finish() const { return ok && state == State::After; }

private:
    enum class State {
        Before,
        ArrayStart,
        ItemOrEnd,
        ItemNext,
        Key,
        Colon,
        Value,
        MemberNext,
        After
    };
    bool Step(std::string_view text, std::size_t& i);
    bool String(std::string_view text, std::size_t& i);
    bool Skip(char c);
    bool EndItem();
    bool Fail() { return ok = false; }

    std::size_t maxItems;
    ItemSink sink;
    State state = State::Before;
    bool ok = true;
    std::size_t items = 0;

    // The string being read: its text so far, and any escape in progress ("\\", "\\u12").
    bool inString = false;
    bool stringIsKey = false;
    std::string text;
    std::string escape;
    char32_t highSurrogate = 0;
    // A member value of another kind being skipped: its nesting, and a string inside it.
    bool skipping = false;
    int skipDepth = 0;
    bool skipInString = false;
    bool skipEscaped = false;

    std::string key;
    UploadItem item;
    bool hasFile = false;
    bool hasDataset = false;
};

}  // namespace WebService
