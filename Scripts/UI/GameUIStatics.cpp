// GameUI's static operations: the pointer, projections onto the interface, decorations.
#include <algorithm>
#include <string_view>

#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/UI/ClothingShape.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/UI/InputExtensions.h"
#include "Scripts/UI/PhysicsQuery.h"
#include "engine/Render/Camera.h"

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// The mouse has id 0 and touches count from the next id, so the two are never mixed up.
constexpr int MousePointerId = 0;

// Null when the parent has no child of that name, so callers must test the result.
Engine::RectTransform* ChildRect(GameObject& parent, std::string_view name) {
    Engine::Transform* child = parent.transform.Find(name);
    return child != nullptr ? Engine::RectTransform::Of(*child->gameObject) : nullptr;
}

// Name, size and texture change together, and a null sprite clears all three, so nothing of the
// previous picture is left behind.
void SetSprite(Engine::Image& image, const std::shared_ptr<SpriteAsset>& sprite) {
    image.sprite = sprite ? sprite->name : "";
    image.spriteSize = sprite ? sprite->size : Vector2{0.0f, 0.0f};
    image.spriteTexture = sprite ? sprite->texture : nullptr;
}

// Changes only the ASCII letters A to Z, whatever the locale; other bytes pass through. It works
// on its own copy of the text.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// --- Pointer ------------------------------------------------------------------------

Vector2 GameUI::GetCurrentPointerPosition() {
    // The held left mouse button goes first, then the pressed touch with the lowest id. With
    // neither, the result is (0, 0), which a caller can't tell from a real press at that point.
    Engine::EventSystem* events = Engine::EventSystem::Current();
    if (events == nullptr)
        return Vector2{0.0f, 0.0f};
    const Engine::PointerEventData* mouse = events->Pointer(MousePointerId);
    // A mouse that merely hovers, or holds another button, does not count and leaves the choice to
    // the touches.
    if (mouse != nullptr && mouse->pressed && mouse->button == Engine::PointerButton::Left)
        return mouse->position;
    const std::vector<Engine::PointerEventData> touches = ActiveTouches();
    return touches.empty() ? Vector2{0.0f, 0.0f} : touches.front().position;
}

// Returns copies of the pressed touches in rising id order, which is why front() is the lowest id.
std::vector<Engine::PointerEventData> GameUI::ActiveTouches() {
    std::vector<Engine::PointerEventData> touches;
    Engine::EventSystem* events = Engine::EventSystem::Current();
    if (events == nullptr)
        return touches;
    // Touch ids are small: the first few fingers are all a screen reports.
    for (int id = MousePointerId + 1; id <= 10; ++id) {
        if (const Engine::PointerEventData* touch = events->Pointer(id);
            touch != nullptr && touch->pressed)
            touches.push_back(*touch);
    }
    return touches;
}

Engine::Camera* GameUI::GetCurrentPointerEventCamera() {
    Engine::EventSystem* events = Engine::EventSystem::Current();
    if (events == nullptr)
        return nullptr;
    const Engine::PointerEventData* mouse = events->Pointer(MousePointerId);
    // The same test as in GetCurrentPointerPosition. The two must agree, or a position could come
    // without its camera.
    const bool mouseHeld =
        mouse != nullptr && mouse->pressed && mouse->button == Engine::PointerButton::Left;
    if (!mouseHeld && ActiveTouches().empty())
        return nullptr;
    // The main camera is given out only during a press; null otherwise tells the caller that no
    // pointer is active.
    return Engine::Camera::Main();
}

Vector2 GameUI::WorldToViewportPoint(const Vector3& worldPos, const Engine::Camera& cam) {
    // The depth in z is dropped here, so the result alone does not say how far away the point is.
    const Vector3 viewport = cam.WorldToViewportPoint(worldPos);
    return {viewport.x, viewport.y};
}

Vector2 GameUI::WorldToScreenSpace(const Vector3& worldPos, const Engine::Camera& cam,
                                   const Engine::RectTransform& canvas) {
    // Projects to the viewport first; the overload below then does the canvas arithmetic.
    return WorldToScreenSpace(WorldToViewportPoint(worldPos, cam), &cam, canvas);
}

