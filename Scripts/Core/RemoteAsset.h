#pragma once

#include <memory>
#include <string>

#include "engine/Services/JsonFields.h"

struct RemoteAssetBundle;

// One asset a content bundle provides: its name inside the bundle, its group (the template
// pool's group, or "Scenes" for world scenes named by scene id) and the bundle's name.
struct RemoteAsset {
    std::string name;
    std::string type;
    std::string bundle;
    // The registered bundle entry of that name at registration; expired when there was none
    // or a later manifest replaced it.
    std::weak_ptr<::RemoteAssetBundle> RemoteAssetBundle;

    // The key of the asset register: type "_" name.
    std::string Key() const { return type + "_" + name; }

    static void Describe(Engine::JsonFields<RemoteAsset>& f) {
        f.Add("name", &RemoteAsset::name);
        f.Add("type", &RemoteAsset::type);
        f.Add("bundle", &RemoteAsset::bundle);
    }
};
