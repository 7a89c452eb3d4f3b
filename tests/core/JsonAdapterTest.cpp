/*
 * Checks that JsonAdapter writes a vector as an object whose Items key holds the array, and that
 * it reads the same shape back into a vector.
 */
#include <gtest/gtest.h>

#include "Scripts/Content/KitItem.h"
#include "Scripts/Core/JsonAdapter.h"

using Kelm::JsonAdapter;

TEST(JsonAdapter, ArraysTravelAsAnObjectWithItems) {
    Kelm::KitItem a;
    a.id = "k1";
    a.name = "Helmet";
    Kelm::KitItem b;
    b.id = "k2";
    const std::string json = JsonAdapter::ToJson(std::vector<Kelm::KitItem>{a, b});
    EXPECT_EQ(json.rfind(R"({"Items":[{)", 0), 0u) << json;
    const auto back = JsonAdapter::FromJson<Kelm::KitItem>(json);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].id, "k1");
    EXPECT_EQ(back[0].name, "Helmet");
    EXPECT_EQ(back[1].id, "k2");
    EXPECT_EQ(JsonAdapter::ToJson(std::vector<int>{}), R"({"Items":[]})");
}

// Input of another shape yields an empty vector and no exception: a bare array, text that does not
// parse and an object without Items end alike.
TEST(JsonAdapter, TextThatIsNotAnObjectOfItemsGivesNothing) {
    EXPECT_TRUE(JsonAdapter::FromJson<int>("[1,2]").empty());
    EXPECT_TRUE(JsonAdapter::FromJson<int>("not json").empty());
    EXPECT_TRUE(JsonAdapter::FromJson<int>("{}").empty());
    EXPECT_EQ(JsonAdapter::FromJson<int>(R"({"Items":[1,2,3]})"), (std::vector<int>{1, 2, 3}));
}
