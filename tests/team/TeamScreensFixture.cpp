/*
 * Boots the real game for each test and fills its store with a small, known cast of teams and
 * riders, so tests can compare what the team screens draw with values they know. SetUp boots
 * first, removes two live objects, runs a few frames and only then looks up the store and adds its
 * data. The Add helpers return the same shared pointer they hand to the store, so a test can go on
 * setting fields afterwards. The reading helpers walk the row objects under a UI list, so they
 * report what is on screen at the time of the call.
 */
#include "TeamScreensFixture.h"

#include "Scripts/Content/Cron.h"
#include "Scripts/Core/GameBoot.h"
#include "Scripts/Core/RemoteAssetManager.h"
#include "Scripts/UI/Menus/StartScreenLinks.h"
#include "Scripts/UI/Menus/UIStart.h"
#include "Scripts/UI/UIList.h"

using namespace Engine;

namespace {

// The extra 30 days put the date safely past the birthday, so the age in whole years is exactly
// the one asked for: 22 gives 8035.5 + 30 = 8065.5 days. Without them leap days could leave a
// rider a year short.
DateTime YearsAgo(double years) {
    return DateTime::UtcNow() - TimeSpan::FromDays(years * 365.25 + 30);
}

}  // namespace

void TeamScreens::SetUp() {
    // Set before the boot so that scene loads started by the boot itself use it too.
    runtime.Scenes().loadLatencyFrames = 0;
    ASSERT_TRUE(GameBoot::Boot(runtime));
    if (RemoteAssetManager* assets = RemoteAssetManager::Instance())
        runtime.Destroy(*assets);
    // The career clock would add generated riders to the store while frames run.
    if (Kelm::Cron* clock = Kelm::Cron::Instance())
        runtime.Destroy(*clock);
    runtime.RunFrames(3);
    store = Vendor::Instance();
    ASSERT_NE(store, nullptr);
    start = UIStart::Instance()->UI();
    store->myPlayerData = std::make_shared<Kelm::PlayerData>();
    store->myPlayerData->id = 7;
    career = AddTeam("career", "Team Kestrel");
    alder = AddTeam("alder", "Alder Racing");
    store->myPlayerData->campaign.SetTeam(*career);

    carl = AddRider("r1", "Carl", "Berg", "career");
    carl->role = Kelm::TeamRole::Domestique;
    carl->dateOfBirth = YearsAgo(30);
    carl->weight = 70;
    carl->salary = 200;
    carl->stats.fatigue = 0.5f;

    abel = AddRider("r2", "Abel", "Cruz", "alder");
    abel->role = Kelm::TeamRole::FreeRider;
    abel->dateOfBirth = YearsAgo(22);
    abel->weight = 64;
    abel->salary = 300;
    abel->stats.fatigue = 0.1f;
    abel->stats.climb = 0.9f;
    abel->stats.sprint = abel->stats.punchy = abel->stats.timeTrial = 0.3f;

    bram = AddRider("r3", "Bram", "Aalto", "");
    bram->role = Kelm::TeamRole::RoadCaptain;
    bram->dateOfBirth = YearsAgo(26);
    bram->weight = 80;
    bram->salary = 100;
    bram->stats.fatigue = 0.3f;
    bram->stats.sprint = 0.9f;
    bram->stats.climb = bram->stats.punchy = bram->stats.timeTrial = 0.3f;
}

std::shared_ptr<Kelm::Team> TeamScreens::AddTeam(const std::string& id, const std::string& name) {
    auto team = std::make_shared<Kelm::Team>();
    team->id = id;
    team->name = name;
    store->teams.Set(id, team);
    return team;
}

// Gives all four skills the same 0.5, which is what leaves Carl an all rounder. A rider of another
// type needs its skills set after this call. An empty teamId means no team.
TeamScreens::RiderPtr TeamScreens::AddRider(const std::string& id, const std::string& first,
                                            const std::string& last, const std::string& teamId) {
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = id;
    rider->firstName = first;
    rider->lastName = last;
    rider->teamId = teamId;
    rider->countryCode = "BE";
    rider->stats.sprint = rider->stats.climb = rider->stats.punchy = rider->stats.timeTrial = 0.5f;
    store->riders.Set(id, rider);
    return rider;
}

