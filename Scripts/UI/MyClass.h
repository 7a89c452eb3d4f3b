#pragma once

#include <string>

// A plain record used when trying out serialisation; it has no behaviour.
struct MyClass {
    int i = 0;
    std::string str;
};
