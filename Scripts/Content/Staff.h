#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// A staff member of a team.
class Staff : public DataItem {
public:
    std::string id;  // the file name; not stored

    static void Describe(Engine::JsonFields<Staff>& f) { f.Base<DataItem>(); }
};

}  // namespace Kelm
