#include "engine/UI/RichText.h"

namespace Engine {

namespace {

constexpr std::string_view kNoParseOpen = "<noparse>";
constexpr std::string_view kNoParseClose = "</noparse>";

struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::vector<Color> colors;
};

// Applies a tag to the style in place, calling beforeChange first; false (the style
// untouched) when it is not a tag of the markup. Never copies the style: with a stack of
// colours that would cost the stack's length at every tag.
template <typename BeforeChange>
bool ApplyTag(std::string_view tag, Style& style, BeforeChange&& beforeChange) {
    bool closing = !tag.empty() && tag.front() == '/';
    std::string_view body = closing ? tag.substr(1) : tag;
    bool* flag = body == "b"   ? &style.bold
                 : body == "i" ? &style.italic
                 : body == "u" ? &style.underline
                 : body == "s" ? &style.strikethrough
                               : nullptr;
    if (flag != nullptr) {
        beforeChange();
        *flag = !closing;
        return true;
    }
    if (closing && body == "color") {
        beforeChange();
        if (!style.colors.empty())
            style.colors.pop_back();
        return true;
    }
    if (!closing && body.starts_with("color=")) {
        std::string_view value = body.substr(6);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        Color c;
        if (value.empty() || value.front() != '#' || !TryParseHtmlString(value, c))
            return false;
        beforeChange();
        style.colors.push_back(c);
        return true;
    }
    return false;
}

}  // namespace

std::vector<RichTextRun> RichText::Parse(std::string_view markup) {
    std::vector<RichTextRun> runs;
    Style style;
    std::string current;
    auto flush = [&] {
        if (current.empty())
            return;
        RichTextRun run;
        run.text = std::move(current);
        run.bold = style.bold;
        run.italic = style.italic;
        run.underline = style.underline;
        run.strikethrough = style.strikethrough;
        if (!style.colors.empty())
            run.color = style.colors.back();
        runs.push_back(std::move(run));
        current.clear();
    };
    // Every step below looks ahead from i and i only grows, so each look-ahead's result is
    // kept until i passes it: one pass over the text, however many '<' it holds.
    std::size_t close = 0;
    std::size_t nextOpen = 0;
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            current.push_back(markup[i++]);
            continue;
        }
        if (markup.substr(i).starts_with(kNoParseOpen)) {
            std::size_t start = i + kNoParseOpen.size();
            std::size_t end = markup.find(kNoParseClose, start);
            if (end == std::string_view::npos) {
                current.append(markup.substr(start));
                i = markup.size();
            } else {
                current.append(markup.substr(start, end - start));
                i = end + kNoParseClose.size();
            }
            continue;
        }
        if (close != std::string_view::npos && close <= i)
            close = markup.find('>', i + 1);
        if (nextOpen != std::string_view::npos && nextOpen <= i)
            nextOpen = markup.find('<', i + 1);
        if (close != std::string_view::npos && close < nextOpen) {
            std::string_view tag = markup.substr(i + 1, close - i - 1);
            if (ApplyTag(tag, style, flush)) {
                i = close + 1;
                continue;
            }
        }
        current.push_back(markup[i++]);
    }
    flush();
    return runs;
}

std::string RichText::Strip(std::string_view markup) {
    std::string out;
    for (const RichTextRun& run : Parse(markup))
        out += run.text;
    return out;
}

std::string RichText::Escape(std::string_view plain) {
    // Inside a noparse region only its closing tag means anything; one in the text is split
    // so that its '<' ends up alone in a region of its own.
    std::string out(kNoParseOpen);
    std::size_t i = 0;
    while (i < plain.size()) {
        if (plain.substr(i).starts_with(kNoParseClose)) {
            out += "<";
            out += kNoParseClose;
            out += kNoParseOpen;
            i += 1;
            continue;
        }
        out.push_back(plain[i++]);
    }
    out += kNoParseClose;
    return out;
}

}  // namespace Engine
