#pragma once

#include <string>

// Pins number and date formatting to the invariant form ("." decimals, no grouping) for
// the whole process, so files, the web API and the game server always read the same text.
class CultureBootstrap {
public:
    static void ForceInvariantForLogic();
    // The name of the current culture: empty for the invariant one.
    static std::string CurrentCultureName();
};
