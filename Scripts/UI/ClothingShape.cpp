#include "Scripts/UI/ClothingShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsJersey(std::string_view type) {
    return type == "Jerseys" || type == "Skinsuits";
}

// A short-sleeved jersey seen from the front: the body, sleeves sloping down from the
// shoulders, and a round collar cut from the top.
bool InJersey(float x, float y) {
    const float dx = std::abs(x - 0.5f);
    const bool body = dx <= 0.27f && y >= 0.04f && y <= 0.86f;
    // A sleeve runs out from the shoulder (dx 0.27) to its cuff (dx 0.47), falling as it goes.
    const float out = (dx - 0.27f) / 0.2f;
    const bool sleeve =
        out >= 0.0f && out <= 1.0f && y <= 0.86f - 0.16f * out && y >= 0.62f - 0.22f * out;
    const float cx = x - 0.5f, cy = y - 0.9f;
    const bool collar = cx * cx + cy * cy < 0.12f * 0.12f;
    return (body || sleeve) && !collar;
}

// Bib shorts from the front: the waist, and two legs parted below the crotch.
bool InShorts(float x, float y) {
    const float dx = std::abs(x - 0.5f);
    if (y > 0.88f || y < 0.1f)
        return false;
    // The legs flare a little towards the hems.
    const float half = 0.32f + 0.06f * (1.0f - (y - 0.1f) / 0.78f);
    return dx <= half && !(y < 0.5f && dx < 0.03f);
}

}  // namespace

bool ClothingShape::HasOutline(std::string_view garmentType) {
    return IsJersey(garmentType) || garmentType == "Shorts";
}

bool ClothingShape::Inside(std::string_view garmentType, float x, float y) {
    if (IsJersey(garmentType))
        return InJersey(x, y);
    if (garmentType == "Shorts")
        return InShorts(x, y);
    return x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f;
}

std::shared_ptr<Engine::Texture2D> ClothingShape::Cut(const Engine::Texture2D* picture,
                                                      std::string_view garmentType) {
    if (picture == nullptr || picture->Width() <= 0 || picture->Height() <= 0)
        return nullptr;
    auto cut = std::make_shared<Engine::Texture2D>(Size, Size);
    cut->name = picture->name;
    std::vector<Engine::Color32> pixels(static_cast<std::size_t>(Size * Size));
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / Size;
            const float v = (static_cast<float>(y) + 0.5f) / Size;
            Engine::Color32 c = picture->GetPixel32(
                std::min(static_cast<int>(u * static_cast<float>(picture->Width())),
                         picture->Width() - 1),
                std::min(static_cast<int>(v * static_cast<float>(picture->Height())),
                         picture->Height() - 1));
            if (!Inside(garmentType, u, v))
                c.a = 0;
            pixels[static_cast<std::size_t>(y * Size + x)] = c;
        }
    }
    cut->SetPixels(std::move(pixels));
    return cut;
}
