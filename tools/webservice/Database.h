#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace WebService {

// A failed database call; busy tells a conflict with another transaction (a lock, a
// serialisation failure, a row inserted at the same time) that a retry may resolve.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& what, bool busy) : std::runtime_error(what), busy(busy) {}
    bool Busy() const { return busy; }

private:
    bool busy;
};

// What one storage does with one prepared statement.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void BindBlob(int index, std::span<const std::uint8_t> bytes) = 0;
    virtual bool Step() = 0;
    virtual void Reset() = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::vector<std::uint8_t> Blob(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

// One prepared statement; values are bound by position from 1 to the "?" in its text, columns
// read from 0.
class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : backend(std::move(backend)) {}

    Statement& Bind(int index, std::int64_t value) {
        backend->Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view text) {
        backend->Bind(index, text);
        return *this;
    }
    Statement& BindBlob(int index, std::span<const std::uint8_t> bytes) {
        backend->BindBlob(index, bytes);
        return *this;
    }
    // True while a row is there; false when done.
    bool Step() { return backend->Step(); }
    void Run() { Step(); }
    void Reset() { backend->Reset(); }

    std::int64_t Int(int column) const { return backend->Int(column); }
    std::string Text(int column) const { return backend->Text(column); }
    std::vector<std::uint8_t> Blob(int column) const { return backend->Blob(column); }
    bool IsNull(int column) const { return backend->IsNull(column); }

private:
    std::unique_ptr<StatementBackend> backend;
};

// One connection to the service's storage. Statements are written in the SQL both storages
// share; where they differ the connection says which it is.
class Connection {
public:
    enum class Kind { SQLite, PostgreSQL };
    virtual ~Connection() = default;

    virtual Kind Type() const = 0;
    virtual void Exec(std::string_view sql) = 0;
    virtual Statement Prepare(std::string_view sql) = 0;
    // Begins a transaction; an immediate one takes the write lock at once where the storage
    // has one.
    virtual void Begin(bool immediate) = 0;
    // False once the connection is lost: it is closed rather than used again.
    virtual bool Healthy() const { return true; }
};

// One transaction: rolled back unless committed.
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

// Where the service keeps its accounts and files: opens connections, makes the tables and
// says which failed transactions are worth running again.
class Storage {
public:
    virtual ~Storage() = default;
    virtual std::unique_ptr<Connection> Open() = 0;
    virtual void CreateSchema(Connection& connection) = 0;
    // attempt counts from 0; immediate: the failed run held the write lock from its start.
    virtual bool Retry(const DatabaseError& error, bool immediate, int attempt) const = 0;
    // Where the data is, for the log: never a password.
    virtual std::string Describe() const = 0;
};

// The service's database with a pool of connections shared by the server's worker threads.
class Database {
public:
    explicit Database(std::unique_ptr<Storage> storage);
    // SQLite in a file (the default) or PostgreSQL at a "postgresql://" or "postgres://" URL.
    static std::unique_ptr<Storage> StorageAt(const std::string& location);

    // Runs the work in one transaction and commits it. A run that fails on a conflict with
    // another transaction runs again, as immediate, while the storage allows.
    template <typename F>
    auto InTransaction(bool immediate, F&& work) {
        auto lease = Acquire();
        bool writeLock = immediate;
        for (int attempt = 0;; ++attempt) {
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
                if (!storage->Retry(error, writeLock, attempt))
                    throw;
                writeLock = true;
            }
        }
    }

    const Storage& Where() const { return *storage; }

private:
    struct Release {
        Database* owner;
        void operator()(Connection* connection) const;
    };
    using Lease = std::unique_ptr<Connection, Release>;
    Lease Acquire();

    std::unique_ptr<Storage> storage;
    std::mutex mutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

}  // namespace WebService
