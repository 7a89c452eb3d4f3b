/*
 * Runs the service's SQL on PostgreSQL through libpq, behind the Connection and Statement
 * interfaces. PostgresStorage keeps the URL and opens connections; PgConnection turns each SQL
 * text it is to prepare into a server-side prepared statement; PgStatement collects the
 * parameters, runs it at the first Step and then walks the rows. Results of commands and queries
 * go through Check, which owns them, throws DatabaseError on failure and marks the conflicts for
 * which Retry allows another attempt. A statement borrows its connection's PGconn, so it must be
 * gone before the connection is.
 */
#include "tools/webservice/PostgresStorage.h"

#include <endian.h>
#include <libpq-fe.h>

#include <cstring>
#include <map>
#include <optional>

namespace WebService {

namespace {

// Type numbers of the columns the service reads as whole numbers.
constexpr Oid BoolOid = 16;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// SQLSTATE classes of a clash with another transaction: serialisation failure, deadlock, a
// unique row inserted at the same time, a lock not available.
bool IsConflict(const char* state) {
    // No code comes with a failure libpq met by itself, such as a lost connection; that is not
    // taken for a conflict.
    if (state == nullptr)
        return false;
    for (const char* conflict : {"40001", "40P01", "23505", "55P03"}) {
        if (std::strcmp(state, conflict) == 0)
            return true;
    }
    return false;
}

// The result when it went as a command or query should; otherwise throws.
Result Check(PGconn* connection, PGresult* raw, std::string_view what) {
    // Taken into ownership first, so the throw below frees it too. A null result, which libpq
    // gives when it has no memory or could not send, counts as a fatal error, and its message has
    // to come from the connection.
    Result result(raw);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result.get()) : "";
    if (message.empty())
        message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    throw DatabaseError(std::string(what) + ": " + message, IsConflict(state));
}

// "?" placeholders become "$1", "$2", …; quoted text stays as it is.
std::string Numbered(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    bool quoted = false;
    count = 0;
    for (const char c : sql) {
        // A doubled quote inside a literal flips this twice and leaves it as it was. Thus "a = ?
        // AND b = '?'" becomes "a = $1 AND b = '?'" with a count of 1.
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++count);
        } else {
            out += c;
        }
    }
    return out;
}

class PgStatement : public StatementBackend {
public:
    PgStatement(PGconn* connection, std::string name, int parameters)
        : connection(connection),
          name(std::move(name)),
          values(parameters),
          formats(parameters, 0) {}

    // Goes as decimal text, format 0; the server reads it as the type the statement needs there.
    void Bind(int index, std::int64_t value) override {
        Slot(index) = std::to_string(value);
        formats[index - 1] = 0;
    }
    void Bind(int index, std::string_view text) override {
        Slot(index) = std::string(text);
        formats[index - 1] = 0;
    }
    void BindBlob(int index, std::span<const std::uint8_t> bytes) override {
        // An empty span still fills the slot, so it is sent as zero bytes and not as NULL. Format
        // 1 sends the bytes as they are, with no escaping.
        Slot(index) = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        formats[index - 1] = 1;
    }
    bool Step() override {
        // Only the first Step after construction or Reset runs the statement; binding later has no
        // effect until Reset. With two rows, row goes from -1 to 0 and 1, which return true, then
        // to 2, which returns false. A command without rows returns false at once.
        if (!result) {
            std::vector<const char*> pointers(values.size(), nullptr);
            std::vector<int> lengths(values.size(), 0);
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (values[i]) {
                    pointers[i] = values[i]->data();
                    lengths[i] = static_cast<int>(values[i]->size());
                }
            }
            // Columns come back binary: whole numbers and bytes need no parsing.
            result = Check(connection,
                           PQexecPrepared(connection, name.c_str(), static_cast<int>(values.size()),
                                          pointers.data(), lengths.data(), formats.data(), 1),
                           "step");
            row = -1;
        }
        return ++row < PQntuples(result.get());
    }
    // Forgets the bound values as well as the rows, so each parameter has to be bound again before
    // the next Step or it goes as NULL.
    void Reset() override {
        result.reset();
        for (auto& value : values)
            value.reset();
    }
    // A NULL reads as 0, so a caller that must tell the two apart asks IsNull first. Binary
    // numbers come in network byte order and at any alignment, hence the memcpy and the swap; the
    // signed cast keeps the sign, as the four bytes FF FF FF FE become -2.
    std::int64_t Int(int column) const override {
        if (IsNull(column))
            return 0;
        const char* data = PQgetvalue(result.get(), row, column);
        switch (PQftype(result.get(), column)) {
            case Int8Oid: {
                std::uint64_t big = 0;
                std::memcpy(&big, data, sizeof big);
                return static_cast<std::int64_t>(be64toh(big));
            }
            case Int4Oid: {
                std::uint32_t word = 0;
                std::memcpy(&word, data, sizeof word);
                return static_cast<std::int32_t>(be32toh(word));
            }
            case Int2Oid: {
                std::uint16_t half = 0;
                std::memcpy(&half, data, sizeof half);
                return static_cast<std::int16_t>(be16toh(half));
            }
            case BoolOid:
                return data[0] != 0 ? 1 : 0;
            default:
                throw DatabaseError("column " + std::to_string(column) + " is no whole number",
                                    false);
        }
    }
    // Gives the column's binary form as it stands, which is the characters for a text column but
    // raw bytes for a number. NULL gives an empty string.
    std::string Text(int column) const override {
        return std::string(PQgetvalue(result.get(), row, column),
                           static_cast<std::size_t>(PQgetlength(result.get(), row, column)));
    }
    std::vector<std::uint8_t> Blob(int column) const override {
        const auto* data =
            reinterpret_cast<const std::uint8_t*>(PQgetvalue(result.get(), row, column));
        return std::vector<std::uint8_t>(data, data + PQgetlength(result.get(), row, column));
    }
    bool IsNull(int column) const override { return PQgetisnull(result.get(), row, column) != 0; }

