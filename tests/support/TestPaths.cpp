/*
 * Turns the two folder locations the build supplies into paths.
 */
#include "TestPaths.h"

std::filesystem::path TestFixturesDir() {
    return TAVRIN_TEST_FIXTURES;
}

std::filesystem::path TestSampleBundlesDir() {
    return TAVRIN_SAMPLE_BUNDLES;
}
