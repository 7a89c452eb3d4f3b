/*
 * Turns manifest text into checked lists of bundles, assets and kit items. Structural faults end
 * the read with a failure before an entry is converted, while a single bad entry is logged and
 * skipped so the rest stays usable. Bundles get the strictest checks, through BundleProblem; kit
 * items need only be objects.
 */
#include "Scripts/Core/AssetManifest.h"

#include <algorithm>

#include "engine/Core/Log.h"
#include "engine/Services/AsciiText.h"
#include "engine/Services/BundleCache.h"
#include "engine/Services/Device.h"
#include "engine/Services/Json.h"

using Engine::Json;
using Engine::JsonNode;
using Engine::Log;
using Engine::Result;

namespace {

// Accepts lower-case digits only, so the caller lowers the text first.
bool IsSha256Hex(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Why a bundle entry cannot be used; empty when it can.
std::string BundleProblem(const RemoteAssetBundle& bundle) {
    // The checks stop at the first problem, so the log names one reason per entry.
    if (bundle.name.empty()) {
        return "it has no name";
    }
    if (!Engine::Device::IsWebUrl(bundle.url)) {
        return "its address is not an http or https address";
    }
    if (bundle.version < 1) {
        return "its version is below 1";
    }
    // The lower bound is tested first, so the cast sees only positive sizes.
    if (bundle.size < 1 ||
        static_cast<std::uint64_t>(bundle.size) > Engine::BundleCache::MaximumBundleBytes) {
        return "its size is missing or above the cap";
    }
    if (!IsSha256Hex(bundle.sha256)) {
        return "its SHA-256 is missing or malformed";
    }
    return {};
}

// The array under `key`: none when the key is missing; false when it is not an array.
bool ListOf(const JsonNode& root, const char* key, const JsonNode*& list) {
    // Clearing the pointer makes a missing key look like an empty list to the loops in Read.
    list = nullptr;
    if (!root.contains(key)) {
        return true;
    }
    list = &root[key];
    return list->is_array();
}

}  // namespace

Result<AssetManifest> AssetManifest::Read(std::string_view text) {
    auto parsed = Json::Parse(text);
    if (!parsed) {
        return Result<AssetManifest>::Failure("the manifest is not JSON: " + parsed.Error());
    }
    const JsonNode& root = parsed.Value();
    // Null is also not an object, so it must be tested first to get its own message.
    if (root.is_null()) {
        return Result<AssetManifest>::Failure(std::string(NullMessage));
    }
    if (!root.is_object()) {
        return Result<AssetManifest>::Failure("the manifest is not a JSON object");
    }
    // These point into the parsed tree, so parsed has to stay alive until the loops end.
    const JsonNode* bundles = nullptr;
    const JsonNode* assets = nullptr;
    const JsonNode* kits = nullptr;
    // All three lists are checked before the manifest is filled, so a wrong kind in the last one
    // also fails the whole read.
    for (auto [key, list] : {std::pair{"remoteAssetBundles", &bundles},
                             std::pair{"remoteAssets", &assets}, std::pair{"kitItems", &kits}}) {
        if (!ListOf(root, key, *list)) {
            return Result<AssetManifest>::Failure(std::string("\"") + key + "\" is not a list");
        }
    }
    AssetManifest manifest;
    for (std::size_t i = 0; bundles && i < bundles->size(); ++i) {
        RemoteAssetBundle bundle;
        Json::FromJson((*bundles)[i], bundle, "remoteAssetBundles");
        // Lowering comes before the check, so an upper-case digest is accepted and stored in lower
        // case.
        bundle.sha256 = Engine::AsciiText::ToLower(bundle.sha256);
        // The object test comes first; only an object has its fields judged by BundleProblem.
        if (const std::string problem =
                (*bundles)[i].is_object() ? BundleProblem(bundle) : "it is not an object";
            !problem.empty()) {
            Log::Error("Manifest bundle entry {} ('{}') left out: {}", i, bundle.name, problem);
            continue;
        }
        manifest.remoteAssetBundles.push_back(std::move(bundle));
    }
    for (std::size_t i = 0; assets && i < assets->size(); ++i) {
        RemoteAsset asset;
        // An entry that is not an object leaves the asset blank, and the name test below then
        // drops it.
        if ((*assets)[i].is_object()) {
            Json::FromJson((*assets)[i], asset, "remoteAssets");
        }
        if (asset.name.empty() || asset.type.empty()) {
            Log::Error("Manifest asset entry {} left out: it needs a name and a type", i);
            continue;
        }
        manifest.remoteAssets.push_back(std::move(asset));
    }
    for (std::size_t i = 0; kits && i < kits->size(); ++i) {
        Kelm::KitItem item;
        if (!(*kits)[i].is_object()) {
            Log::Error("Manifest kit item {} left out: it is not an object", i);
            continue;
        }
        Json::FromJson((*kits)[i], item, "kitItems");
        manifest.kitItems.push_back(std::move(item));
    }
    return Result<AssetManifest>::Success(std::move(manifest));
}
