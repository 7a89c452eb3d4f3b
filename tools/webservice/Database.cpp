/*
 * Lends pooled connections to callers and ties each transaction to a scope. A lease returns its
 * connection to the pool when it ends, so the Database must outlive its leases.
 */
#include "tools/webservice/Database.h"

#include "tools/webservice/PostgresStorage.h"
#include "tools/webservice/SqliteStorage.h"

namespace WebService {

Transaction::Transaction(Connection& connection, bool immediate) : connection(connection) {
    connection.Begin(immediate);
}

Transaction::~Transaction() {
    if (open) {
        try {
            connection.Exec("ROLLBACK");
        } catch (const DatabaseError&) {
            // Nothing was begun, it already ended, or the connection is gone.
        }
    }
}

void Transaction::Commit() {
    // If COMMIT throws, open stays true and the destructor tries a rollback.
    connection.Exec("COMMIT");
    open = false;
}

// The connection used for the schema goes back to the pool for the first caller.
Database::Database(std::unique_ptr<Storage> given) : storage(std::move(given)) {
    auto lease = Acquire();
    storage->CreateSchema(*lease);
}

std::unique_ptr<Storage> Database::StorageAt(const std::string& location) {
    if (PostgresStorage::IsUrl(location))
        return std::make_unique<PostgresStorage>(location);
    return std::make_unique<SqliteStorage>(location);
}

void Database::Release::operator()(Connection* connection) const {
    std::unique_ptr<Connection> owned(connection);
    // A lost connection is closed here instead of being pooled.
    if (!owned->Healthy())
        return;
    std::lock_guard lock(owner->mutex);
    owner->idle.push_back(std::move(owned));
}

Database::Lease Database::Acquire() {
    {
        std::lock_guard lock(mutex);
        if (!idle.empty()) {
            Connection* connection = idle.back().release();
            idle.pop_back();
            return Lease(connection, Release{this});
        }
    }
    // Opened after the mutex is released, so a slow connect does not hold up other threads.
    return Lease(storage->Open().release(), Release{this});
}

}  // namespace WebService
