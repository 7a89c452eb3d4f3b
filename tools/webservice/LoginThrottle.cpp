#include "tools/webservice/LoginThrottle.h"

#include <algorithm>

namespace WebService {

namespace {

// Bounds the memory an attacker can make the throttle hold with many names.
constexpr std::size_t PruneAbove = 4096;

}  // namespace

bool LoginThrottle::Allowed(const std::string& account, const std::string& address,
                            Clock::time_point now) {
    std::lock_guard lock(mutex);
    for (const auto* table : {&accounts, &addresses}) {
        const auto found = table->find(table == &accounts ? account : address);
        if (found != table->end() && now < found->second.shutUntil)
            return false;
    }
    return true;
}

void LoginThrottle::Count(Record& record, int freeFailures, Clock::time_point now) {
    if (now - record.last > Forget)
        record.failures = 0;
    record.last = now;
    ++record.failures;
    const int beyond = record.failures - freeFailures;
    if (beyond <= 0)
        return;
    // 1 s, 2 s, 4 s, ... doubling up to the cap.
    const int doublings = std::min(beyond - 1, 20);
    const auto delay =
        std::min<Clock::duration>(FirstDelay * (std::int64_t{1} << doublings), MaxDelay);
    record.shutUntil = now + delay;
}

void LoginThrottle::Failed(const std::string& account, const std::string& address,
                           Clock::time_point now) {
    std::lock_guard lock(mutex);
    Prune(now);
    Count(accounts[account], FreeAccountFailures, now);
    Count(addresses[address], FreeAddressFailures, now);
}

void LoginThrottle::Succeeded(const std::string& account) {
    std::lock_guard lock(mutex);
    accounts.erase(account);
}

void LoginThrottle::Prune(Clock::time_point now) {
    for (auto* table : {&accounts, &addresses}) {
        if (table->size() <= PruneAbove)
            continue;
        std::erase_if(*table, [now](const auto& entry) {
            return now >= entry.second.shutUntil && now - entry.second.last > FirstDelay;
        });
    }
}

}  // namespace WebService