Vector2 GameUI::WorldToScreenSpace(const Vector2& viewportPos, const Engine::Camera* /*cam*/,
                                   const Engine::RectTransform& canvas) {
    // Viewport positions run from 0 to 1 from a corner, while the result is measured from the
    // canvas centre. On an 800 by 600 canvas, (0.75, 0.5) becomes (600 - 400, 300 - 300) = (200,
    // 0). The camera is not needed, as the projection is already done.
    const Vector2 size = canvas.Size();
    return {viewportPos.x * size.x - size.x * 0.5f, viewportPos.y * size.y - size.y * 0.5f};
}

Vector2 GameUI::WorldToScreenSpaceFull(const Vector3& worldPos, const Engine::Camera& camera,
                                       const Engine::RectTransform& canvas) {
    return WorldToScreenSpace(worldPos, camera, canvas);
}

Vector3 GameUI::ScreenCast(const Vector2& mousePosition, const Engine::Camera& camera,
                           int layerMask) {
    const auto hit =
        PhysicsQuery::Instance().Raycast(camera.ScreenPointToRay(mousePosition), layerMask);
    // A miss gives the world origin, the same value as a hit exactly there.
    return hit.value_or(Vector3::zero);
}

Vector3 GameUI::GetWorldPinPoint(const Vector2& screenPoint, const Engine::Camera& camera,
                                 int rcastMask) {
    return ScreenCast(screenPoint, camera, rcastMask);
}

bool GameUI::IsPointerOverObject(const GameObject& target) {
    return InputExtensions::IsPointerOverObject(target);
}

bool GameUI::IsPointerOverObjects(const std::vector<const GameObject*>& targets) {
    // Null entries are skipped, an empty list gives false, and the search ends at the first match.
    for (const GameObject* target : targets) {
        if (target != nullptr && IsPointerOverObject(*target))
            return true;
    }
    return false;
}

bool GameUI::IsPointerOverUIElement() {
    // Looks through all the hits, not just the first, so an interface object counts even when
    // something else is listed before it.
    for (const Engine::RaycastResult& hit : InputExtensions::GetEventSystemRaycastResults()) {
        if (const GameObject* object = hit.gameObject.Get();
            object != nullptr && object->layer == UILayer)
            return true;
    }
    return false;
}

// --- Decorations --------------------------------------------------------------------

void GameUI::UpdateFlag(Engine::Image& flag, const Kelm::Country& country) {
    // Without a store or a matching sprite the flag keeps its present picture, unlike the badge
    // and the category icon, which are cleared.
    Vendor* store = Vendor::Instance();
    if (store == nullptr)
        return;
    // Flags are looked up by lower-case code: "FR" asks for "fr".
    if (auto sprite = store->GetAndPool<SpriteAsset>(Lower(country.code), "Flags", true))
        SetSprite(flag, sprite);
}

void GameUI::LoadLayoutSprites(GameObject& root) {
    Vendor* store = Vendor::Instance();
    if (store == nullptr)
        return;
    for (const Engine::Handle<Engine::Image>& image :
         root.GetComponentsInChildren<Engine::Image>(true)) {
        // Passes over images that name no sprite or already have a texture, so a repeated call
        // tries just those still without one.
        if (image->sprite.empty() || image->spriteTexture)
            continue;
        // When the lookup fails the image keeps its sprite name, so a later call can try again.
        if (auto sprite = store->GetAndPool<SpriteAsset>(image->sprite, "UI", true))
            SetSprite(*image, sprite);
    }
}

void GameUI::FillBar(GameObject& container, float fraction) {
    // Dummy gives the length of a full bar and Fill is the part that is resized, so both must be
    // there.
    Engine::RectTransform* fill = ChildRect(container, "Fill");
    Engine::RectTransform* dummy = ChildRect(container, "Dummy");
    if (fill == nullptr || dummy == nullptr) {
        Engine::Log::Warning("{} needs the children Fill and Dummy", container.transform.Path());
        return;
    }
    const float full = dummy->Width();
    // With a full width of 200, a fraction of 0.25 gives 50, 1.5 gives 200 and -1 gives 0. The
    // inner max keeps the upper bound from dropping below the lower one, for which std::clamp is
    // undefined.
    const float width = std::clamp(fraction * full, 0.0f, std::max(full, 0.0f));
    fill->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, width);
}

void GameUI::UpdateRankingSlider(GameObject& container, float seasonPoints) {
    // Points beyond the full mark need no check here, since FillBar limits the width.
    FillBar(container, seasonPoints / RankingSliderFullPoints);
}

