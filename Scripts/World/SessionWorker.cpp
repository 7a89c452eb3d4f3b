// SCAFFOLD: the session worker's owner replaces this file.
#include "Scripts/World/Session.h"

namespace Kelm {

void Session::StartWorkerThread() {}
void Session::StopWorkerThread() {
    Completed = true;
}
void Session::WorkerStep() {}

}  // namespace Kelm
