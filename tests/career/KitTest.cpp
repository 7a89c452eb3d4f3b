/*
 * Covers kit items, the kits that wear them and the painted textures some items carry. Setting up
 * a painted garment derives its price, aero and weight from its level. A painting travels as the
 * Base64 text of a PNG; Texture() gives the decoded image and Material() wraps it, with a
 * process-wide cache letting equal paintings share both. The last test holds the real catalogue to
 * the rules for ids, types and weights and checks that the default kits and inventory can be found
 * in it.
 */
#include <gtest/gtest.h>

#include <set>

#include "Scripts/Content/Kit.h"
#include "Scripts/Content/KitItem.h"
#include "Scripts/Content/KitPaintCache.h"
#include "engine/Render/BlendFactor.h"
#include "engine/Services/Base64.h"
#include "engine/Services/ContentIndex.h"
#include "engine/Services/Json.h"
#include "engine/Services/Png.h"

using Kelm::Kit;
using Kelm::KitItem;
using Kelm::TailorKit;

namespace {

// A w x h PNG whose top-left pixel is red and every other pixel translucent blue, as Base64.
std::string PaintedPng(int w, int h, std::uint8_t alpha = 128) {
    Engine::Png::Image image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel in the order red, green, blue, alpha, all starting at 0. The sizes are
    // widened first so that the product isn't computed in int.
    image.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t p = 0; p < image.rgba.size(); p += 4) {
        image.rgba[p + 2] = 255;
        image.rgba[p + 3] = alpha;
    }
    // This has to follow the loop, which would otherwise turn the corner back to translucent blue.
    // The one odd pixel lets a test tell which way up the image was decoded.
    image.rgba[0] = 255;
    image.rgba[2] = 0;
    image.rgba[3] = 255;
    return Engine::Base64::Encode(Engine::Png::Encode(image).Value());
}

KitItem Painted(const std::string& type, int level, const std::string& text) {
    KitItem item;
    item.id = "painted-" + type;
    item.type = type;
    item.level = level;
    // A value that none of the levels 0 to 2 produces, so a test can see whether the set-up
    // replaced it or left it alone.
    item.aero = 0.33f;
    // The optional must hold a TailorKit before the next line reaches into it. Its presence makes
    // the item a painted one, even with an empty text.
    item.tailorKit.emplace();
    item.tailorKit->SetTextureDataB64(text);
    return item;
}

}  // namespace

struct PaintedCase {
    const char* type;
    int level;
    int cost;
    float aero;
    float weight;
};

class PaintedKitPrice : public ::testing::TestWithParam<PaintedCase> {};

TEST_P(PaintedKitPrice, FollowsTheLevel) {
    const PaintedCase& c = GetParam();
    KitItem item = Painted(c.type, c.level, "");
    item.SetupKitItem();
    EXPECT_EQ(item.cost, c.cost);
    EXPECT_NEAR(item.aero, c.aero, 1e-6f);
    EXPECT_NEAR(item.weightKg, c.weight, 1e-4f);
}

// Levels 0 to 2 count in thirds. The price is 200 x (level + 1) / 3 without the fraction, so 66,
// 133 and 200. The weight is the garment's full weight x (2 - level) / 3, so a skinsuit of 0.6 kg
// weighs 0.4 at level 0. Aero is 0.1, 0.4 or 0.8 and stays as it was outside those levels.
INSTANTIATE_TEST_SUITE_P(
    Levels, PaintedKitPrice,
    ::testing::Values(
        PaintedCase{"Jerseys", 2, 200, 0.8f, 0}, PaintedCase{"Jerseys", 0, 66, 0.1f, 0.1333f},
        PaintedCase{"Jerseys", 1, 133, 0.4f, 0.0667f}, PaintedCase{"Skinsuits", 0, 66, 0.1f, 0.4f},
        PaintedCase{"Shorts", 1, 133, 0.4f, 0.1f}, PaintedCase{"Socks", 2, 200, 0.8f, 0},
        PaintedCase{"Gloves", 0, 66, 0.1f, 0.1333f},
        // No ranking: the floor price, aero kept, the full weight.
        PaintedCase{"Jerseys", -1, 39, 0.33f, 0.2f},
        // Above the rankings the price stays at 200 and nothing weighs below 0.
        PaintedCase{"Jerseys", 7, 200, 0.33f, 0}));

