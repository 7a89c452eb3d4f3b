#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/webservice/Database.h"
#include "tools/webservice/Secrets.h"

namespace WebService {

struct NewAccount {
    std::string email;
    std::string password;
    std::string firstName;
    std::string lastName;
};

struct WebSession {
    std::int64_t account = 0;
    std::string email;
    std::string csrf;
};

// Accounts, their passwords (salted PBKDF2 only), auth keys and web-page sessions (only the
// SHA-256 of each key or token is stored). Keys and sessions end after their lifetime (in
// seconds) and their rows are pruned. Every call works inside the caller's transaction.
class Accounts {
public:
    struct Lifetimes {
        std::int64_t key = 90 * 24 * 3600;
        std::int64_t session = 12 * 3600;
    };
    Accounts(int iterations, Lifetimes lifetimes);

    std::optional<std::int64_t> FindByEmail(Transaction& tx, std::string_view email) const;
    // The stored form of a new password; slow by design, so made before a transaction.
    PasswordHash HashNew(std::string_view password) const;
    std::int64_t Create(Transaction& tx, const NewAccount& account, const PasswordHash& password,
                        std::int64_t now) const;

    // The account of a right e-mail and password, or none; an unknown e-mail takes the same
    // time as a wrong password. The stored hash is read in a short transaction of its own and
    // the slow check runs after it, holding no connection, lock or snapshot.
    std::optional<std::int64_t> CheckLogin(Database& db, std::string_view email,
                                           std::string_view password) const;
    // A new random key for the device (a short write after CheckLogin); prunes the account's
    // revoked and expired keys.
    std::string IssueKey(Transaction& tx, std::int64_t account, std::string_view udid,
                         std::int64_t now) const;
    // The account of a key that is live (issued, not revoked, not expired), or none.
    std::optional<std::int64_t> AccountForKey(Transaction& tx, std::string_view key,
                                              std::int64_t now) const;
    std::optional<std::string> EmailOf(Transaction& tx, std::int64_t account) const;
    bool CheckPassword(Transaction& tx, std::int64_t account, std::string_view password) const;
    // The same check with the hash read in a transaction of its own, the slow part after it.
    bool CheckPassword(Database& db, std::int64_t account, std::string_view password) const;
    // Sets a new password and revokes every key and web session of the account.
    void SetPassword(Transaction& tx, std::int64_t account, const PasswordHash& password) const;
    void RevokeKeys(Transaction& tx, std::int64_t account) const;
    void Delete(Transaction& tx, std::int64_t account) const;

    std::string OpenWebSession(Transaction& tx, std::int64_t account, std::int64_t now) const;
    std::optional<WebSession> FindWebSession(Transaction& tx, std::string_view token,
                                             std::int64_t now) const;
    void CloseWebSession(Transaction& tx, std::string_view token) const;

    // Keys of one account kept at most; a login beyond it drops the oldest.
    static constexpr int MaxKeysPerAccount = 100;

private:
    int iterations;
    Lifetimes lifetimes;
    // Checked against for an unknown e-mail, so that it costs one PBKDF2 like a real check.
    PasswordHash dummy;
};

}  // namespace WebService
