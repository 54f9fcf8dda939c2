// The two data sets of the Orlestan area, as constant tables of the byte
// positions in the terrain file and the byte that belongs at each.
#pragma once

#include <array>
#include <cstdint>

struct PatchEntry {
    std::int32_t Offset; // byte position from the start of the terrain file
    std::int32_t Value;  // only the low 8 bits are written
};

inline constexpr int PatchEntryCount = 137;

using PatchTable = std::array<PatchEntry, PatchEntryCount>;

// The host's default data.
extern const PatchTable DefaultData;
// The new data set.
extern const PatchTable NewData;
