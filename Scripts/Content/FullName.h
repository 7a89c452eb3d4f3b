#pragma once

#include <string>
#include <utility>

namespace Kelm {

// A generated person's name.
struct FullName {
    std::string firstName;
    std::string lastName;

    FullName() = default;
    FullName(std::string first, std::string last)
        : firstName(std::move(first)), lastName(std::move(last)) {}
};

}  // namespace Kelm
