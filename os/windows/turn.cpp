// The copies' turn on Windows: a named mutex of the program's own, keyed by
// the terrain file's volume and file ID, so that every name of one file,
// through any folder, drive letter or link, meets the same mutex. The file
// is opened for its attributes alone, which no other program's sharing mode
// refuses and which keeps out nobody, and closed again at once. The mutex
// is owned by the thread that waited for it, which lets it go.
#include "os.h"

#include "file_names.h"

#include <windows.h>

#include <cwchar>

namespace os {

struct Turn::System {
    explicit System(HANDLE mutex) : Mutex(mutex) {}
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    ~System() {
        ReleaseMutex(Mutex);
        CloseHandle(Mutex);
    }
    HANDLE Mutex;
};

namespace {

// The mutex's name for the file, in the session's namespace; empty where
// the file cannot be asked for its ID.
std::wstring MutexNameOf(const std::string& fileName) {
    const std::optional<std::wstring> fullName = ExtendedFileName(fileName);
    if (!fullName) {
        return {};
    }
    const HANDLE file = CreateFileW(fullName->c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known) {
        return {};
    }
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\Vantrel terrain %08lx %08lx%08lx",
                  information.dwVolumeSerialNumber, information.nFileIndexHigh,
                  information.nFileIndexLow);
    return name;
}

} // namespace

Turn Turn::Take(const std::string& folder, const std::string& name,
                std::chrono::milliseconds longest) {
    Turn turn;
    const std::wstring mutexName = MutexNameOf(folder + name);
    if (mutexName.empty()) {
        return turn;
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex == nullptr) {
        // Made by a copy run with other rights, which this one may wait for.
        mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
    }
    if (mutex == nullptr) {
        return turn;
    }
    switch (WaitForSingleObject(mutex, static_cast<DWORD>(longest.count()))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // a copy that ended in its turn: the file is as it left it
        turn.system_ = std::make_unique<System>(mutex);
        return turn;
    case WAIT_TIMEOUT:
        turn.missed_ = true;
        break;
    default:
        break;
    }
    CloseHandle(mutex);
    return turn;
}

Turn::Turn() = default;
Turn::Turn(Turn&& other) noexcept = default;
Turn& Turn::operator=(Turn&& other) noexcept = default;
Turn::~Turn() = default;

} // namespace os
