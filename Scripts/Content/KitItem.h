#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// One piece of equipment. Unlike every other record it also writes its id into its JSON.
class KitItem : public DataItem {
public:
    std::string id;
    std::string type;  // one of the kit item types ("Bikes", "Jerseys", ...)

    static void Describe(Engine::JsonFields<KitItem>& f) {
        f.Base<DataItem>();
        f.Add("id", &KitItem::id);
        f.Add("type", &KitItem::type);
    }
};

}  // namespace Kelm
