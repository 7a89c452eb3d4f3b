/*
 * Slows down password guessing by counting failed logins per account and per address in the
 * database. Allowed is asked before a password is checked, and Failed or Succeeded reports the
 * outcome. Past a number of free failures, each further one shuts the name out for a longer time,
 * stored as a moment in milliseconds. The counts live in the table alone, so processes that share
 * the database share them.
 */
#include "tools/webservice/LoginThrottle.h"

#include <algorithm>
#include <cstdint>

#include "tools/webservice/Database.h"

namespace WebService {

namespace {

constexpr const char* AccountScope = "account";
constexpr const char* AddressScope = "address";

// Turns a time into the plain integer kept in the table, so SQL can compare moments directly.
std::int64_t Millis(LoginThrottle::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

}  // namespace

// The delay depends on the failures beyond the free ones. With 3 free, the third gives 0, the
// fourth FirstDelay and the sixth 4 times FirstDelay.
std::chrono::milliseconds LoginThrottle::DelayAfter(int failures, int freeFailures) {
    const int beyond = failures - freeFailures;
    if (beyond <= 0)
        return std::chrono::milliseconds{0};
    // 1 s, 2 s, 4 s, ... doubling up to the cap.
    const int doublings = std::min(beyond - 1, 20);
    // At most 20 doublings, a factor of 1048576, keep the shift in range however high the count
    // climbs.
    return std::min<std::chrono::milliseconds>(FirstDelay * (std::int64_t{1} << doublings),
                                               MaxDelay);
}

// One row still shut is enough to refuse, be it the account's or the address's. The shut-out ends
// at shut_until itself, as the comparison is strict.
bool LoginThrottle::Allowed(const std::string& account, const std::string& address,
                            Clock::time_point now) {
    return database.InTransaction(false, [&](Transaction& tx) {
        Statement shut = tx.Db().Prepare(
            "SELECT 1 FROM login_failures WHERE shut_until > ? AND "
            "((scope = ? AND name = ?) OR (scope = ? AND name = ?))");
        shut.Bind(1, Millis(now))
            .Bind(2, AccountScope)
            .Bind(3, account)
            .Bind(4, AddressScope)
            .Bind(5, address);
        return !shut.Step();
    });
}

void LoginThrottle::Failed(const std::string& account, const std::string& address,
                           Clock::time_point now) {
    const std::int64_t at = Millis(now);
    const std::int64_t forgotten = Millis(now - Forget);
    database.InTransaction(true, [&](Transaction& tx) {
        // Counts quiet for longer than Forget count for nothing (their shut-out ended long
        // ago, as MaxDelay < Forget), so they are dropped: the table holds only the last
        // half hour's guessers.
        tx.Db().Prepare("DELETE FROM login_failures WHERE last < ?").Bind(1, forgotten).Run();
        const std::pair<const char*, const std::string*> counted[] = {{AccountScope, &account},
                                                                      {AddressScope, &address}};
        for (const auto& [scope, name] : counted) {
            // One statement counts the failure, so two processes failing at once both count.
            Statement count = tx.Db().Prepare(
                "INSERT INTO login_failures (scope, name, failures, shut_until, last) "
                "VALUES (?, ?, 1, 0, ?) ON CONFLICT (scope, name) DO UPDATE SET "
                "failures = login_failures.failures + 1, last = excluded.last "
                "RETURNING failures");
            count.Bind(1, scope).Bind(2, *name).Bind(3, at);
            // RETURNING gives the count after this failure, so 1 for a new row.
            const int failures = count.Step() ? static_cast<int>(count.Int(0)) : 1;
            while (count.Step()) {
            }
            // This compares pointers, not text; it works because the array above is filled from
            // the same two constants.
            const int freeFailures =
                scope == AccountScope ? FreeAccountFailures : FreeAddressFailures;
            const auto delay = DelayAfter(failures, freeFailures);
            // Still within the free failures: the row keeps its count and its shut_until.
            if (delay.count() == 0)
                continue;
            // The shut-out runs from this failure, so one at 5000 with a delay of 2000 lasts until
            // 7000.
            tx.Db()
                .Prepare("UPDATE login_failures SET shut_until = ? WHERE scope = ? AND name = ?")
                .Bind(1, at + delay.count())
                .Bind(2, scope)
                .Bind(3, *name)
                .Run();
        }
    });
}

// Clears the account's count only. The address keeps its own, so one good login does not wipe out
// its failures on other accounts.
void LoginThrottle::Succeeded(const std::string& account) {
    // Most logins have no count to clear: looking first keeps them from taking a write lock.
    database.InTransaction(false, [&](Transaction& tx) {
        Statement counted =
            tx.Db().Prepare("SELECT 1 FROM login_failures WHERE scope = ? AND name = ?");
        counted.Bind(1, AccountScope).Bind(2, account);
        if (!counted.Step())
            return;
        while (counted.Step()) {
        }
        tx.Db()
            .Prepare("DELETE FROM login_failures WHERE scope = ? AND name = ?")
            .Bind(1, AccountScope)
            .Bind(2, account)
            .Run();
    });
}

}  // namespace WebService
