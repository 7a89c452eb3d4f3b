#pragma once

#include <filesystem>
#include <memory>

#include "tools/gameserver/OnlineStorage.h"

struct sqlite3;

namespace GameServer {

// The storage in one SQLite file of the data folder. Records are kept as their JSON; every
// statement binds its values, none is built from text.
class SqliteOnlineStorage : public OnlineStorage {
public:
    explicit SqliteOnlineStorage(const std::filesystem::path& file);
    ~SqliteOnlineStorage() override;

    std::optional<Kelm::OnlinePlayer> LoadProfile(int userId) override;
    void SaveProfile(const Kelm::OnlinePlayer& profile) override;
    std::vector<Kelm::OnlineEvent> Events() override;
    std::optional<Kelm::OnlineEvent> FindEvent(int eventId) override;
    void AddEventIfMissing(const Kelm::OnlineEvent& event) override;
    bool ToggleEntry(int eventId, int userId) override;
    std::vector<int> EntriesOf(int userId) override;
    std::vector<int> EntrantsOf(int eventId) override;

private:
    class Statement;
    void Execute(const char* sql);
    std::vector<int> Ids(const char* sql, int key);

    sqlite3* db = nullptr;
};

}  // namespace GameServer
