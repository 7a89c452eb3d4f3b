#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math/Color.h"

namespace Engine {

// The small markup a Text understands when its richText field is on:
//   <b>…</b>  <i>…</i>  <u>…</u>  <s>…</s>  <color=#RRGGBB[AA]>…</color>  <noparse>…</noparse>
// Anything else, including a malformed or unknown tag, is shown as it stands. Styles do not
// change measurement: a Text measures with its one font.
struct RichTextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::optional<Color> color;
};

struct RichText {
    static std::vector<RichTextRun> Parse(std::string_view markup);
    // The characters shown, without the markup.
    static std::string Strip(std::string_view markup);
    // Text from players or servers placed into a rich text: shown exactly as given.
    static std::string Escape(std::string_view plain);
};

}  // namespace Engine
