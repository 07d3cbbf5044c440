// Hex formatting of recipe hashes.
#include "tools/content-gen/Hash.h"

#include <cstdio>

namespace contentgen {

std::string hexHash(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace contentgen
