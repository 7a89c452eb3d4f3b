#pragma once

#include <chrono>
#include <string>

namespace WebService {

class Database;

// Failed password checks counted per account and per address. After a few free failures
// each further one shuts that account or address out for a delay that doubles with every
// failure (up to MaxDelay); while shut out a password is refused unchecked. A success clears
// the account's count; a count is forgotten once it has been quiet for Forget.
//
// The counts live in the service's database, so every process serving it shuts out the same
// guesser: spreading guesses over several processes gains nothing. Times are wall-clock
// milliseconds, which all processes share.
class LoginThrottle {
public:
    using Clock = std::chrono::system_clock;

    static constexpr int FreeAccountFailures = 5;
    static constexpr int FreeAddressFailures = 20;
    static constexpr std::chrono::seconds FirstDelay{1};
    static constexpr std::chrono::seconds MaxDelay{15 * 60};
    static constexpr std::chrono::seconds Forget{30 * 60};

    explicit LoginThrottle(Database& database) : database(database) {}

    // False while the account or the address is shut out.
    bool Allowed(const std::string& account, const std::string& address,
                 Clock::time_point now = Clock::now());
    void Failed(const std::string& account, const std::string& address,
                Clock::time_point now = Clock::now());
    void Succeeded(const std::string& account);

    // How long the failure-th failure shuts out, with freeFailures allowed first.
    static std::chrono::milliseconds DelayAfter(int failures, int freeFailures);

private:
    Database& database;
};

}  // namespace WebService
