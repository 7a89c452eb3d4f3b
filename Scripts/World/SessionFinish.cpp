// SCAFFOLD: the finishing's owner replaces this file.
#include "Scripts/Content/RaceResult.h"
#include "Scripts/World/Session.h"

namespace Kelm {

std::shared_ptr<RaceResult> Session::Finish() {
    StopWorkerThread();
    SaveActivity();
    return nullptr;
}

}  // namespace Kelm
