/*
 * Reads a stored record back from disk. Flushing comes first so that pending writes are in the
 * file, whose bytes are then decompressed and parsed; unreadable files and invalid JSON both give
 * an empty node.
 */
#include "WrittenRecords.h"

#include "Scripts/Core/DataManagement.h"
#include "Scripts/Core/StringCompressor.h"
#include "Scripts/Core/Vendor.h"
#include "engine/Services/FileSystem.h"

Engine::JsonNode WrittenRecord(Vendor& store, int playerId, const std::string& dataset,
                               const std::string& id) {
    store.FlushDataFiles();
    const auto file = Kelm::DataManagement::GetUserDataPath(playerId) / dataset / id;
    auto bytes = Engine::FileSystem::ReadFile(file);
    if (!bytes)
        return Engine::JsonNode();
    auto parsed = Engine::Json::Parse(CompressString::StringCompressor::Decompress(bytes.Value()));
    return parsed ? parsed.Value() : Engine::JsonNode();
}
