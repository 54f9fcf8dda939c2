// Generated terrain files for tests, benchmarks and the demo installation:
// pseudo-random bytes with a data set at the table positions.
#pragma once

#include "patch_tables.h"
#include "target_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// One byte past the highest table offset: the shortest file that can be patched.
inline constexpr std::size_t kShortestPatchableSize = 0x3449E8 + 1;
// A comfortable size for a generated file.
inline constexpr std::size_t kTerrainFileSize = kShortestPatchableSize + 0x2000;

Bytes RandomBytes(std::size_t size, std::uint32_t seed);
// Puts the table's values at its offsets, where the bytes reach that far.
void ApplyTable(Bytes& bytes, const PatchTable& table);
// True when every table offset holds the table's value.
bool HoldsTable(const Bytes& bytes, const PatchTable& table);

// Writes a terrain file of `size` bytes made from `seed` with the table's
// values in place, and the folders above it where they are missing; returns
// the bytes written.
Bytes MakeTerrainFile(const std::filesystem::path& path, const PatchTable& table, std::size_t size,
                      std::uint32_t seed);

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::filesystem::path& path);

// A path as the UTF-8 text the core takes, and back.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(const std::string& text);

// The file at path as the core's functions take it: its last two names below
// the folder above them, as the terrain file lies below the program's folder.
TargetLocation TargetAt(const std::filesystem::path& path);
