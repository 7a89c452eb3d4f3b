#pragma once

#include <string>

#include "engine/Services/Json.h"

class Vendor;

// The JSON the store wrote for a player's record, after its background writer is drained;
// an empty node when no such file was written.
Engine::JsonNode WrittenRecord(Vendor& store, int playerId, const std::string& dataset,
                               const std::string& id);
