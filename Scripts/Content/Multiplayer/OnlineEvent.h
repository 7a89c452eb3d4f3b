#pragma once

namespace Kelm {

// A scheduled online event.
struct OnlineEvent {};

}  // namespace Kelm
