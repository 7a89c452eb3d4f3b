// Developer tool: rides one seeded race headless and prints its finishing table, its speed
// and a hash of its final state.
#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "RaceSim.h"
#include "RaceSimOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << RaceSimOptions::Usage();
        return 0;
    }
    std::string error;
    const auto options = RaceSimOptions::Parse(args, error);
    if (!options) {
        std::cerr << "racesim: " << error << "\n" << RaceSimOptions::Usage();
        return RaceSim::BadOption;
    }
    RaceSim sim(*options);
    return sim.Run(std::cout, std::cerr);
}
