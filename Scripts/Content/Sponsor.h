#pragma once

#include <string>

#include "Scripts/Content/DataItem.h"

namespace Kelm {

// A sponsor that teams can sign with.
class Sponsor : public DataItem {
public:
    std::string id;  // the file name; not stored

    static void Describe(Engine::JsonFields<Sponsor>& f) { f.Base<DataItem>(); }
};

}  // namespace Kelm
