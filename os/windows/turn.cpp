// The copies' turn on Windows: a named mutex of the program's own, keyed by
// the volume and file ID of the terrain file's folder, so that every name of
// that folder, through any drive letter, share or junction, meets the same
// mutex, as on Linux the lock on the folder does. The folder is opened for
// its attributes alone, which no other program's sharing mode refuses and
// which keeps out nobody, and closed again at once; the file itself is not
// opened. The mutex is owned by the thread that waited for it, which lets it
// go.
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

// The mutex's name for the folder, in the session's namespace; empty where
// the folder cannot be asked for its ID.
std::wstring MutexNameOf(const std::string& folderName) {
    const std::optional<std::wstring> fullName = ExtendedFileName(folderName);
    if (!fullName) {
        return {};
    }
    const HANDLE folder = CreateFileW(fullName->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(folder, &information) != 0 &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(folder);
    if (!known) {
        return {};
    }
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\Vantrel terrains %08lx %08lx%08lx",
                  information.dwVolumeSerialNumber, information.nFileIndexHigh,
                  information.nFileIndexLow);
    return name;
}

// The folder part of name below folder, without a trailing delimiter but
// for a drive's root.
std::string FolderOf(const std::string& folder, const std::string& name) {
    const std::size_t delimiter = name.find_last_of("\\/");
    std::string path =
        folder + (delimiter == std::string::npos ? std::string() : name.substr(0, delimiter + 1));
    if (path.size() > 1 && (path.back() == '\\' || path.back() == '/') &&
        path[path.size() - 2] != ':') {
        path.pop_back();
    }
    return path;
}

} // namespace

Turn Turn::Take(const std::string& folder, const std::string& name,
                std::chrono::milliseconds longest) {
    Turn turn;
    const std::wstring mutexName = MutexNameOf(FolderOf(folder, name));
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
