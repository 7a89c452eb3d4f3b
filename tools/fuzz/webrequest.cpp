// The web service's reading of a form post as it arrives: the body cut into pieces at the
// input's own places must give the fields FormEncoding::Decode gives for it whole, and the
// "uploads" list read piece by piece must name what the JSON parser finds in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Net/FormEncoding.h"
#include "engine/Services/Json.h"
#include "tools/webservice/FormStream.h"
#include "tools/webservice/UploadListParser.h"

namespace {

// The whole list as the service reads it, or none.
bool ReadList(std::string_view text, std::size_t cut, std::vector<WebService::UploadItem>& items) {
    WebService::UploadListParser parser(100000, [&items](WebService::UploadItem&& item) {
        items.push_back(std::move(item));
        return true;
    });
    const std::size_t at = std::min(cut, text.size());
    return parser.Feed(text.substr(0, at)) && parser.Feed(text.substr(at)) && parser.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t cut = data[0];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    // Forms: streamed in two pieces, with "uploads" as the streamed field.
    std::string streamed;
    bool opened = false;
    WebService::FormStream form("uploads", [&](const Engine::FormFields&) {
        opened = true;
        return [&streamed](std::string_view bytes) {
            streamed.append(bytes);
            return true;
        };
    });
    const std::size_t at = std::min(cut, body.size());
    const bool read = form.Feed(body.substr(0, at)) && form.Feed(body.substr(at)) && form.Finish();
    const auto whole = Engine::FormEncoding::Decode(body);
    if (read && whole) {
        // Every kept field as the whole decode has it; the streamed one went to the sink.
        Engine::FormFields kept;
        for (const auto& field : *whole) {
            if (field.first != "uploads")
                kept.push_back(field);
            else if (field.second != streamed)
                std::abort();
        }
        if (kept != form.Fields() && form.Failure() == WebService::FormStream::Error::None)
            std::abort();
    } else if (!read && whole && form.Failure() == WebService::FormStream::Error::Malformed) {
        // The streamed reader is never stricter than the whole decode (it leaves the UTF-8
        // check of the streamed value to the list reader).
        std::abort();
    }
    (void)opened;

    // Upload lists: what the piecewise reader accepts, the JSON parser reads the same way.
    std::vector<WebService::UploadItem> items;
    if (ReadList(body, cut, items)) {
        auto parsed = Engine::Json::Parse(body);
        if (parsed && parsed.Value().is_array()) {
            const auto& list = parsed.Value();
            if (list.size() != items.size())
                std::abort();
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto& node = list[i];
                if (!node.is_object() || node.value("file", std::string()) != items[i].ref.file ||
                    node.value("dataset", std::string()) != items[i].ref.dataset ||
                    (node.contains("b64") && node["b64"].is_string() &&
                     node["b64"].get<std::string>() != items[i].b64))
                    std::abort();
            }
        }
    }
    return 0;
}
