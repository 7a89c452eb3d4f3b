#pragma once

#include <filesystem>

#include "tools/webservice/Database.h"

namespace WebService {

// The embedded default: one SQLite file (write-ahead log) that only the service's user can
// read. A read transaction that has to write and meets the lock runs once more as immediate.
class SqliteStorage : public Storage {
public:
    explicit SqliteStorage(std::filesystem::path file);

    std::unique_ptr<Connection> Open() override;
    void CreateSchema(Connection& connection) override;
    bool Retry(const DatabaseError& error, bool immediate, int attempt) const override;
    std::string Describe() const override { return file.string(); }

private:
    std::filesystem::path file;
};

}  // namespace WebService
