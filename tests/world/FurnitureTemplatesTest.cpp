/*
 * Checks that the templates a race places (road furniture, vehicles, wheel sets) carry the
 * children, cameras, components and materials that are looked up by path, field or index, and that
 * the race number textures exist. Each test starts from a fixture that indexes the content folder,
 * loads the base scene and runs one frame, then makes what it needs by name. The first four tests
 * look at what was loaded as it stands. The last two set a field on a component and step the
 * runtime, because the component acts on that field during a frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Content/Race.h"
#include "Scripts/Core/UIAssets.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/Car.h"
#include "Scripts/Presentation/HelicopterTV.h"
#include "Scripts/Presentation/Moto.h"
#include "Scripts/Routes/DistSign.h"
#include "Scripts/Routes/RoadSideBarrier.h"
#include "Scripts/World/Podium.h"
#include "Scripts/World/SessionRacing.h"
#include "Scripts/World/World.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/Renderer.h"
#include "engine/Render/Texture2D.h"
#include "engine/Services/ContentIndex.h"
#include "engine/UI/Text.h"

using Engine::GameObject;
using Engine::Handle;

namespace {

// The game's base scene and its content index.
struct FurnitureTemplates : ::testing::Test {
    Engine::Runtime runtime;

    void SetUp() override {
        // The folder is indexed first, then the scene is asked for by its name. A failed load ends
        // the set-up with a fatal failure, and gtest then skips the test body.
        runtime.Scenes().IndexContentFolder(Engine::ContentIndex::DefaultRoot());
        ASSERT_TRUE(runtime.Scenes().LoadScene("Game"));
        runtime.Step();
    }

    // Reports a failed load but still returns the empty handle, since gtest's ASSERT macros cannot
    // end a function that returns a value. Callers have to test the handle before they dereference
    // it.
    Handle<GameObject> Make(const std::string& name) {
        Handle<GameObject> made = runtime.Scenes().Instantiate(name);
        EXPECT_TRUE(made) << name;
        return made;
    }

    // Null means either that no child lies at the path or that the child has no camera. Paths may
    // go down several levels, as in "A/Camera".
    static Engine::Camera* CameraAt(const GameObject& object, const std::string& path) {
        Engine::Transform* child = object.transform.Find(path);
        return child ? child->gameObject->GetComponent<Engine::Camera>().Get() : nullptr;
    }
};

}  // namespace

TEST_F(FurnitureTemplates, CarryWhatThePlacementSets) {
    struct Case {
        const char* name;
        std::vector<std::string> cameras;  // child paths of cameras the world registers
        std::vector<std::string> children;
    };
    // A row with two empty lists, such as SprintLine, checks just that the template can be made.
    const Case cases[] = {
        {"RoadsideBarrier", {}, {"Barrier", "Label"}},
        {"DistSign", {"DistCamFinish (AC)"}, {"Label", "LabelRear"}},
        {"StartLine", {"A/Camera"}, {}},
        {"StartRampIndividual", {"StartRampCamera"}, {}},
        {"StartRampTeam", {"StartRampCamera"}, {}},
        {"StartTent", {}, {"Tent/Spawn"}},
        {"SprintLine", {}, {}},
        {"KOMLine", {}, {}},
        {"PodiumOfficial",
         {"PodiumCamera (AC)"},
         {"Container/Marker1", "Container/Marker2", "Container/Marker3", "Container/Label",
          "Firework1", "Firework2", "Firework3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<GameObject> made = Make(c.name);
        ASSERT_TRUE(made);
        for (const std::string& path : c.cameras) {
            Engine::Camera* camera = CameraAt(*made, path);
            ASSERT_NE(camera, nullptr) << path;
            // A virtual camera: the master camera draws through it, it never draws itself.
            EXPECT_FALSE(camera->Enabled()) << path;
        }
        for (const std::string& path : c.children)
            EXPECT_NE(made->transform.Find(path), nullptr) << path;
        // Destroyed within the loop, so the templates of earlier rows do not pile up in the scene
        // while later ones are checked.
        runtime.DestroyImmediate(*made);
    }
    Handle<GameObject> barrier = Make("RoadsideBarrier");
    EXPECT_TRUE(barrier->GetComponent<RoadSideBarrier>());
    Handle<GameObject> sign = Make("DistSign");
    EXPECT_TRUE(sign->GetComponent<DistSign>());
    Handle<GameObject> podium = Make("PodiumOfficial");
    ASSERT_TRUE(podium->GetComponent<Podium>());
    EXPECT_EQ(podium->GetComponent<Podium>()->PodiumCharacter.name, "RiderNew");
}

TEST_F(FurnitureTemplates, VehiclesCarryTheirOwnCameras) {
    Handle<GameObject> moto = Make("Moto");
    ASSERT_TRUE(moto && moto->GetComponent<Moto>());
    Engine::Camera* motoCamera = moto->GetComponent<Moto>()->motoCamera.Get();
    ASSERT_NE(motoCamera, nullptr);
    // The reference has to point into this very copy. A camera belonging to some other object
    // would get past the null check but fail here.
    EXPECT_TRUE(motoCamera->gameObject->transform.IsChildOf(moto->transform));
    EXPECT_FALSE(motoCamera->Enabled());
    Handle<GameObject> helicopter = Make("HelicopterTV");
    ASSERT_TRUE(helicopter && helicopter->GetComponent<HelicopterTV>());
    Engine::Camera* heliCamera = helicopter->GetComponent<HelicopterTV>()->heliCamera.Get();
    ASSERT_NE(heliCamera, nullptr);
    EXPECT_TRUE(heliCamera->gameObject->transform.IsChildOf(helicopter->transform));
    Handle<GameObject> car = Make("Car");
    EXPECT_TRUE(car && car->GetComponent<Car>());
}

TEST_F(FurnitureTemplates, EveryWheelSetOfTheCatalogueHasItsTwoWheels) {
    auto catalogue = nlohmann::json::parse(
        Engine::ContentIndex::Instance().ReadText("data", "kit-catalogue").Value());
    int sets = 0;
    for (const auto& item : catalogue) {
        // The default value lets entries without a type pass by as non-wheels, where at() would
        // throw.
        if (item.value("type", "") != "Wheels")
            continue;
        const std::string id = item.at("id").get<std::string>();
        SCOPED_TRACE(id);
        ++sets;
        Handle<GameObject> wheels = Make(id);
        ASSERT_TRUE(wheels);
        EXPECT_NE(wheels->transform.Find("Front"), nullptr);
        EXPECT_NE(wheels->transform.Find("Back"), nullptr);
    }
    // Without this count, a catalogue that lists no wheels at all would pass, as the loop would
    // check nothing.
    EXPECT_GT(sets, 0);
}

TEST_F(FurnitureTemplates, RaceNumbersUpTo200HaveTheirTextures) {
    Vendor* store = Vendor::Instance();
    ASSERT_NE(store, nullptr);
    char name[32];
    for (int number = 1; number <= 200; ++number) {
        // Numbers are padded to four digits: 7 gives RaceNumber0007 and 200 gives RaceNumber0200.
        std::snprintf(name, sizeof name, "RaceNumber%04d", number);
        auto asset = store->GetAndPool<TextureAsset>(name, "RaceNumbers", false);
        ASSERT_TRUE(asset && asset->texture) << name;
        EXPECT_EQ(asset->texture->Width(), 64);
    }
}

TEST_F(FurnitureTemplates, ABarrierTakesItsMaterialByIndex) {
    // The barrier template's materials: 0 the event name, 1 white, 2 blue.
    struct Case {
        int index;
        const char* material;
        bool label;
    };
    // The barrier index is not a position in the material list: 7 stands for white, which is entry
    // 1, and 6 for the event name, which is entry 0.
    const Case cases[] = {
        {7, "RBA White", false}, {2, "RBA Blue", false}, {6, "RBA EventName", true}};
    World* world = World::Instance();
    auto tour = std::make_shared<Kelm::Race>();
    tour->id = "tour";
    tour->name = "Tour of the Hills";
    tour->type = Kelm::RaceTypes::OneDayRace;
    // The green of 0.8 is what tells a tinted material from the white one, whose green is 1.
    tour->competitions = {{"General Classification", Engine::Color{1, 0.8f, 0, 1}, true}};
    world->session = std::make_shared<Kelm::SessionRacing>(
        nullptr, nullptr, Kelm::Discipline::Road, std::vector<std::shared_ptr<Kelm::Rider>>{}, 0,
        Kelm::Weather::Clear, tour);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Handle<GameObject> made = Make("RoadsideBarrier");
        // Set before the first step, so no frame runs with the index the template came with.
        made->GetComponent<RoadSideBarrier>()->barrierIndex = c.index;
        runtime.Step();
        runtime.Step();
        auto renderer =
            made->transform.Find("Barrier")->gameObject->GetComponent<Engine::Renderer>();
        ASSERT_TRUE(renderer);
        ASSERT_FALSE(renderer->materials.empty());
        EXPECT_EQ(renderer->materials.front()->name, c.material);
        Engine::Transform* label = made->transform.Find("Label");
        // Plain barriers must lose the child that the template has: for indexes 7 and 2 Find has
        // to return null.
        EXPECT_EQ(label != nullptr, c.label);
        if (c.label) {
            EXPECT_TRUE(label->gameObject->ActiveSelf());
            EXPECT_EQ(label->gameObject->GetComponent<Engine::Text>()->text, "Tour of the Hills");
            const Engine::Color tint = renderer->materials.front()->color;
            EXPECT_FLOAT_EQ(tint.g, 0.8f);
            // The tint goes on a copy: the template's material stays white.
            EXPECT_FLOAT_EQ(made->GetComponent<RoadSideBarrier>()->materials[0]->color.g, 1.0f);
        }
    }
    // The fixture has no tear-down of its own, so the test takes its hand-made session out of the
    // world again.
    world->session.reset();
}

TEST_F(FurnitureTemplates, ADistanceBoardWritesItsDistanceOnlyWhenItChanges) {
    Handle<GameObject> made = Make("DistSign");
    auto sign = made->GetComponent<DistSign>();
    sign->distance = 250;
    runtime.Step();
    ASSERT_TRUE(sign->labelFront && sign->labelRear);
    EXPECT_EQ(sign->labelFront->text, "250 m");
    EXPECT_EQ(sign->labelRear->text, "250 m");
    // A marker text: if the sign wrote its labels in each frame, the next step would put "250 m"
    // back over it.
    sign->labelFront->SetText("scratched");
    runtime.Step();
    EXPECT_EQ(sign->labelFront->text, "scratched");  // unchanged distance, no rewrite
    sign->distance = 10;
    runtime.Step();
    EXPECT_EQ(sign->labelFront->text, "10 m");
    EXPECT_EQ(sign->labelRear->text, "10 m");
}
