/*
 * Hashes passwords with a fresh salt and makes random tokens, using OpenSSL. HashPassword and
 * VerifyPassword both go through Derive, the one with a new salt and a given iteration count, the
 * other with those stored beside the hash, so changing the count later leaves older hashes usable.
 * A failure of the random source or of the key derivation is thrown, never returned as bytes.
 */
#include "tools/webservice/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "engine/Services/Digest.h"

namespace WebService {

namespace {

std::vector<std::uint8_t> RandomBytes(int count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (RAND_bytes(bytes.data(), count) != 1)
        throw std::runtime_error("the random source failed");
    return bytes;
}

std::vector<std::uint8_t> Derive(std::string_view password, const std::vector<std::uint8_t>& salt,
                                 int iterations) {
    std::vector<std::uint8_t> hash(Secrets::HashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return hash;
}

}  // namespace

PasswordHash Secrets::HashPassword(std::string_view password, int iterations) {
    PasswordHash stored;
    stored.salt = RandomBytes(SaltBytes);
    stored.iterations = iterations;
    stored.hash = Derive(password, stored.salt, iterations);
    return stored;
}

bool Secrets::VerifyPassword(std::string_view password, const PasswordHash& stored) {
    // The comparison reads 32 bytes of both hashes, so a stored hash of another length has to be
    // refused first.
    if (stored.iterations <= 0 || stored.hash.size() != HashBytes)
        return false;
    const auto hash = Derive(password, stored.salt, stored.iterations);
    return CRYPTO_memcmp(hash.data(), stored.hash.data(), hash.size()) == 0;
}

std::string Secrets::RandomToken(int bytes) {
    // Two digits a byte: 32 bytes make 64 characters.
    return Engine::Digest::ToHex(RandomBytes(bytes));
}

// No salt, so the same token always gives the same hash and can be looked up by it; that suits
// long random tokens, not passwords.
std::string Secrets::TokenHash(std::string_view token) {
    std::uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
    return Engine::Digest::ToHex(digest);
}

}  // namespace WebService
