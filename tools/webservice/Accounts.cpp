/*
 * Keeps accounts, login keys and web sessions in the database. Most methods work inside a
 * transaction the caller holds, so several can succeed or fail together; the ones that take a
 * Database open a short one themselves and check the password after it. Keys and session tokens
 * are returned in plain form once and stored only as hashes, so each lookup hashes what it is
 * given. Age is checked against the creation time at lookup, and old rows are deleted when a new
 * key or session is made.
 */
#include "tools/webservice/Accounts.h"

#include <utility>

#include "tools/webservice/Secrets.h"

namespace WebService {

namespace {

// The iteration count is stored with each account, so a password hashed under another setting can
// still be checked after the setting changes. No such account gives nullopt.
std::optional<PasswordHash> StoredPassword(Transaction& tx, std::int64_t account) {
    Statement read = tx.Db().Prepare("SELECT salt, hash, iterations FROM accounts WHERE id = ?");
    read.Bind(1, account);
    if (!read.Step())
        return std::nullopt;
    return PasswordHash{read.Blob(0), read.Blob(1), static_cast<int>(read.Int(2))};
}

}  // namespace

// In these initializers iterations is the parameter, not the member, so the dummy hash does not
// depend on the order of the fields.
Accounts::Accounts(int iterations, Lifetimes lifetimes)
    : iterations(iterations),
      lifetimes(lifetimes),
      dummy(Secrets::HashPassword("not a password", iterations)) {}

std::optional<std::int64_t> Accounts::FindByEmail(Transaction& tx, std::string_view email) const {
    // E-mail addresses match without regard to case: SQLite's column folds it, PostgreSQL's
    // unique index is on the folded address.
    Statement find = tx.Db().Prepare(tx.Db().Type() == Connection::Kind::PostgreSQL
                                         ? "SELECT id FROM accounts WHERE lower(email) = lower(?)"
                                         : "SELECT id FROM accounts WHERE email = ?");
    find.Bind(1, email);
    if (!find.Step())
        return std::nullopt;
    return find.Int(0);
}

// Hashing is separate from Create and SetPassword, so a caller can do this slow step before it
// opens the transaction.
PasswordHash Accounts::HashNew(std::string_view password) const {
    return Secrets::HashPassword(password, iterations);
}

std::int64_t Accounts::Create(Transaction& tx, const NewAccount& account,
                              const PasswordHash& stored, std::int64_t now) const {
    // RETURNING hands back the new id from the insert itself, without a second query.
    Statement insert = tx.Db().Prepare(
        "INSERT INTO accounts (email, salt, hash, iterations, first_name, last_name, created) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert.Bind(1, account.email).BindBlob(2, stored.salt).BindBlob(3, stored.hash);
    insert.Bind(4, stored.iterations).Bind(5, account.firstName).Bind(6, account.lastName);
    insert.Bind(7, now);
    if (!insert.Step())
        throw DatabaseError("the new account has no id", false);
    return insert.Int(0);
}

std::optional<std::int64_t> Accounts::CheckLogin(Database& db, std::string_view email,
                                                 std::string_view password) const {
    using Found = std::optional<std::pair<std::int64_t, PasswordHash>>;
    // The transaction covers only the reads. The hash is copied out and checked afterwards, so the
    // slow PBKDF2 run does not hold the database.
    const Found found = db.InTransaction(false, [&](Transaction& tx) -> Found {
        const auto account = FindByEmail(tx, email);
        if (!account)
            return std::nullopt;
        auto stored = StoredPassword(tx, *account);
        if (!stored)
            return std::nullopt;
        return std::make_pair(*account, std::move(*stored));
    });
    if (!found) {
        // The result is ignored. The check is made for its cost alone, so that an unknown address
        // takes a hash as well and the reply time does not show whether an account exists.
        Secrets::VerifyPassword(password, dummy);
        return std::nullopt;
    }
    if (!Secrets::VerifyPassword(password, found->second))
        return std::nullopt;
    return found->first;
}

std::string Accounts::IssueKey(Transaction& tx, std::int64_t account, std::string_view udid,
                               std::int64_t now) const {
    Statement prune = tx.Db().Prepare(
        "DELETE FROM auth_keys WHERE account_id = ? AND (revoked <> 0 OR created < ? OR "
        "key_hash NOT IN (SELECT key_hash FROM auth_keys WHERE account_id = ? ORDER BY "
        "created DESC LIMIT ?))");
    // With now at 1000 and a key lifetime of 300, keys created before 700 go and one from exactly
    // 700 stays, the same border as in AccountForKey.
    prune.Bind(1, account).Bind(2, now - lifetimes.key).Bind(3, account);
    // One less than the limit leaves room for the key inserted below: a limit of 10 would keep at
    // most nine old ones.
    prune.Bind(4, MaxKeysPerAccount - 1);
    prune.Run();
    const std::string key = Secrets::RandomToken();
    Statement issue = tx.Db().Prepare(
        "INSERT INTO auth_keys (key_hash, account_id, udid, created) VALUES (?, ?, ?, ?)");
    // Only the hash is stored, so the key returned here cannot be read back later.
    issue.Bind(1, Secrets::TokenHash(key)).Bind(2, account).Bind(3, udid).Bind(4, now);
    issue.Run();
    return key;
}

std::optional<std::int64_t> Accounts::AccountForKey(Transaction& tx, std::string_view key,
                                                    std::int64_t now) const {
    if (key.empty())
        return std::nullopt;
    Statement find = tx.Db().Prepare(
        "SELECT account_id FROM auth_keys WHERE key_hash = ? AND revoked = 0 AND created >= ?");
    find.Bind(1, Secrets::TokenHash(key)).Bind(2, now - lifetimes.key);
    if (!find.Step())
        return std::nullopt;
    return find.Int(0);
}

std::optional<std::string> Accounts::EmailOf(Transaction& tx, std::int64_t account) const {
    Statement find = tx.Db().Prepare("SELECT email FROM accounts WHERE id = ?");
    find.Bind(1, account);
    if (!find.Step())
        return std::nullopt;
    return find.Text(0);
}

// The caller's transaction stays open while the password is hashed; the overload that takes a
// Database ends its own first.
bool Accounts::CheckPassword(Transaction& tx, std::int64_t account,
                             std::string_view password) const {
    const auto stored = StoredPassword(tx, account);
    return stored && Secrets::VerifyPassword(password, *stored);
}

bool Accounts::CheckPassword(Database& db, std::int64_t account, std::string_view password) const {
    const auto stored =
        db.InTransaction(false, [&](Transaction& tx) { return StoredPassword(tx, account); });
    return stored && Secrets::VerifyPassword(password, *stored);
}

void Accounts::SetPassword(Transaction& tx, std::int64_t account,
                           const PasswordHash& stored) const {
    Statement update =
        tx.Db().Prepare("UPDATE accounts SET salt = ?, hash = ?, iterations = ? WHERE id = ?");
    update.BindBlob(1, stored.salt).BindBlob(2, stored.hash).Bind(3, stored.iterations);
    update.Bind(4, account);
    update.Run();
    // In the same transaction as the update, so a new password never takes effect with the old
    // keys and sessions still valid.
    RevokeKeys(tx, account);
}

void Accounts::RevokeKeys(Transaction& tx, std::int64_t account) const {
    // Keys are only marked and stay in the table until the next IssueKey for this account deletes
    // them; sessions are deleted at once.
    Statement revoke = tx.Db().Prepare("UPDATE auth_keys SET revoked = 1 WHERE account_id = ?");
    revoke.Bind(1, account);
    revoke.Run();
    Statement sessions = tx.Db().Prepare("DELETE FROM web_sessions WHERE account_id = ?");
    sessions.Bind(1, account);
    sessions.Run();
}

void Accounts::Delete(Transaction& tx, std::int64_t account) const {
    // The rows that name the account go before the account itself, the order a foreign key would
    // need.
    for (const char* sql :
         {"DELETE FROM auth_keys WHERE account_id = ?",
          "DELETE FROM web_sessions WHERE account_id = ?", "DELETE FROM accounts WHERE id = ?"}) {
        Statement remove = tx.Db().Prepare(sql);
        remove.Bind(1, account);
        remove.Run();
    }
}

std::string Accounts::OpenWebSession(Transaction& tx, std::int64_t account,
                                     std::int64_t now) const {
    // This clears expired sessions of all accounts, not just this one. Unlike for keys, there is
    // no limit per account here.
    Statement prune = tx.Db().Prepare("DELETE FROM web_sessions WHERE created < ?");
    prune.Bind(1, now - lifetimes.session);
    prune.Run();
    const std::string token = Secrets::RandomToken();
    Statement open = tx.Db().Prepare(
        "INSERT INTO web_sessions (token_hash, account_id, csrf, created) VALUES (?, ?, ?, ?)");
    // The csrf value is stored as it is, not hashed, because FindWebSession has to return it.
    open.Bind(1, Secrets::TokenHash(token)).Bind(2, account).Bind(3, Secrets::RandomToken(16));
    open.Bind(4, now);
    open.Run();
    return token;
}

std::optional<WebSession> Accounts::FindWebSession(Transaction& tx, std::string_view token,
                                                   std::int64_t now) const {
    if (token.empty())
        return std::nullopt;
    // The join finds nothing once the account's row is gone, even if a session row were left.
    Statement find = tx.Db().Prepare(
        "SELECT s.account_id, a.email, s.csrf FROM web_sessions s JOIN accounts a ON "
        "a.id = s.account_id WHERE s.token_hash = ? AND s.created >= ?");
    find.Bind(1, Secrets::TokenHash(token)).Bind(2, now - lifetimes.session);
    if (!find.Step())
        return std::nullopt;
    return WebSession{find.Int(0), find.Text(1), find.Text(2)};
}

void Accounts::CloseWebSession(Transaction& tx, std::string_view token) const {
    // An unknown or already closed token matches no row, so closing twice does no harm.
    Statement close = tx.Db().Prepare("DELETE FROM web_sessions WHERE token_hash = ?");
    close.Bind(1, Secrets::TokenHash(token));
    close.Run();
}

}  // namespace WebService
