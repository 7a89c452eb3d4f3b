#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// The balance multipliers delivered by the web service.
class Tuner : public DataItem {
public:
    std::string id;  // the file name; not stored

    static void Describe(Engine::JsonFields<Tuner>& f) { f.Base<DataItem>(); }
};

}  // namespace Kelm
