// Every stdio call of a write may fail. This test binary defines fseek,
// fputc, fflush and fclose itself, so the core's calls come here first; the
// N-th of them fails, and the rest go on to the C library.
#include "target_file.h"

#include "temp_folder.h"
#include "terrain_maker.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

namespace {

int g_callsMade = 0;
int g_failingCall = 0; // 0: none fails
bool g_failed = false;

bool ThisCallFails() {
    if (g_failingCall == 0) {
        return false;
    }
    if (++g_callsMade == g_failingCall) {
        g_failed = true;
        errno = EIO;
        return true;
    }
    return false;
}

template <typename Function> Function* Real(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fseek(FILE* stream, long offset, int whence) {
    static auto* real = Real<int(FILE*, long, int)>("fseek");
    return ThisCallFails() ? -1 : real(stream, offset, whence);
}

int fputc(int c, FILE* stream) {
    static auto* real = Real<int(int, FILE*)>("fputc");
    return ThisCallFails() ? EOF : real(c, stream);
}

int fflush(FILE* stream) {
    static auto* real = Real<int(FILE*)>("fflush");
    return ThisCallFails() ? EOF : real(stream);
}

int fclose(FILE* stream) {
    static auto* real = Real<int(FILE*)>("fclose");
    // A failing close still releases the stream.
    const bool fails = ThisCallFails();
    const int result = real(stream);
    return fails ? EOF : result;
}

} // extern "C"

namespace {

struct Switch {
    const char* what;
    const PatchTable& from;
    const PatchTable& to;
    bool toNew;
};

WriteResult WriteFailingCall(const std::string& path, const PatchTable& table, int call) {
    g_callsMade = 0;
    g_failingCall = call;
    g_failed = false;
    const WriteResult result = WriteTable(path, table);
    g_failingCall = 0;
    return result;
}

} // namespace

TEST(WriteFaults, NoFailureEverShowsAnUnfinishedSwitch) {
    const Switch switches[] = {{"to new", DefaultData, NewData, true},
                               {"to default", NewData, DefaultData, false}};
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.what);
        TempFolder folder;
        const auto terrain = folder.Path() / "qtv7eur.lcf";
        const std::string path = Utf8(terrain);
        Bytes original = RandomBytes(kShortestPatchableSize, 13);
        ApplyTable(original, s.from);
        WriteFileBytes(terrain, original);
        Bytes switched = original;
        ApplyTable(switched, s.to);

        int failures = 0;
        for (int call = 1;; ++call) {
            SCOPED_TRACE(call);
            const WriteResult result = WriteFailingCall(path, s.to, call);
            if (!g_failed) {
                EXPECT_EQ(result, WriteResult::Written);
                break;
            }
            ++failures;
            EXPECT_EQ(result, WriteResult::WriteFailed);
            const Bytes after = ReadFileBytes(terrain);
            ASSERT_EQ(after.size(), original.size());
            if (ProbeInstalled(path) == s.toNew) {
                EXPECT_EQ(after, switched) << "the probe shows a switch that did not complete";
            }
            // The same click again completes the switch.
            ASSERT_EQ(WriteTable(path, s.to), WriteResult::Written);
            EXPECT_EQ(ReadFileBytes(terrain), switched);
            ASSERT_EQ(WriteTable(path, s.from), WriteResult::Written);
            ASSERT_EQ(ReadFileBytes(terrain), original);
        }
        // One seek to measure, a seek and a write per row, a flush and a close.
        EXPECT_EQ(failures, 1 + 2 * PatchEntryCount + 2);
    }
}
