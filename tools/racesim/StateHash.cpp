/*
 * Gives the hash as text of fixed width, padded with leading zeros.
 */
#include "StateHash.h"

#include <fmt/format.h>

std::string StateHash::Hex() const {
    return fmt::format("{:016x}", hash);
}
