#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// A structured training session.
class Workout : public DataItem {
public:
    std::string id;  // the file name; not stored

    static void Describe(Engine::JsonFields<Workout>& f) { f.Base<DataItem>(); }
};

}  // namespace Kelm
