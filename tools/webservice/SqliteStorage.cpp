/*
 * Keeps the service's data in one SQLite file. SqliteStorage first makes the file private, then
 * hands out connections to it; a connection prepares statements, and a statement binds values,
 * steps through rows and reads their columns. Failed SQLite calls that are checked become a
 * DatabaseError that carries whether a lock was the cause, and Retry decides by that flag whether
 * a transaction is worth a second run. CreateSchema can run on a new file or on one already in
 * use.
 */
#include "tools/webservice/SqliteStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WebService {

namespace {

// The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xFF is 5, SQLITE_BUSY.
bool IsBusy(int code) {
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

// sqlite3_errmsg describes the latest call on the connection, so call this before anything else
// uses db.
[[noreturn]] void Fail(sqlite3* db, int code, std::string_view what) {
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db), IsBusy(code));
}

// Parameters count from 1 and columns from 0, as in SQLite itself. A statement has to be gone
// before its connection closes, because sqlite3_close refuses while one is left.
class SqliteStatement : public StatementBackend {
public:
    SqliteStatement(sqlite3* db, std::string_view sql) : db(db) {
        // The length is passed along, so sql needs no terminating zero. After an error SQLite
        // leaves statement null, and there is nothing to finalize when the constructor throws.
        const int code =
            sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK)
            Fail(db, code, "prepare");
    }
    ~SqliteStatement() override { sqlite3_finalize(statement); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, std::int64_t value) override {
        if (const int code = sqlite3_bind_int64(statement, index, value); code != SQLITE_OK)
            Fail(db, code, "bind");
    }
    void Bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may
        // go away before Step.
        if (const int code = sqlite3_bind_text64(statement, index, text.data(), text.size(),
                                                 SQLITE_TRANSIENT, SQLITE_UTF8);
            code != SQLITE_OK)
            Fail(db, code, "bind");
    }
    void BindBlob(int index, std::span<const std::uint8_t> bytes) override {
        // A null pointer would bind SQL NULL, which a NOT NULL column such as salt refuses.
        // Pointing at this byte with length 0 binds an empty blob instead.
        static const std::uint8_t empty = 0;
        if (const int code =
                sqlite3_bind_blob64(statement, index, bytes.empty() ? &empty : bytes.data(),
                                    bytes.size(), SQLITE_TRANSIENT);
            code != SQLITE_OK)
            Fail(db, code, "bind");
    }
    bool Step() override {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE)
            return false;
        Fail(db, code, "step");
    }
    void Reset() override {
        // The result can be ignored: it repeats the error of the last step, which Step has already
        // thrown. A reset alone keeps the bound values, so they are cleared separately and a
        // parameter not bound again is NULL.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(statement, column); }
    std::string Text(int column) const override {
        const auto* text = sqlite3_column_text(statement, column);
        // Asked for after the text, because fetching the text may convert the value and change its
        // length. Using the size also keeps zero bytes inside the text.
        const int size = sqlite3_column_bytes(statement, column);
        return text != nullptr ? std::string(reinterpret_cast<const char*>(text), size)
                               : std::string();
    }
    std::vector<std::uint8_t> Blob(int column) const override {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        // SQLite returns a null pointer for an empty blob as well as for NULL, so both give an
        // empty vector; IsNull tells them apart.
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size)
                               : std::vector<std::uint8_t>();
    }
    bool IsNull(int column) const override {
        return sqlite3_column_type(statement, column) == SQLITE_NULL;
    }

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::filesystem::path& file) {
        // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use one at
        // the same time.
        const int code = sqlite3_open_v2(
            file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (code != SQLITE_OK) {
            // SQLite usually returns a handle even when opening fails. The message is copied
            // before the close that invalidates it, and the close is done here because the
            // destructor does not run for a constructor that throws.
            const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw DatabaseError("open " + file.string() + ": " + message, IsBusy(code));
        }
        // Set before the first statement, so that even the switch to WAL waits up to 10 seconds
        // for another connection's lock.
        sqlite3_busy_timeout(db, 10000);
        Exec("PRAGMA journal_mode=WAL");
        // Unlike the journal mode, this is not stored in the file and has to be set for each
        // connection. In WAL mode a power cut may lose the latest commits but does not corrupt the
        // database.
        Exec("PRAGMA synchronous=NORMAL");
    }
    ~SqliteConnection() override { sqlite3_close(db); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Kind Type() const override { return Kind::SQLite; }
    void Exec(std::string_view sql) override {
        char* message = nullptr;
        // Runs all statements in the text and drops any rows. The copy supplies the terminating
        // zero that a string_view may lack.
        const int code = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message);
        if (code != SQLITE_OK) {
            std::string text = message != nullptr ? message : "unknown error";
            sqlite3_free(message);
            throw DatabaseError(text, IsBusy(code));
        }
    }
    Statement Prepare(std::string_view sql) override {
        return Statement(std::make_unique<SqliteStatement>(db, sql));
    }
    // Immediate takes the write lock at once, waiting if needed; a plain BEGIN takes no lock until
    // the first statement that needs one.
    void Begin(bool immediate) override { Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN"); }

private:
    sqlite3* db = nullptr;
};

}  // namespace

