#include "terrain_maker.h"

#include <fstream>
#include <random>
#include <stdexcept>

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    // The standard fixes the generator's numbers but not how the distribution maps them, so a seed
    // may give other bytes with another standard library.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<unsigned char>(byte(generator));
    }
    return bytes;
}

void ApplyTable(Bytes& bytes, const PatchTable& table) {
    for (const PatchEntry& row : table) {
        // A row beyond the end is skipped here, whereas HoldsTable answers false for it.
        if (static_cast<std::size_t>(row.Offset) < bytes.size()) {
            bytes[row.Offset] = static_cast<unsigned char>(row.Value & 0xFF);
        }
    }
}

bool HoldsTable(const Bytes& bytes, const PatchTable& table) {
    for (const PatchEntry& row : table) {
        if (static_cast<std::size_t>(row.Offset) >= bytes.size() ||
            bytes[row.Offset] != (row.Value & 0xFF)) {
            return false;
        }
    }
    return true;
}

Bytes MakeTerrainFile(const std::filesystem::path& path, const PatchTable& table, std::size_t size,
                      std::uint32_t seed) {
    Bytes bytes = RandomBytes(size, seed);
    ApplyTable(bytes, table);
    // A bare file name has no folder to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    WriteFileBytes(path, bytes);
    return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open, write or flush all show in the stream's state here.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + Utf8(path));
    }
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opened at its end, the file tells its size. If the open failed the size is 0, and the read
    // below throws.
    Bytes bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        throw std::runtime_error("cannot read " + Utf8(path));
    }
    return bytes;
}

std::string Utf8(const std::filesystem::path& path) {
    // u8string gives char8_t, a type of its own, so the bytes are copied over.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

TargetLocation TargetAt(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path().parent_path();
    const std::filesystem::path below = path.parent_path().filename() / path.filename();
    return TargetLocationIn(Utf8(folder / ""), Utf8(below));
}
