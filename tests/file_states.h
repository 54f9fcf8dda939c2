// The states a terrain file can be found in, one table for every test that
// reads one: the core's look at it (target_file_test) and the dialog on each
// backend (backend/dialog_test). Each row makes its state at a path where
// nothing stands yet, and says what a look there must tell; where the state
// lasts only while another program holds the file, it gives that hold.
#pragma once

#include "kept_from_reading.h"
#include "target_file.h"
#include "terrain_maker.h"
#include "test_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FileState {
    const char* what;
    TargetState state;
    // Makes it at the terrain path; the state lasts while what it gives lives.
    std::function<std::shared_ptr<void>(const std::filesystem::path& terrain)> make;
};

inline std::vector<FileState> FileStates() {
    namespace fs = std::filesystem;
    constexpr int kHalf = PatchEntryCount / 2;
    // Every value in the tables is below this.
    constexpr unsigned char kForeignByte = 57;
    // A file of one table, its rows 1 to rowsOfOther the other table's.
    const auto file = [](const PatchTable& table, const PatchTable& other, int rowsOfOther,
                         std::size_t size = kTerrainFileSize) {
        return [&table, &other, rowsOfOther, size](const fs::path& terrain) {
            Bytes bytes = MakeTerrainFile(terrain, table, size, 29);
            for (int row = 1; row <= rowsOfOther; ++row) {
                bytes.at(static_cast<std::size_t>(other[row].Offset)) = ByteOf(other[row]);
            }
            WriteFileBytes(terrain, bytes);
            return std::shared_ptr<void>();
        };
    };
    const auto foreignAt = [](int row) {
        return [row](const fs::path& terrain) {
            Bytes bytes = MakeTerrainFile(terrain, DefaultData, kTerrainFileSize, 29);
            bytes.at(static_cast<std::size_t>(DefaultData[row].Offset)) = kForeignByte;
            WriteFileBytes(terrain, bytes);
            return std::shared_ptr<void>();
        };
    };
    constexpr int kNoRow = 0;
    return {
        {"the default data", TargetState::Default, file(DefaultData, NewData, kNoRow)},
        {"the new data", TargetState::New, file(NewData, DefaultData, kNoRow)},
        // As an interrupted switch leaves it: the probe row goes last.
        {"a mix: half the rows new, the probe default", TargetState::Mixed,
         file(DefaultData, NewData, kHalf)},
        {"a mix: half the rows default, the probe new", TargetState::Mixed,
         file(NewData, DefaultData, kHalf)},
        {"no terrains folder", TargetState::NoFile,
         [](const fs::path&) { return std::shared_ptr<void>(); }},
        {"a terrains folder without the file", TargetState::NoFile,
         [](const fs::path& terrain) {
             fs::create_directories(terrain.parent_path());
             return std::shared_ptr<void>();
         }},
        {"a folder at the file's path", TargetState::NoFile,
         [](const fs::path& terrain) {
             fs::create_directories(terrain);
             return std::shared_ptr<void>();
         }},
        {"a file another program keeps from reading", TargetState::Unreadable,
         [file](const fs::path& terrain) -> std::shared_ptr<void> {
             file(DefaultData, NewData, kNoRow)(terrain);
             auto kept = std::make_shared<KeptFromReading>(terrain);
             if (!kept->Problem().empty()) {
                 ADD_FAILURE() << kept->Problem();
             }
             return kept;
         }},
        {"empty", TargetState::Unrecognised, file(DefaultData, NewData, kNoRow, 0)},
        {"one byte too short for the last row", TargetState::Unrecognised,
         file(DefaultData, NewData, kNoRow, kShortestPatchableSize - 1)},
        {"a foreign byte at the probe row", TargetState::Unrecognised, foreignAt(0)},
        {"a foreign byte at another row", TargetState::Unrecognised, foreignAt(kHalf + 3)},
    };
}

inline std::string FileStateTestName(const FileState& row) { return TestNameOf(row.what); }
