// The booted game the training suites share goes down once, after the last of them.
#include "TrainingFixture.h"

namespace {

class TrainingEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TrainingFixture::ShutDown(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TrainingEnvironment);

}  // namespace
