#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// A recorded ride.
class Activity : public DataItem {
public:
    std::string id;  // the file name; not stored

    static void Describe(Engine::JsonFields<Activity>& f) { f.Base<DataItem>(); }
};

}  // namespace Kelm
