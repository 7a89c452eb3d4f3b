// Downloaded content bundles: any bytes are refused or opened, never thrown out of.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include <unistd.h>

#include "engine/Services/ContentBundle.h"

namespace {

// One extraction folder for the whole run, emptied by each open.
const std::filesystem::path& ExtractFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-bundle-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern) / "assets";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::BundleLimits limits;
    limits.maxEntries = 64;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    auto opened = Engine::ContentBundle::Open(std::span<const std::uint8_t>(data, size),
                                              ExtractFolder(), "fuzz", limits);
    if (!opened && opened.Error().empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