std::shared_ptr<Kelm::Sponsor> TeamScreens::AddSponsor(const std::string& id,
                                                       const std::string& name, int budget,
                                                       const std::string& country,
                                                       const std::string& category) {
    auto sponsor = std::make_shared<Kelm::Sponsor>();
    sponsor->id = id;
    sponsor->name = name;
    sponsor->budget = budget;
    sponsor->countryCode = country;
    sponsor->category = category;
    store->sponsors.Set(id, sponsor);
    return sponsor;
}

// A table without a list or container counts as having no rows, so the caller's comparison fails
// instead of the test crashing.
std::vector<GameObject*> TeamScreens::Rows(const UIRidersMenu& table) const {
    std::vector<GameObject*> rows;
    const UIList* list = table.List();
    if (list == nullptr || list->container.Get() == nullptr)
        return rows;
    for (Transform* child : list->container->transform->Children())
        rows.push_back(child->gameObject);
    return rows;
}

std::vector<std::string> TeamScreens::FirstNames(const UIRidersMenu& table) const {
    std::vector<std::string> names;
    for (GameObject* row : Rows(table)) {
        if (row->transform.Find("Team Name") != nullptr)
            continue;  // a heading
        // Some tables have one full-name element instead of separate ones: "Carl Berg" is cut at
        // index 4 to "Carl", and a name without a space is kept whole.
        const std::string name = TextIn(*row, "Name");
        names.push_back(Has(*row, "First Name") ? TextIn(*row, "First Name")
                                                : name.substr(0, name.find(' ')));
    }
    return names;
}

// Matches by prefix, so "Carl" finds a row reading "Carl Berg"; the topmost match wins. Throws
// when there is none, as a reference has no empty value to return.
GameObject& TeamScreens::RowOf(const UIRidersMenu& table, const std::string& firstName) const {
    for (GameObject* row : Rows(table)) {
        if (row->transform.Find("Team Name") != nullptr)
            continue;
        const std::string text =
            Has(*row, "First Name") ? TextIn(*row, "First Name") : TextIn(*row, "Name");
        if (text.rfind(firstName, 0) == 0)
            return *row;
    }
    throw std::runtime_error("no row for " + firstName);
}

std::vector<GameObject*> TeamScreens::RowsUnder(const std::string& listPath) const {
    std::vector<GameObject*> rows;
    const UIList& list = harness.Get<UIList>(listPath);
    for (Transform* child : list.container->transform->Children())
        rows.push_back(child->gameObject);
    return rows;
}

Names TeamScreens::Column(const std::string& listPath, const std::string& element) const {
    Names texts;
    for (GameObject* row : RowsUnder(listPath))
        texts.push_back(TextIn(*row, element));
    return texts;
}

// A missing element or component yields a text naming the path, so a failed comparison shows what
// was not found.
std::string TeamScreens::TextIn(const GameObject& row, const std::string& path) {
    Transform* found = row.transform.Find(path);
    if (found == nullptr)
        return "<no " + path + ">";
    auto text = found->gameObject->GetComponent<Text>();
    return text ? text->text : "<no text at " + path + ">";
}

// A failed assertion here leaves only this helper; the calling test carries on.
void TeamScreens::Press(const GameObject& row, const std::string& path) {
    Transform* found = row.transform.Find(path);
    ASSERT_NE(found, nullptr) << path;
    ASSERT_TRUE(found->gameObject->GetComponent<Button>()->Press()) << path;
}

void TeamScreens::ExpectRefusedWithoutCareerTeam(const std::string& menu) {
    start->ShowMenu("Riders");
    harness.AdvanceSeconds(1.0f);
    // The career team goes only after Riders is up, so Riders is there to return to and the
    // refusal can come only from showing the menu under test.
    store->myPlayerData->campaign = Kelm::Campaign{};
    start->ShowMenu(menu);
    harness.AdvanceSeconds(1.0f);
    EXPECT_FALSE(start->IsMenuShowing(menu));
    EXPECT_TRUE(start->IsMenuShowing("Riders"));
    EXPECT_TRUE(GameUI::Instance()->IsMenuShowing("Notice"));
    EXPECT_EQ(harness.TextOf("GameUI/Notice/Panel/Message"), StartScreenLinks::NoCareerTeamNotice);
}