private:
    std::optional<std::string>& Slot(int index) {
        // Parameters count from 1. The Bind methods call this before they touch formats, so the
        // check covers that index too.
        if (index < 1 || index > static_cast<int>(values.size()))
            throw DatabaseError("no parameter " + std::to_string(index), false);
        return values[index - 1];
    }

    PGconn* connection;
    std::string name;
    std::vector<std::optional<std::string>> values;
    std::vector<int> formats;
    Result result;
    int row = -1;
};

class PgConnection : public Connection {
public:
    explicit PgConnection(const std::string& url) : connection(PQconnectdb(url.c_str())) {
        // PQstatus also reports a null connection as bad. The destructor does not run when a
        // constructor throws, so PQfinish has to be called here, after the message, which belongs
        // to the connection, is copied.
        if (PQstatus(connection) != CONNECTION_OK) {
            // libpq's message names the host and the user, never the password.
            std::string message =
                connection != nullptr ? PQerrorMessage(connection) : "out of memory";
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            PQfinish(connection);
            throw DatabaseError("cannot connect to PostgreSQL: " + message, false);
        }
    }
    ~PgConnection() override { PQfinish(connection); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    Kind Type() const override { return Kind::PostgreSQL; }
    void Exec(std::string_view sql) override {
        // PQexec takes several commands separated by semicolons, which CreateSchema relies on; a
        // prepared statement holds just one. The copy gives the text its closing zero.
        Check(connection, PQexec(connection, std::string(sql).c_str()), "exec");
    }
    // Each text is prepared once per connection and kept: the service has a few dozen.
    Statement Prepare(std::string_view sql) override {
        auto found = prepared.find(sql);
        if (found == prepared.end()) {
            int parameters = 0;
            const std::string numbered = Numbered(sql, parameters);
            // Nothing is taken out of the map, so its size gives an unused name: s1, s2 and so on.
            // The entry is added only after the server accepted the text, so a failed prepare
            // leaves nothing behind.
            std::string name = "s" + std::to_string(prepared.size() + 1);
            Check(connection,
                  PQprepare(connection, name.c_str(), numbered.c_str(), parameters, nullptr),
                  "prepare");
            found = prepared.emplace(std::string(sql), Prepared{std::move(name), parameters}).first;
        }
        return Statement(std::make_unique<PgStatement>(connection, found->second.name,
                                                       found->second.parameters));
    }
    // The flag changes nothing here: clashes show up as conflicts while the transaction runs, and
    // Retry decides on another attempt.
    void Begin(bool /*immediate*/) override { Exec("BEGIN"); }
    // Reads libpq's own state without asking the server, so a broken connection shows only after a
    // command on it has failed.
    bool Healthy() const override { return PQstatus(connection) == CONNECTION_OK; }

private:
    struct Prepared {
        std::string name;
        int parameters = 0;
    };
    PGconn* connection;
    std::map<std::string, Prepared, std::less<>> prepared;
};

}  // namespace

bool PostgresStorage::IsUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

