#pragma once

#include <memory>

#include "engine/Services/WebFetch.h"

namespace Engine {

// The game's downloads (content manifest, bundles, pictures) over the current runtime's HTTP
// client. Operations are updated from the client's poll at the start of each frame; their
// time-outs count on the game clock.
class HttpWebFetch : public WebFetch {
public:
    std::shared_ptr<FetchOperation> Fetch(const FetchRequest& request) override;
};

}  // namespace Engine
