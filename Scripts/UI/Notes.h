#pragma once

#include <string>

#include "engine/Engine.h"

// A note for the people who edit the layout; no behaviour.
class Notes : public Engine::Component {
    TAVRIN_COMPONENT(Notes, Engine::Component)
public:
    static void Reflect(Engine::TypeBuilder<Notes>& t) { t.Field("notes", &Notes::notes); }
    std::string notes;
};
