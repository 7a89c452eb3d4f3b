#include "support/TestMapRecords.h"

#include <stdexcept>
#include <string>

#include "Scripts/Core/Vendor.h"
#include "engine/Services/ContentIndex.h"

void LoadTestMapRecords(Vendor& store) {
    const auto& content = Engine::ContentIndex::Instance();
    for (const char* dataset : {"maps", "routes", "races"}) {
        const std::string category = std::string("records/") + dataset;
        for (const std::string& name : content.Names(category)) {
            auto text = content.ReadText(category, name);
            if (!text)
                throw std::runtime_error("unreadable record " + category + "/" + name);
            if (std::string(dataset) == "maps")
                store.HandleMapsJson(name, text.Value());
            else if (std::string(dataset) == "routes")
                store.HandleRoutesJson(name, text.Value());
            else
                store.HandleRacesJson(name, text.Value());
        }
    }
}