// Repricing takes both a painting and a garment type: the bike lacks the second, the plain jersey
// the first.
TEST(KitItem, OnlyPaintedGarmentsAreRepriced) {
    KitItem bike = Painted("Bikes", 2, "");
    bike.cost = 5000;
    bike.SetupKitItem();
    EXPECT_EQ(bike.cost, 5000);
    KitItem plain;
    plain.type = "Jerseys";
    plain.cost = 70;
    plain.SetupKitItem();
    EXPECT_EQ(plain.cost, 70);
    Engine::LogCapture log;
    KitItem eyewear = Painted("Eyewear", 1, "");
    eyewear.cost = 12;
    eyewear.SetupKitItem();  // no painted weight for this type: unchanged, logged
    EXPECT_EQ(eyewear.cost, 12);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Unknown kit type"), 1);
}

TEST(KitItem, DerivedValues) {
    KitItem item;
    item.category = "TT";
    EXPECT_EQ(item.discipline(), Kelm::Discipline::TimeTrial);
    item.category = "road";
    EXPECT_EQ(item.discipline(), Kelm::Discipline::Road);
    item.level = -1;
    EXPECT_EQ(item.TeamRanking(), Kelm::TeamRanking::Unranked);
    item.level = 2;
    EXPECT_EQ(item.TeamRanking(), Kelm::TeamRanking::WorldTour);
    item.type = "Bikes";
    EXPECT_EQ(item.MaxWeightKG(), 20.0f);
    item.type = "Gloves";
    EXPECT_EQ(item.MaxWeightKG(), 0.18f);
    item.type = "Capes";
    EXPECT_EQ(item.MaxWeightKG(), 0.5f);
}

TEST(KitItem, WritesItsIdAndAnAbsentPaintingAsNull) {
    KitItem item;
    item.id = "KitJerseys_Brac";
    Engine::JsonNode node = Engine::Json::ToJson(item);
    EXPECT_EQ(node.at("id"), "KitJerseys_Brac");
    EXPECT_TRUE(node.at("tailorKit").is_null());
    KitItem painted = Painted("Jerseys", 0, "abc=");
    KitItem back;
    ASSERT_TRUE(Engine::Json::FromJson(Engine::Json::ToJson(painted), back));
    ASSERT_TRUE(back.tailorKit.has_value());
    EXPECT_EQ(back.tailorKit->TextureDataB64(), "abc=");
    // No width was set, so this is the default after a round trip through JSON.
    EXPECT_EQ(back.tailorKit->width, 1024);
}

TEST(Kit, EquippedOnlyInTheSlotOfItsType) {
    Kit kit = Kit::DefaultKit();
    KitItem helmet;
    helmet.id = "KitHelmets_Brac";
    helmet.type = "Helmets";
    EXPECT_TRUE(kit.GetIsEquipped(helmet));
    // The same id now sits in the eyewear slot. The item's type picks the one slot that is
    // compared, so this doesn't count as worn, and a type without a slot, such as Hats, matches
    // nothing.
    kit.helmet = "";
    kit.eyewear = "KitHelmets_Brac";
    EXPECT_FALSE(kit.GetIsEquipped(helmet));
    helmet.type = "Hats";
    EXPECT_FALSE(kit.GetIsEquipped(helmet));
    KitItem skinsuit;
    skinsuit.id = "KitSkinsuits_Brac";
    skinsuit.type = "Skinsuits";
    EXPECT_TRUE(Kit::DefaultTTKit().GetIsEquipped(skinsuit));
    EXPECT_FALSE(Kit::DefaultKit().GetIsEquipped(skinsuit));
}