SqliteStorage::SqliteStorage(std::filesystem::path given) : file(std::move(given)) {
    // Emails, password hashes and every player's files: readable by the service's user alone,
    // whatever the umask. SQLite gives its -wal and -shm files the mode of the database.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The mode given to open counts only for a new file, so fchmod tightens one that already
    // exists.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw DatabaseError("cannot make " + file.string() + " private", false);
    }
    ::close(fd);
    // Left over from an earlier run, these may have a wider mode. Often they do not exist, so a
    // failure is ignored.
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((file.string() + suffix).c_str(), 0600);
}

std::unique_ptr<Connection> SqliteStorage::Open() {
    return std::make_unique<SqliteConnection>(file);
}

bool SqliteStorage::Retry(const DatabaseError& error, bool immediate, int /*attempt*/) const {
    // A transaction that has read and then wants to write can fail at once as busy if another
    // connection wrote meanwhile, since its snapshot is old. Starting over as immediate avoids
    // that; an immediate one that is still busy has already waited, so its error stands.
    return !immediate && error.Busy();
}

void SqliteStorage::CreateSchema(Connection& connection) {
    // Pending uploads are kept per device; a table from before that holds only what a sync in
    // flight asked for, so it is dropped rather than converted (the next sync asks again).
    bool perDevice = true;
    {
        // Column 1 of table_info is the column's name. A missing table gives no rows, so any stays
        // false and nothing is dropped; only a table without udid is. The block ends the statement
        // before the DROP, which SQLite refuses while a read is pending.
        Statement columns = connection.Prepare("PRAGMA table_info(pending_uploads)");
        bool any = false;
        bool udid = false;
        while (columns.Step()) {
            any = true;
            udid = udid || columns.Text(1) == "udid";
        }
        perDevice = !any || udid;
    }
    if (!perDevice)
        connection.Exec("DROP TABLE pending_uploads");
    // IF NOT EXISTS leaves existing tables as they are, so a column added here reaches old files
    // only through a step like the one above. NOCASE makes emails unique regardless of ASCII case:
    // Ann@x and ann@X collide.
    connection.Exec(R"sql(
        CREATE TABLE IF NOT EXISTS accounts (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            email TEXT NOT NULL UNIQUE COLLATE NOCASE,
            salt BLOB NOT NULL,
            hash BLOB NOT NULL,
            iterations INTEGER NOT NULL,
            first_name TEXT NOT NULL,
            last_name TEXT NOT NULL,
            created INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS auth_keys (
            key_hash TEXT PRIMARY KEY,
            account_id INTEGER NOT NULL,
            udid TEXT NOT NULL,
            created INTEGER NOT NULL,
            revoked INTEGER NOT NULL DEFAULT 0);
        CREATE INDEX IF NOT EXISTS auth_keys_account ON auth_keys(account_id);
        CREATE TABLE IF NOT EXISTS files (
            account_id INTEGER NOT NULL,
            dataset TEXT NOT NULL,
            name TEXT NOT NULL,
            mtime INTEGER NOT NULL,
            sha1 TEXT NOT NULL,
            deleted INTEGER NOT NULL DEFAULT 0,
            data BLOB,
            UNIQUE (account_id, dataset, name));
        -- A sync compares the device's manifest with this listing alone: read from the index,
        -- it never touches the pages that hold the files' bytes.
        CREATE INDEX IF NOT EXISTS files_listing
            ON files(account_id, dataset, name, mtime, sha1, deleted);
        CREATE TABLE IF NOT EXISTS pending_uploads (
            account_id INTEGER NOT NULL,
            udid TEXT NOT NULL,
            dataset TEXT NOT NULL,
            name TEXT NOT NULL,
            mtime INTEGER NOT NULL,
            sha1 TEXT NOT NULL,
            PRIMARY KEY (account_id, udid, dataset, name));
        -- Failed logins per account and per address, shared by every process on this data.
        CREATE TABLE IF NOT EXISTS login_failures (
            scope TEXT NOT NULL,
            name TEXT NOT NULL,
            failures INTEGER NOT NULL,
            shut_until INTEGER NOT NULL,
            last INTEGER NOT NULL,
            PRIMARY KEY (scope, name));
        CREATE INDEX IF NOT EXISTS login_failures_last ON login_failures(last);
        CREATE TABLE IF NOT EXISTS web_sessions (
            token_hash TEXT PRIMARY KEY,
            account_id INTEGER NOT NULL,
            csrf TEXT NOT NULL,
            created INTEGER NOT NULL);
    )sql");
}

}  // namespace WebService