PostgresStorage::PostgresStorage(std::string given) : url(std::move(given)) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (options == nullptr) {
        // The parser's message may quote part of the URL, and with it the password.
        PQfreemem(error);
        throw DatabaseError("the PostgreSQL URL cannot be read", false);
    }
    std::string user, host, port, database;
    for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        const std::string_view keyword = option->keyword;
        const std::string value = option->val != nullptr ? option->val : "";
        if (keyword == "user")
            user = value;
        else if (keyword == "host" || (keyword == "hostaddr" && host.empty()))
            host = value;
        else if (keyword == "port")
            port = value;
        else if (keyword == "dbname")
            database = value;
    }
    PQconninfoFree(options);
    // User u, host h, port 5432 and database d give "PostgreSQL u@h:5432/d". Other options, the
    // password among them, are left out.
    description = "PostgreSQL " + (user.empty() ? std::string() : user + "@") +
                  (host.empty() ? "local socket" : host) + (port.empty() ? "" : ":" + port) + "/" +
                  database;
}

std::unique_ptr<Connection> PostgresStorage::Open() {
    return std::make_unique<PgConnection>(url);
}

bool PostgresStorage::Retry(const DatabaseError& error, bool /*immediate*/, int attempt) const {
    // Attempt 4 gives 5 < 6 and goes on, attempt 5 gives 6 and stops: six runs in all when counted
    // from 0.
    return error.Busy() && attempt + 1 < MaxAttempts;
}

void PostgresStorage::CreateSchema(Connection& connection) {
    // Processes started together make the tables one after the other.
    Transaction tx(connection, true);
    // IF NOT EXISTS alone does not keep two processes from creating the same table at once. The
    // lock is held to the end of the transaction, so the next process finds the tables made. The
    // number must be the same in every process and used for nothing else in this database.
    connection.Exec("SELECT pg_advisory_xact_lock(7403921)");
    // Existing tables are left as they are, so a column added here does not reach a database made
    // earlier. The index on lower(email) lets addresses that differ only in case exist once; a
    // second insert fails with 23505, which IsConflict counts as a conflict.
    connection.Exec(R"sql(
        CREATE TABLE IF NOT EXISTS accounts (
            id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
            email TEXT NOT NULL,
            salt BYTEA NOT NULL,
            hash BYTEA NOT NULL,
            iterations BIGINT NOT NULL,
            first_name TEXT NOT NULL,
            last_name TEXT NOT NULL,
            created BIGINT NOT NULL);
        CREATE UNIQUE INDEX IF NOT EXISTS accounts_email ON accounts (lower(email));
        CREATE TABLE IF NOT EXISTS auth_keys (
            key_hash TEXT PRIMARY KEY,
            account_id BIGINT NOT NULL,
            udid TEXT NOT NULL,
            created BIGINT NOT NULL,
            revoked BIGINT NOT NULL DEFAULT 0);
        CREATE INDEX IF NOT EXISTS auth_keys_account ON auth_keys(account_id);
        CREATE TABLE IF NOT EXISTS files (
            account_id BIGINT NOT NULL,
            dataset TEXT NOT NULL,
            name TEXT NOT NULL,
            mtime BIGINT NOT NULL,
            sha1 TEXT NOT NULL,
            deleted BIGINT NOT NULL DEFAULT 0,
            data BYTEA,
            UNIQUE (account_id, dataset, name));
        -- A sync compares the device's manifest with this listing alone, read from the index.
        CREATE INDEX IF NOT EXISTS files_listing
            ON files(account_id, dataset, name) INCLUDE (mtime, sha1, deleted);
        CREATE TABLE IF NOT EXISTS pending_uploads (
            account_id BIGINT NOT NULL,
            udid TEXT NOT NULL,
            dataset TEXT NOT NULL,
            name TEXT NOT NULL,
            mtime BIGINT NOT NULL,
            sha1 TEXT NOT NULL,
            PRIMARY KEY (account_id, udid, dataset, name));
        -- Failed logins per account and per address, shared by every process on this data.
        CREATE TABLE IF NOT EXISTS login_failures (
            scope TEXT NOT NULL,
            name TEXT NOT NULL,
            failures BIGINT NOT NULL,
            shut_until BIGINT NOT NULL,
            last BIGINT NOT NULL,
            PRIMARY KEY (scope, name));
        CREATE INDEX IF NOT EXISTS login_failures_last ON login_failures(last);
        CREATE TABLE IF NOT EXISTS web_sessions (
            token_hash TEXT PRIMARY KEY,
            account_id BIGINT NOT NULL,
            csrf TEXT NOT NULL,
            created BIGINT NOT NULL);
    )sql");
    tx.Commit();
}

}  // namespace WebService
