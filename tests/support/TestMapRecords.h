#pragma once

#include <memory>
#include <vector>

class Vendor;
namespace Kelm {
class Rider;
}

// Puts the shipped records of the test map into the store: its map, its routes and its races
// (content/records), in the order the store reads them, as the local web service's seed
// delivers them to a new account.
void LoadTestMapRecords(Vendor& store);

// A career of the team "career" against the team "rival", each team of `perTeam` stored
// riders named by team and number ("career-0", "rival-1"); the riders, the career's first.
std::vector<std::shared_ptr<Kelm::Rider>> AddCareerAndRival(Vendor& store, int perTeam = 2);
