#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace WebService {

// A stored password: salted PBKDF2-HMAC-SHA256.
struct PasswordHash {
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
    int iterations = 0;
};

// Passwords, keys and tokens. Only hashes of them are stored.
class Secrets {
public:
    static constexpr int SaltBytes = 16;
    static constexpr int HashBytes = 32;

    static PasswordHash HashPassword(std::string_view password, int iterations);
    // Compares in constant time.
    static bool VerifyPassword(std::string_view password, const PasswordHash& stored);
    // A random token of that many bytes as lower-case hex (auth keys: 32 bytes).
    static std::string RandomToken(int bytes = 32);
    // How a token is kept: the lower-case hex SHA-256 of it.
    static std::string TokenHash(std::string_view token);
};

}  // namespace WebService
