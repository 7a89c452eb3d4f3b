// What a save tells its caller: refused and failed writes at once, background failures at the
// next flush.
#include <gtest/gtest.h>

#include <fstream>

#include "Scripts/Content/RaceResult.h"
#include "Scripts/Content/Rider.h"
#include "Scripts/Content/Team.h"
#include "core_data/StoreFixture.h"

namespace fs = std::filesystem;

TEST_F(StoreTest, ASaveSaysWhetherItsRecordWasWritten) {
    BecomePlayer(31);
    auto rider = std::make_shared<Kelm::Rider>();
    rider->id = "r1";
    EXPECT_TRUE(store->SaveRider(rider, false));
    EXPECT_TRUE(store->SaveRider(rider, false)) << "unchanged: nothing to write, still saved";
    // Files are written in the background, so the flush must come before the look at the disk;
    // without it the file might not be there yet.
    EXPECT_TRUE(store->FlushDataFiles().empty());
    EXPECT_TRUE(fs::is_regular_file(AccountFile(31, "riders", "r1")));

    EXPECT_FALSE(store->SaveRider(nullptr, false));
    auto draft = store->NewRaceResult();
    EXPECT_FALSE(store->SaveRaceResult(draft, false)) << "a draft is not written";
    auto team = std::make_shared<Kelm::Team>();
    team->id = "t1";
    team->name = "";  // refused, and no name stored before
    EXPECT_FALSE(store->SaveTeam(team, false));
    EXPECT_TRUE(store->SavePlayerData(false));

    // A dataset folder that cannot be made fails at once.
    std::ofstream(Kelm::DataManagement::GetUserDataPath(31) / "races") << "in the way";
    // A plain file named races now sits where the folder should go, so no folder can be made there
    // and SaveRace itself reports the failure.
    auto race = std::make_shared<Kelm::Race>();
    race->id = "race1";
    EXPECT_FALSE(store->SaveRace(race, false));
}

TEST_F(StoreTest, AFlushNamesTheFilesWhoseBackgroundWriteFailed) {
    BecomePlayer(32);
    // A directory at the file's own path makes the write fail, while the riders folder around it
    // is usable. So SaveRider still accepts the record, and the failure shows only at the flush.
    fs::create_directories(AccountFile(32, "riders", "blocked"));
    auto blocked = std::make_shared<Kelm::Rider>();
    blocked->id = "blocked";
    auto fine = std::make_shared<Kelm::Rider>();
    fine->id = "fine";
    EXPECT_TRUE(store->SaveRider(blocked, false)) << "queued; the write fails later";
    EXPECT_TRUE(store->SaveRider(fine, false));
    // Only blocked is listed, so its failure does not spread to fine, which was queued after it.
    EXPECT_EQ(store->FlushDataFiles(), std::vector<fs::path>{AccountFile(32, "riders", "blocked")});
    EXPECT_TRUE(store->FlushDataFiles().empty()) << "each failure is reported once";
}
