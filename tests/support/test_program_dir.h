// Where a test program runs from: the build's folder of it, or the folder a
// runner copied it to, with the files it reads beside it, and named in
// VANTREL_TEST_PROGRAM_DIR (tests/linux/as_another_user.sh copies the file
// tests where another user may reach them).
#pragma once

#include <cstdlib>
#include <filesystem>

// The folder of the test program: builtDir, the build's, unless a runner
// named another.
inline std::filesystem::path TestProgramDir(const char* builtDir) {
    const char* copied = std::getenv("VANTREL_TEST_PROGRAM_DIR");
    return copied != nullptr && *copied != '\0' ? copied : builtDir;
}

// A file the test program reads beside it, at builtPath in the build.
inline std::filesystem::path BesideTestProgram(const char* builtPath) {
    const std::filesystem::path built(builtPath);
    return TestProgramDir(built.parent_path().string().c_str()) / built.filename();
}