void GameUI::UpdateXPSlider(GameObject& container, float xp, float nextXPFill) {
    // A bar with no span left (the top rank) is full once any XP is there.
    if (!(nextXPFill > 0.0f)) {
        // The negated comparison also brings a NaN span here, so the division below gets a span
        // above zero.
        FillBar(container, xp > 0.0f ? 1.0f : 0.0f);
        return;
    }
    // 30 XP of a span of 120 fills a quarter of the bar.
    FillBar(container, xp / nextXPFill);
}

void GameUI::UpdateRankBadge(Engine::Image& badge, int rank, int res) {
    Vendor* store = Vendor::Instance();
    // Rank 7 at res 256 gives "Rank256_0007". Ranks below 1 use the badge of rank 1, and the
    // number is padded to four digits.
    const std::string name = fmt::format("Rank{}_{:04d}", res, std::max(rank, 1));
    SetSprite(badge, store != nullptr ? store->GetAndPool<SpriteAsset>(name, "RankBadges", true)
                                      : nullptr);
}

void GameUI::UpdateCategoryIcon(Engine::Image& icon, const std::string& categoryLetter) {
    Vendor* store = Vendor::Instance();
    // A missing store or sprite clears the icon, so it can't go on showing an earlier category.
    SetSprite(icon, store != nullptr
                        ? store->GetAndPool<SpriteAsset>(categoryLetter, "CategoryIcons", true)
                        : nullptr);
}

void GameUI::DecorateClothingMask(GameObject& mask, const Kelm::KitItem* kitItem) {
    // The picture is the item's painted texture if it has one, else the kit asset stored under its
    // id. It stays null when neither is found or no item is given, and the images are then hidden.
    std::shared_ptr<Engine::Texture2D> texture;
    if (kitItem != nullptr) {
        // A painted texture is decoded on first use and kept by the item.
        if (auto& painted = const_cast<Kelm::KitItem&>(*kitItem).tailorKit)
            texture = painted->Texture();
        if (!texture) {
            if (Vendor* store = Vendor::Instance()) {
                if (auto asset = store->GetAndPool<TextureAsset>(kitItem->id, "Kits", true))
                    texture = asset->texture;
            }
        }
    }
    // A mask named for its garment type ("JerseysMask") shows the picture in the garment's
    // outline.
    const std::string& maskName = mask.name;
    // "JerseysMask" has 11 characters, so cutting the 4 of the suffix leaves "Jerseys". The size
    // test rules out a mask named just "Mask", whose type would be empty.
    constexpr std::string_view Suffix = "Mask";
    if (texture && maskName.size() > Suffix.size() && maskName.ends_with(Suffix)) {
        // This view points into the mask's name and is valid only while that name is unchanged.
        const std::string_view type(maskName.data(), maskName.size() - Suffix.size());
        // A type without an outline keeps the whole, uncut picture.
        if (ClothingShape::HasOutline(type))
            texture = ClothingShape::Cut(texture.get(), type);
    }
    // Either child may be missing; those present share one texture.
    for (const char* name : {"Kit", "Kit2"}) {
        Engine::Transform* child = mask.transform.Find(name);
        auto image = child != nullptr ? child->gameObject->GetComponent<Engine::RawImage>()
                                      : Engine::Handle<Engine::RawImage>();
        // Without a picture a raw image draws a plain white square: it is hidden instead.
        if (image) {
            image->texture = texture;
            image->SetEnabled(texture != nullptr);
        }
    }
}

void GameUI::DecorateClothingMask(GameObject& mask, const std::string& resourceId) {
    Vendor* store = Vendor::Instance();
    // The local pointer keeps the item alive during the call below. A null item is passed on too,
    // which hides the images.
    std::shared_ptr<Kelm::KitItem> item =
        store != nullptr ? store->GetKitItem(resourceId) : nullptr;
    DecorateClothingMask(mask, item.get());
}

void GameUI::DecorateClothingMask(GameObject& mask, const Kelm::Team* team) {
    // No team and a team without a jersey both end up with an empty id here, which the next line
    // replaces with the default jersey.
    const std::string jersey = team != nullptr ? team->kit.jersey : std::string();
    DecorateClothingMask(mask, jersey.empty() ? std::string(DefaultJerseyId) : jersey);
}
