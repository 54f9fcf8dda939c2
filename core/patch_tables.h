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

// The byte a row puts into the file: the low 8 bits of its value, taken here
// once for every reader of the tables.
constexpr std::uint8_t ByteOf(const PatchEntry& row) {
    return static_cast<std::uint8_t>(row.Value & 0xFF);
}

// The host's default data.
extern const PatchTable DefaultData;
// The new data set.
extern const PatchTable NewData;
