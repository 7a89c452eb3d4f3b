#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math/Color.h"
#include "engine/Services/Result.h"

namespace Kelm::Draw {

// A paint surface's pixels as the stored form of a painted garment: a PNG file in standard
// Base64 text. Pixels run row by row from the bottom, as on the surface.
class PaintPicture {
public:
    static Engine::Result<std::string> Encode(const std::vector<Engine::Color32>& pixels, int width,
                                              int height);
    // The stored picture fitted to a width x height surface: a picture of another size is
    // scaled to it (nearest pixel). Refuses text that is not Base64, bytes that are not a
    // PNG, and a picture wider or taller than a stored garment may be.
    static Engine::Result<std::vector<Engine::Color32>> Decode(std::string_view text, int width,
                                                               int height);
    // Nearest-pixel scaling of a picture to another size.
    static std::vector<Engine::Color32> Scale(const std::vector<Engine::Color32>& pixels,
                                              int fromWidth, int fromHeight, int toWidth,
                                              int toHeight);
};

}  // namespace Kelm::Draw
