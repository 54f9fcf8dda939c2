// The backend suites' driver over the Win32 backend, under Wine on a virtual
// display: a form is its window, seen through the Windows API as any program
// could see it (styles, rectangles, fonts, the focus), and the user works it
// with input sent as the mouse and the keyboard send it (SendInput).
#include "backend_driver.h"
#include "win32_windows.h"

#include <oleacc.h>

#include <deque>
#include <memory>

namespace {

HWND WindowOf(WindowHandle window) { return static_cast<HWND>(const_cast<void*>(window)); }

// Timers call back with no context; there is one driver a test program.
class Win32Driver;
Win32Driver* current = nullptr;

class Win32Driver : public BackendDriver {
public:
    Win32Driver() { current = this; }
    ~Win32Driver() override { current = nullptr; }
    Win32Driver(const Win32Driver&) = delete;
    Win32Driver& operator=(const Win32Driver&) = delete;

    std::unique_ptr<Backend> MakeBackend() override {
        std::unique_ptr<Backend> backend = CreatePlatformBackend();
        backend_ = backend.get();
        return backend;
    }
    std::string Lacks(Ability /*ability*/) const override { return ""; }

    // Runs the loop until everything posted so far has been handled: a
    // timer's message comes only once no other message is waiting.
    void Settle() override {
        settleTicks_ = 0;
        SetTimer(nullptr, 0, 0, EndSettling);
        backend_->RunMessageLoop();
    }

    void WhenInLoop(std::function<void()> step) override {
        steps_.push_back(std::move(step));
        SetTimer(nullptr, 0, 0, RunStep);
    }

    bool RunBounded(const std::function<void()>& run, double seconds) override {
        boundReached_ = false;
        const UINT_PTR bound =
            SetTimer(nullptr, 0, static_cast<UINT>(seconds * 1000), EndBoundedLoop);
        run();
        KillTimer(nullptr, bound);
        return !boundReached_;
    }

    // A form: owned by the application window, unlike the application
    // window itself, and no dialog box.
    WindowHandle FindShown(const std::string& caption) override {
        const std::wstring wanted = Utf16(caption);
        for (HWND window : ThreadWindows()) {
            if (IsWindowVisible(window) && TextOf(window) == wanted &&
                GetWindow(window, GW_OWNER) != nullptr && ClassOf(window) != L"#32770") {
                return window;
            }
        }
        return nullptr;
    }

    FrameSeen Frame(WindowHandle handle) override {
        const HWND window = WindowOf(handle);
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        RECT client{};
        GetClientRect(window, &client);
        FrameSeen frame;
        frame.ClientWidth = client.right - client.left;
        frame.ClientHeight = client.bottom - client.top;
        frame.Resizable = (style & WS_THICKFRAME) != 0;
        frame.CloseBox = (style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) != 0;
        frame.MinimiseBox = (style & WS_MINIMIZEBOX) != 0;
        frame.MaximiseBox = (style & WS_MAXIMIZEBOX) != 0;
        frame.DialogWindow = (exStyle & WS_EX_DLGMODALFRAME) != 0;
        return frame;
    }

    ScreenArea Placement(WindowHandle window) override {
        RECT frame{};
        GetWindowRect(WindowOf(window), &frame);
        return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    }

    ScreenArea WorkArea() override {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return {work.left, work.top, work.right - work.left, work.bottom - work.top};
    }

    std::vector<ControlSeen> Controls(WindowHandle window) override {
        std::vector<ControlSeen> controls;
        for (HWND child : ChildrenInZOrder(WindowOf(window))) {
            ControlSeen seen;
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            const bool tabStop = (style & WS_TABSTOP) != 0;
            if (ClassOf(child) == L"button") {
                const LONG type = style & BS_TYPEMASK;
                seen.Kind = type == BS_DEFPUSHBUTTON           ? ControlKind::DefaultButton
                            : type == BS_PUSHBUTTON && tabStop ? ControlKind::Button
                                                               : ControlKind::Other;
            } else if (ClassOf(child) == L"static" && !tabStop) {
                const LONG type = style & SS_TYPEMASK;
                seen.Kind = ControlKind::Label;
                if (type == SS_CENTER) {
                    seen.Alignment = TextAlignment::Center;
                } else if (type == SS_RIGHT) {
                    seen.Alignment = TextAlignment::Right;
                } else if (type != SS_LEFT) {
                    seen.Kind = ControlKind::Other;
                }
            }
            seen.Caption = Utf8(TextOf(child));
            const RECT place = RectInClient(child);
            seen.Left = place.left;
            seen.Top = place.top;
            seen.Width = place.right - place.left;
            seen.Height = place.bottom - place.top;
            seen.Enabled = IsWindowEnabled(child) != FALSE;
            // A control that keeps the system font has none of its own.
            LOGFONTW font{};
            const auto handle = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
            if (handle != nullptr && GetObjectW(handle, sizeof(font), &font) > 0) {
                seen.Font = {Utf8(font.lfFaceName), static_cast<int>(font.lfHeight)};
            } else {
                seen.Font = {"", 0};
            }
            controls.push_back(seen);
        }
        return controls;
    }

