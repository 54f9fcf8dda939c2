// A table row's description as a test's name: its words joined by
// underscores.
#pragma once

#include <cctype>
#include <string>

inline std::string TestNameOf(const char* what) {
    std::string name;
    for (const char* c = what; *c != '\0'; ++c) {
        const bool word = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (word) {
            name += *c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}
