/*
 * Converts between a clip pointer and its "category/name" text, with null standing for no clip.
 * Malformed data throws, while a well-formed name that is not found leaves the field empty.
 */
#include "engine/Audio/AudioClipCodec.h"

#include "engine/Core/Log.h"
#include "engine/Services/ContentIndex.h"

namespace Engine {

void FieldCodec<std::shared_ptr<AudioClip>>::Read(const nlohmann::json& j,
                                                  std::shared_ptr<AudioClip>& out, FieldContext&) {
    // Cleared first, so null, an error or a missing sound never leaves the previous clip in place.
    out.reset();
    if (j.is_null())
        return;
    if (!j.is_string())
        throw FieldError("expected a sound as \"category/name\" or null");
    const std::string text = j.get<std::string>();
    const std::size_t slash = text.find('/');
    // Exactly one slash with text on both sides: "music/MainTitle" passes, while "music/",
    // "/MainTitle" and "a/b/c" are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size() ||
        text.find('/', slash + 1) != std::string::npos)
        throw FieldError("\"" + text + "\" is not \"category/name\"");
    // Looked up in the content's index, never joined into a path.
    const auto file = ContentIndex::Instance().Find(text.substr(0, slash), text.substr(slash + 1));
    if (!file) {
        Log::Warning("No sound {} in the content; it stays silent", text);
        return;
    }
    out = AudioClip::LoadResource(*file, text.substr(slash + 1));
}

nlohmann::json FieldCodec<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& clip,
                                                             FieldContext&) {
    if (!clip)
        return nullptr;
    // The category is the name of the folder holding the file.
    const std::string category = clip->file.parent_path().filename().string();
    return category + "/" + clip->name;
}

}  // namespace Engine