TEST(Kit, PropertiesAndDeepClone) {
    Kit kit;
    EXPECT_EQ(kit.GetProp("frame"), "");
    kit.SetProp("frame", "00FF00");
    // Clone must copy the properties themselves; if both kits shared them, the later change to
    // FFFFFF would show up in the copy.
    Kit copy = kit.Clone();
    kit.SetProp("frame", "FFFFFF");
    EXPECT_EQ(copy.GetProp("frame"), "00FF00");
    copy.RemoveProp("frame");
    EXPECT_TRUE(copy.properties.empty());
    EXPECT_EQ(Kit::Types().size(), 10u);
    EXPECT_EQ(Kit::TypesTailor().front(), "Jerseys");
}

TEST(TailorKit, DecodesTheTextureBottomRowFirstWithATransparentMaterial) {
    TailorKit kit;
    EXPECT_EQ(kit.Texture(), nullptr);
    EXPECT_EQ(kit.Material(), nullptr);
    kit.SetTextureDataB64(std::string());
    EXPECT_EQ(kit.Texture(), nullptr);
    kit.SetTextureDataB64(PaintedPng(4, 3));
    auto texture = kit.Texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 4);
    EXPECT_EQ(texture->Height(), 3);
    // PNG rows run from the top down, texture rows from the bottom up, so in a picture 3 high the
    // top-left pixel lands at y = 2.
    EXPECT_EQ(texture->GetPixel32(0, 2), Engine::Color32(255, 0, 0, 255));  // top-left
    EXPECT_EQ(texture->GetPixel32(0, 0), Engine::Color32(0, 0, 255, 128));
    auto material = kit.Material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mainTexture, texture);
    EXPECT_EQ(material->renderQueue, 3000);
    EXPECT_EQ(material->GetFloat("_ZWrite", 1), 0.0f);
    EXPECT_EQ(material->GetFloat("_Glossiness"), 0.2f);
    // Ordinary alpha blending: a pixel of alpha 128 shows about half its own colour and half of
    // what lies behind it.
    EXPECT_EQ(material->GetFloat("_SrcBlend"), static_cast<float>(Engine::BlendFactor::SrcAlpha));
    EXPECT_EQ(material->GetFloat("_DstBlend"),
              static_cast<float>(Engine::BlendFactor::OneMinusSrcAlpha));
    EXPECT_TRUE(material->IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(kit.Texture(), texture);
}

TEST(TailorKit, SamePaintingIsSharedAndOutlivesOneItemsChange) {
    const std::string text = PaintedPng(8, 8);
    // The cache is shared by the whole process and may still hold other paintings, so only the
    // difference counts.
    const std::size_t before = Kelm::KitPaintCache::Instance().TextureCount();
    KitItem first = Painted("Jerseys", 0, text);
    KitItem second = Painted("Shorts", 0, text);
    auto texture = first.tailorKit->Texture();
    auto material = first.tailorKit->Material();
    EXPECT_EQ(second.tailorKit->Texture(), texture);
    EXPECT_EQ(second.tailorKit->Material(), material);
    EXPECT_EQ(Kelm::KitPaintCache::Instance().TextureCount(), before + 1);
    // The weak pointer watches without owning. The test's own two handles are dropped next, the
    // material's too because it refers to the texture; otherwise the texture could not expire
    // below.
    std::weak_ptr<Engine::Texture2D> watch = texture;
    texture.reset();
    material.reset();

    // Repainting the first item leaves the second item's texture and material alive.
    first.tailorKit->SetTextureDataB64(PaintedPng(2, 2));
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(second.tailorKit->Texture(), watch.lock());
    ASSERT_NE(second.tailorKit->Material(), nullptr);
    EXPECT_EQ(second.tailorKit->Material()->mainTexture, watch.lock());
    EXPECT_EQ(first.tailorKit->Texture()->Width(), 2);

    // Once the last user lets go, the painting goes.
    second.tailorKit->SetTextureDataB64(std::nullopt);
    // This holds only if the cache itself keeps no owning pointer to the texture or its material.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(second.tailorKit->Texture(), nullptr);
}

