/*
 * Keeps profiles, events and entries in three tables, with profiles and events stored as JSON text
 * under their ids. Every query goes through Statement, which prepares the SQL, binds values, steps
 * through rows and releases the handle at the end of its scope. SQLite errors while preparing or
 * stepping become exceptions, whereas stored JSON that cannot be read is treated as absent. Who
 * has entered an event is decided by the entries table, so the lists inside the event JSON are
 * replaced on each read.
 */
#include "tools/gameserver/SqliteOnlineStorage.h"

#include <sqlite3.h>

#include <stdexcept>

#include "engine/Services/Json.h"

namespace GameServer {

// One prepared statement, finalised with its scope.
class SqliteOnlineStorage::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db(db) {
        // A failed prepare leaves the handle null, so throwing from here leaks nothing even though
        // the destructor will not run.
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("Storage: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(statement); }
    // A copy would finalise the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Placeholders count from 1, while the result columns read below count from 0. Returning the
    // statement lets binds be chained.
    Statement& Bind(int index, int value) {
        sqlite3_bind_int(statement, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporary strings that are
        // gone before Step runs.
        sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there.
    bool Step() {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        // Anything but a row or the normal end throws, including a lock that outlasts the busy
        // timeout.
        if (result != SQLITE_DONE) {
            throw std::runtime_error(std::string("Storage: ") + sqlite3_errmsg(db));
        }
        return false;
    }
    int Int(int column) { return sqlite3_column_int(statement, column); }
    std::string Text(int column) {
        // The text is fetched before its byte count, as SQLite advises, because fetching may
        // convert the value. SQL NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return text ? std::string(text,
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                    : std::string();
    }

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

SqliteOnlineStorage::SqliteOnlineStorage(const std::filesystem::path& file) {
    // Even a failed open usually yields a handle. It holds the error message, so that is copied
    // before the close, and it must be closed here because the destructor does not run after a
    // throwing constructor.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        const std::string error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("Cannot open " + file.string() + ": " + error);
    }
    // Waits up to 5 seconds for another connection's lock before a statement fails.
    sqlite3_busy_timeout(db, 5000);
    Execute("PRAGMA journal_mode=WAL");
    Execute(
        "CREATE TABLE IF NOT EXISTS profiles (user_id INTEGER PRIMARY KEY, json TEXT NOT NULL)");
    Execute("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, json TEXT NOT NULL)");
    // The key over both columns allows a user at most one entry per event.
    Execute(
        "CREATE TABLE IF NOT EXISTS entries (event_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
        " PRIMARY KEY (event_id, user_id))");
}

SqliteOnlineStorage::~SqliteOnlineStorage() {
    sqlite3_close(db);
}

void SqliteOnlineStorage::Execute(const char* sql) {
    Statement statement(db, sql);
    while (statement.Step()) {
    }
}

std::optional<Kelm::OnlinePlayer> SqliteOnlineStorage::LoadProfile(int userId) {
    Statement select(db, "SELECT json FROM profiles WHERE user_id = ?");
    select.Bind(1, userId);
    if (!select.Step()) {
        return std::nullopt;
    }
    Kelm::OnlinePlayer profile;
    if (!Engine::Json::FromText(select.Text(0), profile, "stored profile")) {
        return std::nullopt;
    }
    // The row's key wins over whatever id the JSON holds.
    profile.id = userId;
    return profile;
}

void SqliteOnlineStorage::SaveProfile(const Kelm::OnlinePlayer& profile) {
    // A new user gets a row and a known one has its JSON replaced, in one statement.
    Statement upsert(db,
                     "INSERT INTO profiles (user_id, json) VALUES (?, ?) "
                     "ON CONFLICT(user_id) DO UPDATE SET json = excluded.json");
    upsert.Bind(1, profile.id).Bind(2, Engine::Json::ToText(profile));
    upsert.Step();
}

std::vector<Kelm::OnlineEvent> SqliteOnlineStorage::Events() {
    std::vector<Kelm::OnlineEvent> events;
    Statement select(db, "SELECT json FROM events ORDER BY id");
    while (select.Step()) {
        Kelm::OnlineEvent event;
        // An unreadable event is left out, and the rest of the calendar is still returned.
        if (Engine::Json::FromText(select.Text(0), event, "stored event")) {
            event.entries = EntrantsOf(event.id);
            event.entrants = static_cast<int>(event.entries.size());
            events.push_back(std::move(event));
        }
    }
    return events;
}

std::optional<Kelm::OnlineEvent> SqliteOnlineStorage::FindEvent(int eventId) {
    Statement select(db, "SELECT json FROM events WHERE id = ?");
    select.Bind(1, eventId);
    if (!select.Step()) {
        return std::nullopt;
    }
    Kelm::OnlineEvent event;
    if (!Engine::Json::FromText(select.Text(0), event, "stored event")) {
        return std::nullopt;
    }
    // The entrant count is taken from the list just read, so the two agree.
    event.entries = EntrantsOf(eventId);
    event.entrants = static_cast<int>(event.entries.size());
    return event;
}

void SqliteOnlineStorage::AddEventIfMissing(const Kelm::OnlineEvent& event) {
    // A row with this id is left as it is, so adding the same event again does not overwrite the
    // stored one.
    Statement insert(db, "INSERT OR IGNORE INTO events (id, json) VALUES (?, ?)");
    insert.Bind(1, event.id).Bind(2, Engine::Json::ToText(event));
    insert.Step();
}

// Tries to delete the entry first, and whether a row went tells which way to toggle. Returns true
// if the user is now entered, false if the entry was withdrawn.
bool SqliteOnlineStorage::ToggleEntry(int eventId, int userId) {
    Statement remove(db, "DELETE FROM entries WHERE event_id = ? AND user_id = ?");
    remove.Bind(1, eventId).Bind(2, userId);
    remove.Step();
    // This counts the rows of the latest change on the connection, so it must be read before the
    // insert.
    if (sqlite3_changes(db) > 0) {
        return false;
    }
    Statement insert(db, "INSERT INTO entries (event_id, user_id) VALUES (?, ?)");
    insert.Bind(1, eventId).Bind(2, userId);
    insert.Step();
    return true;
}

// The query must have a single placeholder, filled with the key, and an integer id as its first
// column.
std::vector<int> SqliteOnlineStorage::Ids(const char* sql, int key) {
    std::vector<int> ids;
    Statement select(db, sql);
    select.Bind(1, key);
    while (select.Step()) {
        ids.push_back(select.Int(0));
    }
    return ids;
}

std::vector<int> SqliteOnlineStorage::EntriesOf(int userId) {
    return Ids("SELECT event_id FROM entries WHERE user_id = ? ORDER BY event_id", userId);
}

std::vector<int> SqliteOnlineStorage::EntrantsOf(int eventId) {
    return Ids("SELECT user_id FROM entries WHERE event_id = ? ORDER BY user_id", eventId);
}

}  // namespace GameServer
