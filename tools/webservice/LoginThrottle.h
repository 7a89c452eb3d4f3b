#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace WebService {

// Failed password checks counted per account and per address. After a few free failures
// each further one shuts that account or address out for a delay that doubles with every
// failure (up to MaxDelay); while shut out a password is refused unchecked. A success clears
// the account's count; an address's count is forgotten once it has been quiet for Forget.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int FreeAccountFailures = 5;
    static constexpr int FreeAddressFailures = 20;
    static constexpr std::chrono::seconds FirstDelay{1};
    static constexpr std::chrono::seconds MaxDelay{15 * 60};
    static constexpr std::chrono::seconds Forget{30 * 60};

    // False while the account or the address is shut out.
    bool Allowed(const std::string& account, const std::string& address,
                 Clock::time_point now = Clock::now());
    void Failed(const std::string& account, const std::string& address,
                Clock::time_point now = Clock::now());
    void Succeeded(const std::string& account);

private:
    struct Record {
        int failures = 0;
        Clock::time_point shutUntil;
        Clock::time_point last;
    };
    static void Count(Record& record, int freeFailures, Clock::time_point now);
    void Prune(Clock::time_point now);

    std::mutex mutex;
    std::unordered_map<std::string, Record> accounts;
    std::unordered_map<std::string, Record> addresses;
};

}  // namespace WebService
