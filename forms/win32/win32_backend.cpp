// The Win32 backend: the component layer's forms as windows of Windows' own
// classes, through the wide-character API. What it supports:
//
// - the program: an application window, shown with no size, owns every
//   form and has the taskbar button, with the application title and the
//   icon MAINICON loaded from the executable's resources (the system's
//   application icon where there is none; the application's XPM picture is
//   not used); the forms get no taskbar button;
// - forms: a window of the backend's own class whose client area has the
//   design's size, with a dialog frame (caption, close box, no minimise or
//   maximise box, fixed size) or a sizeable one; a centred form is centred
//   on the work area when first shown; nothing is painted before Show;
// - controls: BUTTON push buttons (never a default button) and STATIC labels
//   (left, centred, right) at their designed places, enabled and disabled,
//   in the design's font, with captions of any Unicode text;
// - the keyboard, through IsDialogMessageW: Tab and Shift+Tab move through
//   the enabled buttons, Space clicks the focused one, Enter and Escape do
//   nothing; a focused button that is disabled hands the focus on, and the
//   first enabled button takes it when the layer asks (SelectFirst), or at
//   the form's next activation where it is not the active window;
// - the close box (and Alt+F4, and the taskbar's Close) asks the layer,
//   which decides whether the form goes;
// - a form is activated with WM_ACTIVATE, whenever Windows makes it the
//   active window;
// - dropping queued input: the thread's keyboard and client-area mouse
//   messages (the close box's clicks are not in the client area);
// - the error box: MessageBoxW with the stop icon, owned by the active form.
#include "backend.h"
#include "form_peer.h"
#include "wide_text.h"

#include <array>
#include <stdexcept>

namespace {

constexpr const wchar_t* kApplicationClass = L"VantrelApplication";

struct WindowClassDesign {
    const wchar_t* Name;
    WNDPROC Procedure;
    HBRUSH Background;
};

class Win32Backend : public Backend {
public:
    ~Win32Backend() override;

    void Initialize(const ApplicationDesign& application) override;
    std::unique_ptr<FormPeer> CreateForm(const FormDesign& design, FormEvents events) override;
    void RunMessageLoop() override;
    void Quit() override { PostQuitMessage(0); }
    void DropQueuedInput() override;
    void ShowErrorBox(const std::string& title, const std::string& text) override;

private:
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    // The application window's class and the forms' class, registered both
    // or neither; every window of the program has the icon.
    static std::array<WindowClassDesign, 2> WindowClasses();
    bool RegisterWindowClasses(HICON icon);
    void UnregisterWindowClasses();

    HINSTANCE instance_ = GetModuleHandleW(nullptr);
    HWND application_ = nullptr;
};

Win32Backend::~Win32Backend() {
    if (application_ != nullptr) {
        DestroyWindow(application_);
        UnregisterWindowClasses();
    }
}

void Win32Backend::Initialize(const ApplicationDesign& application) {
    if (application_ != nullptr) {
        return;
    }
    HICON icon = LoadIconW(instance_, L"MAINICON");
    if (icon == nullptr) {
        icon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    }
    if (!RegisterWindowClasses(icon)) {
        throw PlatformUnavailable("cannot register a window class");
    }
    // With no size at the screen's centre, shown with the first form: the
    // taskbar lists it, and no one sees it. A tool window would have no
    // taskbar button at all, so it is a plain popup.
    application_ =
        CreateWindowExW(0, kApplicationClass, WideText(application.Title).c_str(),
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                        nullptr, nullptr, instance_, nullptr);
    if (application_ == nullptr) {
        UnregisterWindowClasses();
        throw PlatformUnavailable("cannot create a window (is there a display?)");
    }
}

std::unique_ptr<FormPeer> Win32Backend::CreateForm(const FormDesign& design, FormEvents events) {
    if (application_ == nullptr) {
        throw std::logic_error("the Win32 backend makes forms only once initialised");
    }
    return std::make_unique<Win32FormPeer>(instance_, application_, design, std::move(events));
}

void Win32Backend::RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const HWND form = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (Win32FormPeer::IsFormWindow(form) && IsDialogMessageW(form, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Backend::DropQueuedInput() {
    // PeekMessage takes in what input the window system has for the thread
    // before it looks, and removes each message it finds; nothing is dispatched.
    // It takes a quit that was asked for as well, whatever its range: that one
    // is asked for again, or the loop would never end.
    MSG message{};
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
    }
}

void Win32Backend::ShowErrorBox(const std::string& title, const std::string& text) {
    HWND owner = GetActiveWindow();
    if (!Win32FormPeer::IsFormWindow(owner) && application_ != nullptr) {
        owner = GetLastActivePopup(application_);
    }
    if (!Win32FormPeer::IsFormWindow(owner) || !IsWindowVisible(owner)) {
        owner = nullptr;
    }
    // Without an owner to disable, the box disables every window of the program.
    const UINT modality = owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL;
    MessageBoxW(owner, WideText(text).c_str(), WideText(title).c_str(),
                MB_OK | MB_ICONSTOP | modality);
}

std::array<WindowClassDesign, 2> Win32Backend::WindowClasses() {
    return {
        {{kApplicationClass, ApplicationProc, nullptr},
         {Win32FormPeer::kWindowClass, Win32FormPeer::WindowProc, Win32FormPeer::Background()}}};
}

bool Win32Backend::RegisterWindowClasses(HICON icon) {
    for (const WindowClassDesign& design : WindowClasses()) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = design.Procedure;
        windowClass.hInstance = instance_;
        windowClass.hIcon = icon;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = design.Background;
        windowClass.lpszClassName = design.Name;
        // A class that an earlier backend of this program left registered is as good.
        if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            UnregisterWindowClasses();
            return false;
        }
    }
    return true;
}

void Win32Backend::UnregisterWindowClasses() {
    for (const WindowClassDesign& design : WindowClasses()) {
        UnregisterClassW(design.Name, instance_);
    }
}

LRESULT CALLBACK Win32Backend::ApplicationProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: {
        // From the taskbar: it is the form the user last worked in that closes.
        const HWND form = GetLastActivePopup(window);
        if (form != window) {
            PostMessageW(form, WM_CLOSE, 0, 0);
        }
        return 0;
    }
    case WM_SETFOCUS: {
        // Activated from the taskbar: the focus belongs in the last active form.
        const HWND form = GetLastActivePopup(window);
        if (form != window && IsWindowVisible(form) && IsWindowEnabled(form)) {
            SetFocus(form);
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

std::unique_ptr<Backend> CreatePlatformBackend() { return std::make_unique<Win32Backend>(); }
