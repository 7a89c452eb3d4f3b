#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace WebService {

// A failed SQLite call; busy tells a lock conflict that a retry may resolve.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& what, int code) : std::runtime_error(what), code(code) {}
    bool Busy() const { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; }
    int code;
};

// One prepared statement; values are bound by position from 1, columns read from 0.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const std::uint8_t> bytes);
    // True while a row is there; false when done.
    bool Step();
    void Run() { Step(); }
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<std::uint8_t> Blob(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

// One connection to the service's database file.
class Connection {
public:
    explicit Connection(const std::filesystem::path& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(std::string_view sql);
    Statement Prepare(std::string_view sql) { return Statement(db, sql); }
    std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db); }
    int Changes() const { return sqlite3_changes(db); }

private:
    sqlite3* db = nullptr;
};

// One transaction: rolled back unless committed. Immediate ones take the write lock at once.
class Transaction {
public:
    Transaction(Connection& connection, bool immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    Connection& Db() { return connection; }

private:
    Connection& connection;
    bool open = true;
};

// The service's SQLite database (write-ahead log) with a pool of connections shared by the
// server's worker threads.
class Database {
public:
    explicit Database(std::filesystem::path file);

    // Runs the work in one transaction and commits it. A read transaction that has to write
    // and meets a lock conflict is run again as an immediate one.
    template <typename F>
    auto InTransaction(bool immediate, F&& work) {
        auto lease = Acquire();
        for (bool writeLock = immediate;; writeLock = true) {
            try {
                Transaction transaction(*lease, writeLock);
                if constexpr (std::is_void_v<decltype(work(transaction))>) {
                    work(transaction);
                    transaction.Commit();
                    return;
                } else {
                    auto result = work(transaction);
                    transaction.Commit();
                    return result;
                }
            } catch (const DatabaseError& error) {
                if (writeLock || !error.Busy())
                    throw;
            }
        }
    }

private:
    struct Release {
        Database* owner;
        void operator()(Connection* connection) const;
    };
    using Lease = std::unique_ptr<Connection, Release>;
    Lease Acquire();
    void CreateSchema(Connection& connection);

    std::filesystem::path file;
    std::mutex mutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

}  // namespace WebService
