// bundlepack: builds content bundles and the content manifest from a source folder.
//   bundlepack SOURCE OUTPUT BASE_URL   pack SOURCE into OUTPUT, bundles served at BASE_URL
//   bundlepack --verify OUTPUT          check a packed folder against its manifest
#include <cstdio>
#include <string>

#include "BundlePacker.h"
#include "engine/Core/Log.h"

namespace {

constexpr const char* Usage =
    "usage: bundlepack SOURCE OUTPUT BASE_URL | --verify OUTPUT\n"
    "  SOURCE OUTPUT BASE_URL   pack the content folder SOURCE into bundles and the content\n"
    "                           manifest in OUTPUT, the bundles served under BASE_URL\n"
    "  --verify OUTPUT          check a packed folder against its manifest\n"
    "  --help                   print this and exit\n"
    "environment:\n"
    "  TAVRIN_LOG_QUIET=1       no log output\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 3 && first == "--verify") {
        if (auto verified = BundlePacker::Verify(argv[2]); !verified) {
            std::fprintf(stderr, "bundlepack: %s\n", verified.Error().c_str());
            return 1;
        }
        std::printf("bundlepack: %s matches its manifest\n", argv[2]);
        return 0;
    }
    if (argc != 4 || first.starts_with("--")) {
        std::fputs(Usage, stderr);
        return 2;
    }
    auto packed = BundlePacker::Pack(argv[1], argv[2], argv[3]);
    if (!packed) {
        std::fprintf(stderr, "bundlepack: %s\n", packed.Error().c_str());
        return 1;
    }
    std::printf("bundlepack: %zu bundle(s) written to %s\n",
                packed.Value()["remoteAssetBundles"].size(), argv[2]);
    return 0;
}
