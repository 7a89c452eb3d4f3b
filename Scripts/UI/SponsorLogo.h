#pragma once

#include <string>

#include "engine/UI/UI.h"

// A sponsor's logo: the sprite of the group "Logos" named after the sponsor without
// diacritics and spaces. A sponsor without a logo shows none.
namespace SponsorLogo {

void Show(Engine::Image& image, const std::string& sponsorName);

}  // namespace SponsorLogo
