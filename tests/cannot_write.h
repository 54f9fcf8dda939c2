// The ways a terrain file of a known data set can stand where no switch can
// write it, one table of each system's own, for every test that must tell
// why: the core's look and switch (target_file_test), the dialog on each
// backend (backend/dialog_test) and, through make_cannot_write, the real
// program (end_to_end/). Each system's test folder defines the table in its
// cannot_write.cpp.
#pragma once

#include "patch_tables.h"
#include "target_file.h"
#include "terrain_maker.h"
#include "test_name.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A way made, for as long as Hold lives; where it could not be made here,
// Cannot says why and Hold is empty.
struct CannotWriteMade {
    std::shared_ptr<void> Hold;
    std::string Cannot;
};

struct CannotWrite {
    const char* what;
    SwitchBlock block; // what a look must tell, and a switch meet
    // Whether the way is this process's own (who it runs as, its mount
    // namespace), so that a program it starts does not meet it.
    bool ofThisProcess;
    // Writes `table` into the file at terrain, its folder made where there
    // is none, and stands it there this way.
    std::function<CannotWriteMade(const std::filesystem::path& terrain, const PatchTable& table)>
        make;
};

std::vector<CannotWrite> CannotWriteCases();

// The file's bytes, read while any way of the table stands, as this system
// lets a reader in; an exception where it cannot be read.
Bytes ReadWhileKeptOut(const std::filesystem::path& terrain);

// A row whose way is made by stand(terrain), once the file is there.
inline CannotWrite
CannotWriteRow(const char* what, SwitchBlock block, bool ofThisProcess,
               std::function<CannotWriteMade(const std::filesystem::path&)> stand) {
    return {
        what, block, ofThisProcess,
        [stand = std::move(stand)](const std::filesystem::path& terrain, const PatchTable& table) {
            if (!std::filesystem::exists(terrain)) {
                std::filesystem::create_directories(terrain.parent_path());
                MakeTerrainFile(terrain, table, kTerrainFileSize, 31);
            }
            return stand(terrain);
        }};
}

// GoogleTest names a row by its description.
inline void PrintTo(const CannotWrite& row, std::ostream* out) { *out << row.what; }

inline std::string CannotWriteTestName(const CannotWrite& row) { return TestNameOf(row.what); }
