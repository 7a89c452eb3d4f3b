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

// A successful login: the account and its auth key.
struct LoginGrant {
    std::int64_t account = 0;
    std::string authKey;
};

struct WebSession {
    std::int64_t account = 0;
    std::string email;
    std::string csrf;
};

// Accounts, their passwords (salted PBKDF2 only), auth keys and web-page sessions (only the
// SHA-256 of each key or token is stored). Every call works inside the caller's transaction.
class Accounts {
public:
    explicit Accounts(int iterations) : iterations(iterations) {}

    std::optional<std::int64_t> FindByEmail(Transaction& tx, std::string_view email) const;
    // The stored form of a new password; slow by design, so made before a transaction.
    PasswordHash HashNew(std::string_view password) const;
    std::int64_t Create(Transaction& tx, const NewAccount& account, const PasswordHash& password,
                        std::int64_t now) const;

    // A password login: a new random key for the device, or none for a wrong e-mail or
    // password (both take the same time).
    std::optional<LoginGrant> Login(Transaction& tx, std::string_view email,
                                    std::string_view password, std::string_view udid,
                                    std::int64_t now) const;
    // The account of a key that is live (issued and not revoked), or none.
    std::optional<std::int64_t> AccountForKey(Transaction& tx, std::string_view key) const;
    std::optional<std::string> EmailOf(Transaction& tx, std::int64_t account) const;
    bool CheckPassword(Transaction& tx, std::int64_t account, std::string_view password) const;
    // Sets a new password and revokes every key and web session of the account.
    void SetPassword(Transaction& tx, std::int64_t account, const PasswordHash& password) const;
    void RevokeKeys(Transaction& tx, std::int64_t account) const;
    void Delete(Transaction& tx, std::int64_t account) const;

    std::string OpenWebSession(Transaction& tx, std::int64_t account, std::int64_t now) const;
    std::optional<WebSession> FindWebSession(Transaction& tx, std::string_view token) const;
    void CloseWebSession(Transaction& tx, std::string_view token) const;

private:
    int iterations;
};

}  // namespace WebService
