// SCAFFOLD: the route skipper's owner replaces this file.
#include "Scripts/World/Session.h"

namespace Kelm {

void Session::SkipTo(float) {}

}  // namespace Kelm
