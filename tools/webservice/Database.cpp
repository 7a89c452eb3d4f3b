#include "tools/webservice/Database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WebService {

namespace {

[[noreturn]] void Fail(sqlite3* db, int code, std::string_view what) {
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db), code);
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db(db) {
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK)
        Fail(db, code, "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(statement);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(statement, index, value); code != SQLITE_OK)
        Fail(db, code, "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (const int code = sqlite3_bind_text64(statement, index, text.data(), text.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
        code != SQLITE_OK)
        Fail(db, code, "bind");
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
    static const std::uint8_t empty = 0;
    if (const int code =
            sqlite3_bind_blob64(statement, index, bytes.empty() ? &empty : bytes.data(),
                                bytes.size(), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        Fail(db, code, "bind");
    return *this;
}

bool Statement::Step() {
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    Fail(db, code, "step");
}

void Statement::Reset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(statement, column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}

std::vector<std::uint8_t> Statement::Blob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return data != nullptr ? std::vector<std::uint8_t>(data, data + size)
                           : std::vector<std::uint8_t>();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

Connection::Connection(const std::filesystem::path& file) {
    const int code =
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DatabaseError("open " + file.string() + ": " + message, code);
    }
    sqlite3_busy_timeout(db, 10000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
}

Connection::~Connection() {
    sqlite3_close(db);
}

void Connection::Exec(std::string_view sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw DatabaseError(text, code);
    }
}

Transaction::Transaction(Connection& connection, bool immediate) : connection(connection) {
    connection.Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (open) {
        try {
            connection.Exec("ROLLBACK");
        } catch (const DatabaseError&) {
            // Nothing was begun or it already ended.
        }
    }
}

void Transaction::Commit() {
    connection.Exec("COMMIT");
    open = false;
}

Database::Database(std::filesystem::path file) : file(std::move(file)) {
    // Emails, password hashes and every player's files: readable by the service's user alone,
    // whatever the umask. SQLite gives its -wal and -shm files the mode of the database.
    const int fd = ::open(this->file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw DatabaseError("cannot make " + this->file.string() + " private", SQLITE_CANTOPEN);
    }
    ::close(fd);
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((this->file.string() + suffix).c_str(), 0600);
    auto lease = Acquire();
    CreateSchema(*lease);
}

void Database::Release::operator()(Connection* connection) const {
    std::lock_guard lock(owner->mutex);
    owner->idle.emplace_back(connection);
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
    return Lease(std::make_unique<Connection>(file).release(), Release{this});
}

void Database::CreateSchema(Connection& connection) {
    // Pending uploads are kept per device; a table from before that holds only what a sync in
    // flight asked for, so it is dropped rather than converted (the next sync asks again).
    bool perDevice = true;
    {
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
        CREATE TABLE IF NOT EXISTS pending_uploads (
            account_id INTEGER NOT NULL,
            udid TEXT NOT NULL,
            dataset TEXT NOT NULL,
            name TEXT NOT NULL,
            mtime INTEGER NOT NULL,
            sha1 TEXT NOT NULL,
            PRIMARY KEY (account_id, udid, dataset, name));
        CREATE TABLE IF NOT EXISTS web_sessions (
            token_hash TEXT PRIMARY KEY,
            account_id INTEGER NOT NULL,
            csrf TEXT NOT NULL,
            created INTEGER NOT NULL);
    )sql");
}

}  // namespace WebService