    // Windows keeps the face a font asks for, and finds a sans serif for it
    // itself where it is missing.
    std::string FallbackFace() const override { return ""; }

    // In the font the control draws with, across its client area, which is
    // where a static control draws its text.
    CaptionExtent Extent(WindowHandle window, int control) override {
        const HWND child = ChildrenInZOrder(WindowOf(window)).at(static_cast<std::size_t>(control));
        const std::wstring text = TextOf(child);
        const HDC context = GetDC(child);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        const HGDIOBJ before =
            SelectObject(context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        SIZE size{};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(context, before);
        ReleaseDC(child, context);
        RECT client{};
        GetClientRect(child, &client);
        return {static_cast<int>(size.cx), static_cast<int>(client.right - client.left)};
    }

    int Focus(WindowHandle handle) override {
        const HWND window = WindowOf(handle);
        const HWND focus = GetFocus();
        if (focus == window) {
            return kFormItself;
        }
        const std::vector<HWND> children = ChildrenInZOrder(window);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] == focus) {
                return static_cast<int>(i);
            }
        }
        return kElsewhere;
    }

    // The taskbar shows the application window, which owns every form.
    // Through MSAA, as a screen reader reads the standard controls: each
    // child window's client object. Wine's oleacc gives every control a
    // name and the states, but no role of its kind (it answers the client
    // object's role, ROLE_SYSTEM_CLIENT, for a button and a label alike), so
    // roles are not asked here.
    std::vector<AccessibleSeen> Accessible(WindowHandle window) override {
        const HRESULT com = CoInitialize(nullptr);
        std::vector<AccessibleSeen> controls;
        for (HWND child : ChildrenInZOrder(WindowOf(window))) {
            AccessibleSeen seen;
            IAccessible* accessible = nullptr;
            if (AccessibleObjectFromWindow(child, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                           reinterpret_cast<void**>(&accessible)) != S_OK) {
                controls.push_back(seen); // nameless: a case finds it wrong
                continue;
            }
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR name = nullptr;
            if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
                seen.Name = Utf8(std::wstring(name, SysStringLen(name)));
                SysFreeString(name);
            }
            VARIANT state{};
            if (accessible->get_accState(self, &state) == S_OK && state.vt == VT_I4) {
                seen.Unavailable = (state.lVal & STATE_SYSTEM_UNAVAILABLE) != 0;
                seen.Focused = (state.lVal & STATE_SYSTEM_FOCUSED) != 0;
            }
            accessible->Release();
            controls.push_back(seen);
        }
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
        return controls;
    }

    ProgramSeen Program(WindowHandle window) override {
        const HWND application = GetWindow(WindowOf(window), GW_OWNER);
        if (application == nullptr) {
            return {};
        }
        return {Utf8(TextOf(application)),
                PictureOfIcon(reinterpret_cast<HICON>(GetClassLongPtrW(application, GCLP_HICON)))};
    }

    void Click(WindowHandle window, int control) override {
        const HWND child = ChildrenInZOrder(WindowOf(window)).at(static_cast<std::size_t>(control));
        RECT place{};
        GetWindowRect(child, &place);
        SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        INPUT clicks[2] = {};
        clicks[0].type = clicks[1].type = INPUT_MOUSE;
        clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, clicks, sizeof(INPUT));
    }

    void Press(WindowHandle /*window*/, Key key, bool shift) override {
        // The keypad's Enter is Enter as an extended key.
        const WORD keys[] = {VK_TAB, VK_SPACE, VK_RETURN, VK_ESCAPE, VK_RETURN};
        const bool extended = key == Key::KeypadEnter;
        std::vector<INPUT> inputs;
        const auto add = [&inputs](WORD code, bool up, bool extendedKey = false) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = code;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
            input.ki.dwFlags =
                (up ? KEYEVENTF_KEYUP : 0) | (extendedKey ? KEYEVENTF_EXTENDEDKEY : 0);
            inputs.push_back(input);
        };
        if (shift) {
            add(VK_SHIFT, false);
        }
        add(keys[static_cast<int>(key)], false, extended);
        add(keys[static_cast<int>(key)], true, extended);
        if (shift) {
            add(VK_SHIFT, true);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    void RequestClose(WindowHandle window) override {
        PostMessageW(WindowOf(window), WM_CLOSE, 0, 0);
    }

    void Activate(WindowHandle window) override { SetActiveWindow(WindowOf(window)); }

    ErrorBoxSeen SeeErrorBox(const std::function<void()>& raise) override {
        seen_ = {};
        watchTicks_ = 100;
        const UINT_PTR watch = SetTimer(nullptr, 0, 50, WatchForErrorBox);
        raise();
        Settle();
        KillTimer(nullptr, watch);
        return seen_;
    }

private:
    // A dialog box of this thread on the screen, as MessageBoxW makes one.
    static HWND ShownBox() {
        for (HWND window : ThreadWindows()) {
            if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
                return window;
            }
        }
        return nullptr;
    }

    static VOID CALLBACK EndSettling(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                                     DWORD /*time*/) {
        // Inside an error box's own loop, ending the loop would take the box
        // down unseen: the watch dismisses it first, for five seconds at most.
        if (ShownBox() != nullptr && ++current->settleTicks_ < 500) {
            return;
        }
        KillTimer(nullptr, timer);
        current->backend_->Quit();
    }

    static VOID CALLBACK RunStep(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                                 DWORD /*time*/) {
        KillTimer(nullptr, timer);
        if (current->steps_.empty()) {
            return;
        }
        const std::function<void()> step = std::move(current->steps_.front());
        current->steps_.pop_front();
        step();
    }

    static VOID CALLBACK EndBoundedLoop(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                                        DWORD /*time*/) {
        KillTimer(nullptr, timer);
        current->boundReached_ = true;
        current->backend_->Quit();
    }

    // Runs inside the box's own message loop: looks at the box, then presses
    // its first button. Should no box come up, it ends the loop after a
    // while: the box's loop ends on WM_QUIT.
    static VOID CALLBACK WatchForErrorBox(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                                          DWORD /*time*/) {
        const HWND box = ShownBox();
        if (box == nullptr) {
            if (--current->watchTicks_ < 0) {
                KillTimer(nullptr, timer);
                PostQuitMessage(0);
            }
            return;
        }
        KillTimer(nullptr, timer);
        ErrorBoxSeen& seen = current->seen_;
        seen.Shown = true;
        seen.Caption = Utf8(TextOf(box));
        const HWND owner = GetWindow(box, GW_OWNER);
        seen.Owner = owner;
        seen.OwnerBlocked = owner != nullptr && !IsWindowEnabled(owner);
        const HICON stop = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
        HWND first = nullptr;
        for (HWND child : ChildrenInZOrder(box)) {
            if (!IsWindowVisible(child)) {
                continue;
            }
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            if (ClassOf(child) == L"button") {
                seen.Buttons.push_back(Utf8(TextOf(child)));
                first = first != nullptr ? first : child;
            } else if (ClassOf(child) == L"static" && (style & SS_TYPEMASK) == SS_ICON) {
                seen.StopIcon =
                    reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == stop;
            } else if (ClassOf(child) == L"static" && !TextOf(child).empty()) {
                seen.Text = Utf8(TextOf(child));
            }
        }
        if (first != nullptr) {
            PostMessageW(first, BM_CLICK, 0, 0);
        } else {
            PostMessageW(box, WM_CLOSE, 0, 0);
        }
    }

    Backend* backend_ = nullptr;
    std::deque<std::function<void()>> steps_;
    int settleTicks_ = 0;
    bool boundReached_ = false;
    ErrorBoxSeen seen_;
    int watchTicks_ = 0;
};

} // namespace

std::unique_ptr<BackendDriver> CreateBackendDriver() { return std::make_unique<Win32Driver>(); }
