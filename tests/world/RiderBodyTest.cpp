/*
 * Checks the look and motion of a rider built from the game's template: body shapes, bike paint
 * and wheels, race numbers, the grip of hands and feet, the salute and the levels of detail. The
 * fixture tests pass a record to MakeRider, find parts of the resulting hierarchy by path with At,
 * and compare transforms, materials or renderers with expected values. Work done during a frame
 * needs a runtime->Step between the change and the check, while some calls must act at once and
 * are checked without one. A null result stops a test through ASSERT before it is dereferenced.
 * The suffix parser of BikeLevels is tested on plain strings, without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "RiderTemplateFixture.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "Scripts/Core/Vendor.h"
#include "Scripts/Presentation/BikeColor.h"
#include "Scripts/Presentation/BikeCrank.h"
#include "Scripts/Presentation/BikeLevels.h"
#include "Scripts/Presentation/BikeWheels.h"
#include "Scripts/Presentation/CopyBlendShapes.h"
#include "Scripts/Presentation/CustomIK.h"
#include "Scripts/Presentation/DummyRider.h"
#include "Scripts/Presentation/RaceNumber.h"
#include "Scripts/Presentation/RiderAnimation.h"
#include "Scripts/Presentation/RiderMorphs.h"
#include "Scripts/Riders/RiderController.h"
#include "Scripts/World/Player.h"
#include "engine/Animation/Animation.h"
#include "engine/Engine.h"
#include "engine/Render/Camera.h"
#include "engine/Render/LODGroup.h"
#include "engine/Render/SkinnedMeshRenderer.h"
#include "engine/Render/Texture2D.h"
#include "engine/Services/ContentIndex.h"

using Engine::GameObject;
using Engine::Handle;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

// Paths are relative to the player's object and must match the template's hierarchy name for name.
// This one ends at the left upper arm, whose first child is taken as the elbow further down.
constexpr const char* Arm =
    "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03/"
    "spine02/spine01/clavicle.L/shoulder01.L";
constexpr const char* Leg = "Character/ArmatureContainer/Armature/root/pelvis.L/upperleg01.L";
constexpr const char* Bike = "Character/BikeContainer/Bike/Bike";
constexpr const char* Numbers = "Character/ArmatureContainer/Armature/root/spine05/spine04/spine03";

// Stands in for the clips: turns a bone every frame in Update, before the IK corrects it.
class PoseEveryFrame : public Engine::Component {
    TAVRIN_COMPONENT(PoseEveryFrame, Engine::Component)
public:
    Handle<GameObject> bone;
    Quaternion pose = Quaternion::identity;

protected:
    // Writes the same local rotation afresh each frame, so whatever the IK did to the bone in the
    // last frame is lost. A limb that is still on its target after several frames was therefore
    // solved again in each of them.
    void Update() override {
        if (GameObject* b = bone.Get())
            b->transform.SetLocalRotation(pose);
    }
};

// The rider template on the game's base scene.
class RiderBody : public RiderTemplateFixture {};

TAVRIN_REGISTER_COMPONENT(PoseEveryFrame);

// Looks the shape up by name because its index depends on the mesh. sharedMesh is dereferenced
// without a check, so the caller has to assert it first.
float WeightOf(const Engine::SkinnedMeshRenderer& body, const char* shape) {
    return body.GetBlendShapeWeight(body.sharedMesh->GetBlendShapeIndex(shape));
}

}  // namespace

// Record values run from 0 to 1 and blend shape weights from 0 to 100, so a height of 0.3 is
// expected as 30. The female shape has no entry in morphs: it follows from the gender alone and
// goes to 80, not 100.
TEST_F(RiderBody, BodyShapesComeFromTheRecordOnEveryLevelOfDetail) {
    struct Case {
        Kelm::Gender gender;
        std::map<std::string, float> morphs;
        float female, height, weight, belly;
    };
    // The third case mixes one good value with two bad ones, to show that a bad entry does not
    // stop the others: belly 1 still arrives as 100, while NAN leaves weight at 0.
    const Case cases[] = {
        {Kelm::Gender::Male, {}, 0, 0, 0, 0},
        {Kelm::Gender::Female, {{"height", 0.3f}, {"weight", 0.7f}}, 80, 30, 70, 0},
        // A shape the rig does not have is left out; a value that is no number changes nothing.
        {Kelm::Gender::Male, {{"nose", 0.5f}, {"belly", 1}, {"weight", NAN}}, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        auto record = Record("shape");
        record->gender = c.gender;
        record->morphs = c.morphs;
        Handle<Player> player = MakeRider(record);
        ASSERT_TRUE(player);
        // The body is a separate renderer at each of these levels with weights of its own, so a
        // shape set on the nearest one alone would make the rider change figure with distance.
        for (const char* level : {"Character/Rider", "Character/CharacterLOD2/Rider",
                                  "Character/CharacterLOD4/Rider"}) {
            SCOPED_TRACE(level);
            auto body = At(*player, level).GetComponent<Engine::SkinnedMeshRenderer>();
            ASSERT_TRUE(body && body->sharedMesh);
            EXPECT_FLOAT_EQ(WeightOf(*body, "female"), c.female);
            EXPECT_FLOAT_EQ(WeightOf(*body, "height"), c.height);
            EXPECT_FLOAT_EQ(WeightOf(*body, "weight"), c.weight);
            EXPECT_FLOAT_EQ(WeightOf(*body, "belly"), c.belly);
        }
    }
}

// The sock lists belly at 0 and weight at 1, so copying weights by index instead of by name would
// put them on the wrong shapes.
TEST_F(RiderBody, AGarmentWithFewerShapesTakesTheOnesItHasByName) {
    Handle<Player> player = MakeRider(Record("garment"));
    ASSERT_TRUE(player);
    // A sock with two of the body's shapes, in another order.
    auto mesh = std::make_shared<Engine::Mesh>();
    mesh->name = "Sock";
    mesh->vertices = {Vector3::zero, Vector3::right, Vector3::up};
    mesh->triangles = {0, 1, 2};
    // Each shape needs one delta per vertex, hence three entries for the three vertices above. The
    // test reads weights, never the deformed vertices.
    mesh->blendShapes = {{"belly", std::vector<Vector3>(3)}, {"weight", std::vector<Vector3>(3)}};
    Handle<GameObject> sock = runtime->CreateObject("Sock", &player->gameObject->transform);
    auto renderer = sock->AddComponent<Engine::SkinnedMeshRenderer>();
    renderer->sharedMesh = mesh;
    auto copy = sock->AddComponent<CopyBlendShapes>();
    copy->sourceRenderer =
        At(*player, "Character/Rider").GetComponent<Engine::SkinnedMeshRenderer>();
    // Gives the new component a frame with its source already set. From here on there is no
    // further Step, so a weight has to reach the sock within the SetMorph call itself.
    runtime->Step(0.02f);

    player->riderMorphs->SetMorph("weight", 0.4f);
    player->riderMorphs->SetMorph("shoulders", 0.9f);
    // 0.4 on the body becomes 40 at the sock's index 1. The shoulders shape, which the sock lacks,
    // must be skipped without touching belly at index 0.
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 40.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
    player->riderMorphs->SetMorph("belly", 0.25f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 25.0f);
}

TEST_F(RiderBody, TheBikeWearsTheKitsColoursAndItsWheelSet) {
    auto team = std::make_shared<Kelm::Team>();
    team->id = "blue";
    team->kit = Kelm::Kit::DefaultKit();
    // Colours are hex digits, two per channel: 2040FF gives red 0x20 / 255, about 0.125, green
    // 0x40 / 255, about 0.251, and blue 1, with alpha 1 filled in. The second entry cannot be
    // parsed and must not spoil the first.
    team->kit.properties = {{"BikeFrame", "2040FF"}, {"BikeDetail", "not a colour"}};
    Handle<Player> player = MakeRider(Record("painted"), team);
    ASSERT_TRUE(player && player->ins_Bike);
    auto colours = player->ins_Bike->GetComponent<BikeColor>();
    ASSERT_TRUE(colours);
    const auto frame = At(*player, std::string(Bike) + "/Frame").GetComponent<Engine::Renderer>();
    ASSERT_GE(frame->materials.size(), 2u);
    const Engine::Color blue{0x20 / 255.0f, 0x40 / 255.0f, 1, 1};
    EXPECT_EQ(frame->materials[0]->color, blue);
    EXPECT_EQ(frame->materials[1]->color, Engine::Color(0, 0, 0, 0)) << "unparsable: clear";
    EXPECT_EQ(colours->GetColor("BikeFrame"), blue);
    EXPECT_NE(colours->GetDefaultColor("BikeFrame"), blue) << "the authored colour is kept";
    // The kit sets no property of this name, and the answer is the clear colour rather than an
    // error.
    EXPECT_EQ(colours->GetColor("Saddle"), Engine::Color(0, 0, 0, 0));
    // The reset works only if painting left the authored colours alone, which is why the default
    // was compared with blue before this call.
    colours->ResetMaterials();
    EXPECT_EQ(frame->materials[0]->color, colours->GetDefaultColor("BikeFrame"));

    // One wheel in the fork and one in the dropout, each showing only its own end.
    for (const auto& [mount, shown, hidden] :
         {std::tuple{"/ForksContainer/Forks/FrontWheel/Wheel", "Front", "Back"},
          std::tuple{"/BackWheel/Wheel", "Back", "Front"}}) {
        GameObject& wheel = At(*player, std::string(Bike) + mount);
        // The two checks differ on purpose. The shown end must be active together with all its
        // parents, while the hidden end must be switched off itself, not merely sit under
        // something inactive.
        EXPECT_TRUE(wheel.transform.Find(shown)->gameObject->ActiveInHierarchy()) << mount;
        EXPECT_FALSE(wheel.transform.Find(hidden)->gameObject->ActiveSelf()) << mount;
        // Looks one level below the shown end, so a layer set on the wheel's top object alone
        // would fail here.
        EXPECT_EQ(wheel.transform.Find(shown)->GetChild(0)->gameObject->layer, Player::PlayerLayer);
    }
    EXPECT_TRUE(player->ins_FrontWheel);
    // A rider without KitWheels must have a wheelsWeight of zero.
    EXPECT_EQ(player->KitWheels ? player->wheelsWeight : 0.0f, player->wheelsWeight);

    // Another wheel set replaces both; a name without a template keeps the wheels fitted.
    auto wheels = player->ins_Bike->GetComponent<BikeWheels>();
    wheels->SetWheelSet("KitWheels_UnbrandedC17Rim");
    runtime->Step(0.02f);
    // One child means that the old wheel has gone and the new one has come. The count has to wait
    // for the Step, since a replaced wheel stays in the hierarchy until the frame ends.
    EXPECT_EQ(At(*player, std::string(Bike) + "/BackWheel").transform.Children().size(), 1u);
    const Handle<GameObject> fitted = wheels->ins_BackWheel;
    wheels->SetWheelSet("KitWheels_NoSuchSet");
    runtime->Step(0.02f);
    // Two empty handles would also compare equal, so the test first asks that the fitted wheel is
    // still alive.
    EXPECT_TRUE(fitted && wheels->ins_BackWheel.Get() == fitted.Get());
}

TEST_F(RiderBody, RaceNumbersOnTheBackThirteenUpsideDown) {
    Handle<Player> player = MakeRider(Record("numbered"));
    ASSERT_TRUE(player);
    RaceNumber* number = player->raceNumberManager.Get();
    ASSERT_NE(number, nullptr);
    auto panel = At(*player, std::string(Numbers) + "/RaceNumber").GetComponent<Engine::Renderer>();
    GameObject& second = At(*player, std::string(Numbers) + "/RaceNumberR");
    auto secondPanel = second.GetComponent<Engine::Renderer>();
    EXPECT_FALSE(panel->Enabled()) << "no race, no number";

    struct Case {
        int number;
        bool shown;
        float secondScaleY;
    };
    // The order matters as the same rider is used throughout: 14 straight after 13 shows that the
    // flip is undone, and 0 after 7 shows that panels already visible are hidden again.
    const Case cases[] = {{13, true, -1}, {14, true, 1}, {7, true, 1}, {0, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        number->raceNumber = c.number;
        runtime->Step(0.02f);
        runtime->Step(0.02f);
        EXPECT_EQ(panel->Enabled(), c.shown);
        EXPECT_EQ(secondPanel->Enabled(), c.shown);
        // The flip is a scale of -1 in y on the second panel. Only 13 gets it, and a hidden panel
        // is back at 1.
        EXPECT_FLOAT_EQ(second.transform.LocalScale().y, c.secondScaleY);
        if (!c.shown)
            continue;
        ASSERT_TRUE(panel->SharedMaterial() && panel->SharedMaterial()->mainTexture);
        EXPECT_EQ(panel->SharedMaterial()->mainTexture->name, RaceNumber::TextureName(c.number));
        // Both panels must share one material object, so the texture name checked on the first
        // holds for the second as well.
        EXPECT_EQ(secondPanel->SharedMaterial(), panel->SharedMaterial());
    }
    // A number without a texture keeps the last one.
    number->raceNumber = 9999;
    runtime->Step(0.02f);
    number->raceNumber = 7;
    runtime->Step(0.02f);
    // The name pads the number to four digits, so 7 gives RaceNumber0007. It also shows that an
    // unknown number does not block the next known one.
    EXPECT_EQ(panel->SharedMaterial()->mainTexture->name, "RaceNumber0007");
}

TEST_F(RiderBody, HandsStayOnTheGripsAndFeetOnThePedalsWhateverTheClipsDo) {
    Handle<Player> player = MakeRider(Record("gripping"));
    ASSERT_TRUE(player);
    player->riderController->SetEnabled(false);  // pedals on the spot: the crank turns
    GameObject& shoulder = At(*player, Arm);
    GameObject& hip = At(*player, Leg);
    // The clips throw the arm up and the leg back every frame, before the IK.
    for (GameObject* bone : {&shoulder, &hip}) {
        // One component is added per bone, both on the player's own object, so the arm and the leg
        // are disturbed independently in the same frame.
        auto pose = player->gameObject->AddComponent<PoseEveryFrame>();
        pose->bone = bone->Self();
        pose->pose = Quaternion::Euler(-70, 20, 10);
    }
    GameObject& hand = *shoulder.transform.Find("lowerarm01.L/wrist.L")->gameObject;
    GameObject& foot = *hip.transform.Find("upperleg02.L/lowerleg02.L/foot.L")->gameObject;
    GameObject& hoods = At(*player, std::string(Bike) + "/Grips/HandL_Hoods");
    GameObject& pedal = At(*player, std::string(Bike) + "/Crank/PedalL");
    GameObject& knee = *hip.transform.Find("upperleg02.L/lowerleg02.L")->gameObject;
    float lastCrank = -1;
    // Several frames are needed because the pedal moves as the crank turns: the foot has to follow
    // a new position each time, while the hand's target stays with the bars.
    for (int frame = 0; frame < 6; ++frame) {
        runtime->Step(0.05f);
        SCOPED_TRACE(frame);
        EXPECT_LT(Vector3::Distance(hand.transform.Position(), hoods.transform.Position()), 0.01f);
        EXPECT_LT(Vector3::Distance(foot.transform.Position(), pedal.transform.Position()), 0.01f);
        // The knee bends forwards, towards its hint, not back.
        EXPECT_GT(knee.transform.Position().z, hip.transform.Position().z);
        const float crank =
            At(*player, std::string(Bike) + "/Crank").GetComponent<BikeCrank>()->angle;
        // The angle must differ from the frame before. Without this the foot check could pass
        // against a crank that stands still.
        EXPECT_NE(crank, lastCrank) << "the pedals go round";
        lastCrank = crank;
    }

    // A time-trial rider asked for the drops holds the hoods; the tribars stay the tribars.
    auto ik = shoulder.transform.Find("LeftArmContainer")->gameObject->GetComponent<CustomIK>();
    ik->gripMode = CustomIK::GripMode::Drops;
    player->discipline = Kelm::Discipline::TimeTrial;
    // TargetPath is read straight after the change with no Step, so it has to work out the path
    // from the current grip mode and discipline on each call.
    EXPECT_EQ(ik->TargetPath(), std::string(Bike) + "/Grips/HandL_Hoods");
    ik->gripMode = CustomIK::GripMode::Tribars;
    EXPECT_EQ(ik->TargetPath(), std::string(Bike) + "/Grips/HandL_Tribars");
    player->discipline = Kelm::Discipline::Road;

    // Out of reach the arm is laid straight towards the target; on the shoulder it keeps the
    // clip's pose.
    ik->gripMode = CustomIK::GripMode::Hoods;
    // Runs one frame with the ordinary hoods grip, so that the arm is back in a normal state
    // before the target is moved.
    runtime->Step(0.05f);
    const Vector3 root = shoulder.transform.Position();
    // The target is put about 1.41 units from the shoulder (the length of 0, -1, 1), further than
    // the arm can stretch.
    hoods.transform.SetPosition(root + Vector3(0, -1, 1));
    runtime->Step(0.05f);
    const Vector3 elbow = shoulder.transform.GetChild(0)->Position();
    const Vector3 toTarget = (hoods.transform.Position() - root).Normalized();
    // A dot product above 0.99 allows about 8 degrees of error. The elbow is checked as well as
    // the hand, because a hand on the line does not by itself prove that the arm is straight.
    EXPECT_GT(Vector3::Dot((elbow - root).Normalized(), toTarget), 0.99f);
    EXPECT_GT(Vector3::Dot((hand.transform.Position() - root).Normalized(), toTarget), 0.99f);
    // With the target exactly on the shoulder there is no direction to aim in. Normalising that
    // zero distance must not upset the bone, so the rotation written by PoseEveryFrame has to
    // survive; 0.9999 allows a difference of about 1.6 degrees.
    hoods.transform.SetPosition(shoulder.transform.Position());
    runtime->Step(0.05f);
    EXPECT_TRUE(Quaternion::Dot(shoulder.transform.LocalRotation(),
                                Quaternion::Euler(-70, 20, 10)) > 0.9999f);
}

// The salute takes both hands off the bars: the arms' IK, on the arm containers, is off from
// the salute's start until near its end, then holds the grips again.
TEST_F(RiderBody, TheSaluteLetsGoOfTheBarsUntilItsEnd) {
    Handle<Player> player = MakeRider(Record("saluting"));
    ASSERT_TRUE(player);
    player->riderController->SetEnabled(false);
    auto body = player->GetComponent<RiderAnimation>();
    ASSERT_TRUE(body);
    const std::string arms[] = {std::string(RiderAnimation::LeftArmContainerPath),
                                std::string(RiderAnimation::RightArmContainerPath)};
    Handle<CustomIK> ik[2];
    for (int side = 0; side < 2; ++side) {
        ik[side] = At(*player, arms[side]).GetComponent<CustomIK>();
        ASSERT_TRUE(ik[side]) << arms[side];
    }
    // RiderAnimation must hold the very components found by path. Otherwise it would switch other
    // objects while the arms kept their grip.
    EXPECT_EQ(body->leftArmIK.Get(), ik[0].Get());
    EXPECT_EQ(body->rightArmIK.Get(), ik[1].Get());
    EXPECT_TRUE(ik[0]->Enabled() && ik[1]->Enabled());

    auto clips = At(*player, "Character").GetComponent<Engine::Animation>();
    ASSERT_TRUE(clips);
    body->pedalOnSpot = true;  // mounted, as in a preview
    body->doNotUpdateExpression = true;
    // The test puts the rider into the salute by hand: the pedal mode, the remembered clip name
    // and the clip that plays must agree before the Step. The state is checked for null first
    // because its layer is written directly.
    body->pedalMode = PedalMode::Victory;
    body->lastExpClip = "PexVictory1";
    ASSERT_NE(clips->GetState("PexVictory1"), nullptr);
    clips->GetState("PexVictory1")->layer = 2;  // the expressions' layer
    ASSERT_TRUE(clips->Play("PexVictory1"));
    runtime->Step(0.05f);
    ASSERT_TRUE(clips->GetState("PexVictory1")->enabled);
    EXPECT_FALSE(ik[0]->Enabled());
    EXPECT_FALSE(ik[1]->Enabled());
    // Jumps to 95 percent of the clip instead of playing it through. The clip is still the same
    // salute, so it is the position within it that brings the arms back.
    clips->GetState("PexVictory1")->SetNormalizedTime(0.95f);
    runtime->Step(0.05f);
    EXPECT_TRUE(ik[0]->Enabled());
    EXPECT_TRUE(ik[1]->Enabled());
}

// The level is the number after LOD less one, so FrameLOD2 is level 1 of Frame. A suffix counts
// only with a name before it, digits up to the end and a number from 2 up that fits the integer
// type; otherwise the whole name is the base and the level is 0.
TEST(BikeLevelsNames, ASuffixNamesALevel) {
    const struct {
        const char* name;
        int level;
        const char* base;
    } cases[] = {{"Frame", 0, "Frame"},       {"FrameLOD2", 1, "Frame"},
                 {"RimLOD3", 2, "Rim"},       {"RimLOD1", 0, "RimLOD1"},
                 {"RimLOD", 0, "RimLOD"},     {"LOD2", 0, "LOD2"},
                 {"RimLOD2x", 0, "RimLOD2x"}, {"RimLOD99999999999", 0, "RimLOD99999999999"}};
    for (const auto& c : cases) {
        // An out parameter that must be written in both outcomes, also when no suffix is
        // recognised.
        std::string_view base;
        EXPECT_EQ(BikeLevels::LevelOf(c.name, base), c.level) << c.name;
        EXPECT_EQ(base, c.base) << c.name;
    }
}

// The bike and its wheels show in less detail further away: each level holds one version of
// each part, and refitted wheels join the levels in place of the old ones.
TEST_F(RiderBody, TheBikeAndItsWheelsHaveLevelsOfDetail) {
    Handle<Player> player = MakeRider(Record("levels"));
    ASSERT_TRUE(player);
    GameObject& bike = At(*player, Bike);
    auto group = bike.GetComponent<Engine::LODGroup>();
    ASSERT_TRUE(group);
    // Lists a level's renderers as parent/name, since both wheels have parts of the same name. A
    // multiset keeps repeats, so a part registered twice shows up as a difference. Dead handles
    // are skipped here and caught by the loop at the end of the test.
    const auto names = [&](std::size_t level) {
        std::multiset<std::string> out;
        for (const auto& r : group->lods[level].renderers)
            if (r)
                out.insert(r->transform->Parent()->gameObject->name + "/" + r->gameObject->name);
        return out;
    };
    const auto expect = [&](const char* when) {
        SCOPED_TRACE(when);
        // Must come before the calls to names, which index the levels unchecked. A failed ASSERT
        // leaves only this lambda, not the test.
        ASSERT_EQ(group->lods.size(), 3u);
        EXPECT_EQ(names(0), (std::multiset<std::string>{"Bike/Frame", "Front/Rim", "Back/Rim"}));
        EXPECT_EQ(names(1),
                  (std::multiset<std::string>{"Bike/FrameLOD2", "Front/RimLOD2", "Back/RimLOD2"}));
        // The frame has no LOD3 version, so the furthest level uses FrameLOD2 again, while the
        // wheels go on to RimLOD3. A part must not vanish for want of a coarser version.
        EXPECT_EQ(names(2),
                  (std::multiset<std::string>{"Bike/FrameLOD2", "Front/RimLOD3", "Back/RimLOD3"}));
        for (std::size_t level = 1; level < group->lods.size(); ++level)
            EXPECT_LT(group->lods[level].screenRelativeTransitionHeight,
                      group->lods[level - 1].screenRelativeTransitionHeight);
    };
    expect("as mounted");
    bike.GetComponent<BikeWheels>()->SetWheelSet("KitWheels_UnbrandedC17Disc");
    runtime->Step(0.02f);  // the old wheels go at the end of the frame
    expect("with other wheels");
    // After the refit no entry may be empty or belong to an object outside this rider, so the
    // handles of the removed wheels must have left the levels too.
    for (const auto& lod : group->lods)
        for (const auto& r : lod.renderers)
            EXPECT_TRUE(r && r->transform->Root().gameObject == player->gameObject);
}

// The worn items are a few pixels once the body drops its detail: from there they are not
// drawn, while the body's level is the one it would be without them.
TEST_F(RiderBody, WornItemsGoWithTheBodysFinerLevelsOfDetail) {
    Handle<Player> player = MakeRider(Record("worn"));
    ASSERT_TRUE(player);
    auto group = At(*player, "Character").GetComponent<Engine::LODGroup>();
    ASSERT_TRUE(group);
    struct Item {
        const char* what;
        Handle<GameObject> item;
        int lastLevel;
    };
    const Item items[] = {{"helmet", player->ins_Helmet, Player::HelmetLastLevel},
                          {"eyewear", player->ins_Eyewear, Player::EyewearLastLevel},
                          {"left shoe", player->ins_LeftShoe, Player::ShoesLastLevel},
                          {"right shoe", player->ins_RightShoe, Player::ShoesLastLevel}};
    auto eye = runtime->CreateObject("Eye");
    riders.push_back(eye);
    auto camera = eye->AddComponent<Engine::Camera>();
    // Aims one unit above the rider's origin, so that the camera looks at the body rather than at
    // the ground.
    const Vector3 body = player->transform->Position() + Vector3(0, 1, 0);
    struct Case {
        float distance;
        int level;
    };
    for (const Case& c : {Case{4, 0}, Case{25, 1}, Case{60, 2}, Case{200, 3}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " m");
        eye->transform.SetPosition(body + Vector3(0, 0, -c.distance));
        eye->transform.LookAt(body);
        runtime->Step(0.02f);
        // Measures the level twice, with and without the attached items. They are copied by value
        // since clear() empties the original, and put back before the next ASSERT, which could
        // leave the test with the group still stripped.
        const std::vector<Engine::LODGroup::Attached> attached = group->attached;
        group->attached.clear();
        const int bare = group->ActiveLevel(*camera);
        group->attached = attached;
        ASSERT_EQ(group->ActiveLevel(*camera), c.level);
        EXPECT_EQ(bare, c.level) << "the items do not count towards the body's size";
        for (const Item& item : items) {
            SCOPED_TRACE(item.what);
            ASSERT_TRUE(item.item);
            auto renderer = item.item->GetComponent<Engine::Renderer>();
            ASSERT_TRUE(renderer);
            // Visibility must match in both directions. An item whose last level is 1, for
            // example, is drawn at 4 and 25 m and not at 60 or 200 m.
            EXPECT_EQ(renderer->IsVisibleFrom(*camera), c.level <= item.lastLevel);
        }
    }
    // A new helmet follows the levels as the old one did.
    player->HelmetOverride = "KitHelmets_KelmCorsaTT";
    // Applies the override and refits the helmet, so the handle copied into items above may no
    // longer name the worn one. It is read again from the player after the Step.
    player->UpdateRider();
    runtime->Step(0.02f);
    ASSERT_TRUE(player->ins_Helmet);
    const Engine::Renderer* helmet = player->ins_Helmet->GetComponent<Engine::Renderer>().Get();
    EXPECT_TRUE(group->Contains(*helmet));
    // The camera still stands at the last distance of the loop, 200 m, where the body is at level
    // 3, so a helmet that was not attached to the group would be drawn here.
    EXPECT_FALSE(helmet->IsVisibleFrom(*camera));
    // Collects the distinct living renderers: entries left empty by a removed item are passed
    // over, and one attached twice counts once.
    std::set<const Engine::Renderer*> live;
    for (const auto& a : group->attached)
        if (a.renderer)
            live.insert(a.renderer.Get());
    EXPECT_EQ(live.size(), 4u) << "the four items worn now, the new helmet among them";
}

TEST_F(RiderBody, APreviewRidersWheelsRollAtItsCadence) {
    Handle<Player> player = MakeRider(Record("spinning"));
    ASSERT_TRUE(player);
    player->riderController->SetEnabled(false);
    player->gameObject->AddComponent<DummyRider>();
    // Lets the added component run a frame before the first measurement, so that its start is not
    // counted as wheel turn.
    runtime->Step(0.02f);
    GameObject& wheel = At(*player, std::string(Bike) + "/ForksContainer/Forks/FrontWheel");
    // The radius is multiplied by the wheel's world scale, because the turn has to match the size
    // at which the wheel is drawn.
    const float radius = RiderController::WheelRadius * wheel.transform.LossyScale().y;
    // cadence (rpm), wheel turn a frame (degrees): 0.03 rolled a frame at 90 rpm.
    const std::pair<float, float> cases[] = {{0, 0},
                                             {45, 0.015f / radius * 57.29578f},
                                             {90, 0.03f / radius * 57.29578f},
                                             {120, 0.04f / radius * 57.29578f},
                                             {NAN, 0}};
    for (const auto& [cadence, degrees] : cases) {
        SCOPED_TRACE(cadence);
        player->riderController->cadence = cadence;
        const Quaternion before = wheel.transform.LocalRotation();
        runtime->Step(0.02f);
        // The angle between two rotations carries no sign, so this checks how far the wheel turns
        // and not which way.
        EXPECT_NEAR(Quaternion::Angle(before, wheel.transform.LocalRotation()), degrees, 0.05f);
    }
}
