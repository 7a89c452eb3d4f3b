#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include "support/TempDir.h"

namespace {

// Every test executable runs with its own empty data folder, so no test touches the
// user's real data.
class DataFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        root = std::make_unique<TempDir>("tavrin-data");
        setenv("TAVRIN_DATA_DIR", root->Path().c_str(), 1);
    }
    void TearDown() override { root.reset(); }

private:
    std::unique_ptr<TempDir> root;
};

}  // namespace

int main(int argc, char** argv) {
    std::locale::global(std::locale::classic());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);
    return RUN_ALL_TESTS();
}