TEST(TailorKit, SettingTheSameTextKeepsTheTexture) {
    const std::string text = PaintedPng(3, 3);
    TailorKit kit;
    kit.SetTextureDataB64(text);
    auto texture = kit.Texture();
    kit.SetTextureDataB64(text);
    EXPECT_EQ(kit.Texture(), texture);
    // The texture's name is the key under which the cache finds it again.
    EXPECT_EQ(Kelm::KitPaintCache::Instance().FindTexture(texture->name), texture);
}

struct BadPaintCase {
    const char* label;
    std::string text;
    const char* logged;
};

class TailorKitBadData : public ::testing::TestWithParam<BadPaintCase> {};

TEST_P(TailorKitBadData, LeavesTheItemWithoutATextureAndLogsOnce) {
    Engine::LogCapture log;
    TailorKit kit;
    kit.SetTextureDataB64(GetParam().text);
    EXPECT_EQ(kit.Texture(), nullptr);
    EXPECT_EQ(kit.Material(), nullptr);
    EXPECT_EQ(kit.Texture(), nullptr);
    // Three calls but one error: a bad painting has to be remembered as such, or each call would
    // log it again.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Painted kit texture"), 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, GetParam().logged), 1);
}

// Cutting at 64 characters leaves whole groups of four, so the text is still valid Base64 for 48
// bytes and it is the PNG decoding that has to fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, TailorKitBadData,
    ::testing::Values(BadPaintCase{"NotBase64", "not base64!", "not Base64"},
                      BadPaintCase{"NotPng", Engine::Base64::Encode(std::string("hello world")),
                                   "Painted kit texture: "},
                      BadPaintCase{"Truncated", PaintedPng(16, 16).substr(0, 64), "Painted"},
                      // Within the decoder's own limit but beyond a kit texture's.
                      BadPaintCase{"Oversized", PaintedPng(2049, 1), "Painted"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(KitCatalogue, HoldsTheDefaultInventoryAndTheChampionJersey) {
    const Engine::ContentIndex& content = Engine::ContentIndex::Instance();
    auto text = content.ReadText("data", "kit-catalogue");
    ASSERT_TRUE(text) << text.Error();
    std::vector<KitItem> items;
    ASSERT_TRUE(Engine::Json::FromText(text.Value(), items, "kit-catalogue").Ok());
    std::set<std::string> ids;
    for (const KitItem& item : items) {
        EXPECT_TRUE(ids.insert(item.id).second) << "duplicate " << item.id;
        const auto& types = Kit::Types();
        EXPECT_NE(std::find(types.begin(), types.end(), item.type), types.end()) << item.id;
        EXPECT_TRUE(item.category == "TT" || item.category == "road") << item.id;
        EXPECT_GT(item.weightKg, 0.0f) << item.id;
        EXPECT_LE(item.weightKg, item.MaxWeightKG()) << item.id;
        // rfind with position 0 can match only at the start, so this is a prefix test: a helmet's
        // id must begin with KitHelmets_.
        EXPECT_EQ(item.id.rfind("Kit" + item.type + "_", 0), 0u) << item.id;
    }
    for (const std::string& id : Kit::DefaultInventory()) {
        EXPECT_TRUE(ids.contains(id)) << id;
    }
    EXPECT_TRUE(ids.contains("KitJerseys_WCI"));
    // Every worn slot of both default kits names a catalogue item of that slot's type.
    for (const Kit& kit : {Kit::DefaultKit(), Kit::DefaultTTKit()}) {
        for (const std::string& type : Kit::Types()) {
            const std::string& worn = *kit.Slot(type);
            // An empty slot means that nothing is worn there, which is allowed.
            if (!worn.empty()) {
                EXPECT_TRUE(ids.contains(worn)) << worn;
                EXPECT_EQ(worn.rfind("Kit" + type + "_", 0), 0u) << worn;
            }
        }
    }
}
