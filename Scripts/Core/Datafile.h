#pragma once

#include <cstdint>
#include <string>

namespace Kelm {

// One file in a sync listing: last-write time (Unix seconds, UTC) and the SHA-1 of its
// stored bytes.
struct Datafile {
    std::int64_t mtime = 0;
    std::string sha1;
};

}  // namespace Kelm
