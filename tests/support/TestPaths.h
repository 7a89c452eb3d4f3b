#pragma once

#include <filesystem>

// Folders of this checkout and build that tests read.
std::filesystem::path TestFixturesDir();
// The sample content bundles the build packs for the content tests.
std::filesystem::path TestSampleBundlesDir();
