/*
 * Finds a sponsor's sprite in the store and puts its name and size on the image.
 */
#include "Scripts/UI/SponsorLogo.h"

#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"

namespace SponsorLogo {

void Show(Engine::Image& image, const std::string& sponsorName) {
    Vendor* store = Vendor::Instance();
    std::shared_ptr<SpriteAsset> sprite =
        store != nullptr ? store->GetAndPool<SpriteAsset>(Vendor::IDIFY(sponsorName), "Logos", true)
                         : nullptr;
    // Both are cleared without a sprite, so a reused image drops its previous logo.
    image.sprite = sprite ? sprite->name : "";
    image.spriteSize = sprite ? sprite->size : Engine::Vector2{0.0f, 0.0f};
}

}  // namespace SponsorLogo
