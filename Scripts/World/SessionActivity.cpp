// SCAFFOLD: the activity recorder's owner replaces this file.
#include "Scripts/World/Session.h"

namespace Kelm {

void Session::SaveActivity() {}

}  // namespace Kelm
