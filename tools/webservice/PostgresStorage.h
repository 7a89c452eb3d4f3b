#pragma once

#include <string>
#include <string_view>

#include "tools/webservice/Database.h"

namespace WebService {

// Accounts and files in a PostgreSQL database, so that several service processes (behind one
// load balancer) can share them: a process keeps nothing of an account between requests. The
// URL is libpq's ("postgresql://user@host:port/database?…"); a password is best left to
// PGPASSWORD or a password file, and is never written to the log either way. A transaction
// that meets another one (a serialisation failure, a deadlock, a row inserted at the same
// time) runs again, a few times at most.
class PostgresStorage : public Storage {
public:
    static bool IsUrl(std::string_view location);
    // Throws when the URL cannot be read; connects only in Open.
    explicit PostgresStorage(std::string url);

    std::unique_ptr<Connection> Open() override;
    void CreateSchema(Connection& connection) override;
    bool Retry(const DatabaseError& error, bool immediate, int attempt) const override;
    std::string Describe() const override { return description; }

    static constexpr int MaxAttempts = 6;

private:
    std::string url;
    std::string description;
};

}  // namespace WebService
