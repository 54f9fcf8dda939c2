#include "form_peer.h"

#include "accessibility.h"
#include "wide_text.h"

#include <stdexcept>
#include <string_view>

namespace {

// IsDialogMessage turns Enter and Escape into clicks of the controls
// numbered IDOK and IDCANCEL; numbered from here on, no control is either.
constexpr int kFirstControlId = 100;

// One for each call posted from another thread, which it runs.
constexpr UINT kPostedCall = WM_APP;

DWORD FormStyle(const FormDesign& design) {
    // WS_CLIPCHILDREN: the form's background is never painted over its controls.
    return design.DialogFrame ? WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN
                              : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

DWORD FormExStyle(const FormDesign& design) { return design.DialogFrame ? WS_EX_DLGMODALFRAME : 0; }

DWORD LabelStyle(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Center:
        return SS_CENTER;
    case TextAlignment::Right:
        return SS_RIGHT;
    case TextAlignment::Left:
        break;
    }
    return SS_LEFT;
}

// The dialog manager makes the push button that gets the focus the default
// one (BM_SETSTYLE with BS_DEFPUSHBUTTON), which Enter then clicks. A form
// has no default button, so its buttons keep their plain style. The button's
// own procedure is kept in its GWLP_USERDATA.
LRESULT CALLBACK PlainButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto buttonProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_USERDATA));
    if (message == BM_SETSTYLE && (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        wParam = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_PUSHBUTTON;
    }
    return CallWindowProcW(buttonProc, button, message, wParam, lParam);
}

// A callback that lets an exception escape would unwind through Windows'
// own frames, which cannot be unwound; the layer catches them all, and if
// one slipped through, ending here is better than undefined behaviour.
void Notify(const std::function<void()>& callback) noexcept {
    if (callback) {
        callback();
    }
}

class ButtonPeer : public ControlPeer {
public:
    ButtonPeer(Win32FormPeer& form, HWND button) : form_(form), button_(button) {}
    ~ButtonPeer() override {
        form_.Forget(button_);
        DestroyWindow(button_);
    }
    ButtonPeer(const ButtonPeer&) = delete;
    ButtonPeer& operator=(const ButtonPeer&) = delete;

    void SetCaption(const std::string& caption) override {
        SetWindowTextW(button_, WideText(caption).c_str());
    }

    void SetEnabled(bool enabled) override {
        const bool focused = GetFocus() == button_;
        EnableWindow(button_, enabled ? TRUE : FALSE);
        if (!enabled && focused) {
            form_.FocusNextAfter(button_);
        }
    }

private:
    Win32FormPeer& form_;
    HWND button_;
};

class LabelPeer : public ControlPeer {
public:
    explicit LabelPeer(HWND label) : label_(label) {}
    ~LabelPeer() override { DestroyWindow(label_); }
    LabelPeer(const LabelPeer&) = delete;
    LabelPeer& operator=(const LabelPeer&) = delete;

    void SetCaption(const std::string& caption) override {
        const std::wstring wide = WideText(caption);
        if (TextOf(label_) == wide) {
            return;
        }
        SetWindowTextW(label_, wide.c_str());
        LiveRegionChanged(label_);
    }
    void SetEnabled(bool enabled) override { EnableWindow(label_, enabled ? TRUE : FALSE); }

private:
    static std::wstring TextOf(HWND window) {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    HWND label_;
};

} // namespace

HBRUSH Win32FormPeer::Background() {
    return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
}

bool Win32FormPeer::IsFormWindow(HWND window) {
    wchar_t name[32] = {};
    return window != nullptr && GetClassNameW(window, name, 32) > 0 &&
           std::wstring_view(name) == kWindowClass;
}

Win32FormPeer::Win32FormPeer(HINSTANCE instance, HWND owner, const FormDesign& design,
                             FormEvents events)
    : instance_(instance), centerOnScreen_(design.CenterOnScreen), nextControlId_(kFirstControlId),
      events_(std::move(events)) {
    const DWORD style = FormStyle(design);
    const DWORD exStyle = FormExStyle(design);
    RECT frame{0, 0, design.ClientWidth, design.ClientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // Without WS_VISIBLE: nothing is painted before Show.
    window_ = CreateWindowExW(exStyle, kWindowClass, WideText(design.Caption).c_str(), style,
                              CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, owner, nullptr, instance, this);
    if (window_ == nullptr) {
        throw std::runtime_error("Cannot create the window " + design.Caption);
    }
}

Win32FormPeer::~Win32FormPeer() {
    // No message of the window's last moments may reach this half-gone object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    for (const auto& [key, font] : fonts_) {
        DeleteObject(font);
    }
}

std::unique_ptr<ControlPeer> Win32FormPeer::CreateButton(const ControlDesign& design,
                                                         std::function<void()> clicked) {
    // Never BS_DEFPUSHBUTTON: the form has no default button.
    const HWND button = CreateControl(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, design);
    SetWindowLongPtrW(button, GWLP_USERDATA, GetWindowLongPtrW(button, GWLP_WNDPROC));
    SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PlainButtonProc));
    clickHandlers_[button] = std::move(clicked);
    return std::make_unique<ButtonPeer>(*this, button);
}

std::unique_ptr<ControlPeer> Win32FormPeer::CreateLabel(const ControlDesign& design) {
    const HWND label = CreateControl(L"STATIC", LabelStyle(design.Alignment), design);
    // Made a live region from the message loop, once the form is on the
    // screen: the live setting loads oleacc and the COM libraries it needs,
    // which the form's way to the screen need not wait for. A label gone by
    // then has its call dropped with the form's.
    Post([label] { MakeLiveRegion(label); });
    return std::make_unique<LabelPeer>(label);
}

void Win32FormPeer::SetCaption(const std::string& caption) {
    SetWindowTextW(window_, WideText(caption).c_str());
}

void Win32FormPeer::Show() {
    if (centerOnScreen_ && !placed_) {
        CenterOnWorkArea();
    }
    placed_ = true;
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    // The application window carries the taskbar button, so it is shown,
    // with no size and not activated, once the first form is up: the form
    // is on the screen without waiting for a window no one sees.
    const HWND owner = GetWindow(window_, GW_OWNER);
    if (owner != nullptr && !IsWindowVisible(owner)) {
        ShowWindow(owner, SW_SHOWNA);
    }
}

void Win32FormPeer::Hide() { ShowWindow(window_, SW_HIDE); }

void Win32FormPeer::SelectFirst() {
    // Forgotten, the control that had the focus is not given it back: the
    // form's activation gives the first enabled one. SetFocus would activate
    // a form that is not active.
    lastFocus_ = nullptr;
    if (GetActiveWindow() == window_) {
        RestoreFocus(false);
    }
}

void Win32FormPeer::Post(std::function<void()> call) {
    const std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(call));
    PostMessageW(window_, kPostedCall, 0, 0);
}

void Win32FormPeer::RunPosted() {
    std::function<void()> call;
    {
        const std::lock_guard lock(postedMutex_);
        if (posted_.empty()) {
            return;
        }
        call = std::move(posted_.front());
        posted_.pop_front();
        // A message that could not be posted (a full queue) is made up for.
        if (!posted_.empty()) {
            PostMessageW(window_, kPostedCall, 0, 0);
        }
    }
    // Last: the call may delete the form, and this with it.
    Notify(call);
}

LRESULT CALLBACK Win32FormPeer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<Win32FormPeer*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32FormPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->HandleMessage(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32FormPeer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // Enter and Escape arrive here as IDOK and IDCANCEL from no control,
        // and find no handler: they neither click nor close anything.
        if (HIWORD(wParam) == BN_CLICKED) {
            const auto handler = clickHandlers_.find(reinterpret_cast<HWND>(lParam));
            if (handler != clickHandlers_.end()) {
                // A copy: the handler may delete the form, and with it the original.
                const std::function<void()> clicked = handler->second;
                Notify(clicked);
            }
        }
        return 0;
    case DM_GETDEFID:
        return 0; // no default button
    case WM_CLOSE: {
        // The layer decides whether the form goes; the window stays until then.
        const std::function<void()> closeRequested = events_.CloseRequested;
        Notify(closeRequested);
        return 0;
    }
    case WM_ACTIVATE: {
        // As a dialog does: the focused control is kept while the form is
        // inactive, and gets the focus back when the form is activated.
        if (LOWORD(wParam) == WA_INACTIVE) {
            RememberFocus();
            return 0;
        }
        if (HIWORD(wParam) == 0) {
            RestoreFocus(true);
        }
        const std::function<void()> activated = events_.Activated;
        Notify(activated);
        return 0;
    }
    case WM_SETFOCUS:
        RestoreFocus(false);
        return 0;
    case kPostedCall:
        RunPosted();
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

HWND Win32FormPeer::CreateControl(const wchar_t* className, DWORD style,
                                  const ControlDesign& design) {
    style |= WS_CHILD | WS_VISIBLE;
    if (!design.Enabled) {
        style |= WS_DISABLED;
    }
    // Each new child goes below its elder siblings, so the z-order, and with
    // it the order of Tab, is the order of creation.
    const HWND control = CreateWindowExW(
        0, className, WideText(design.Caption).c_str(), style, design.Left, design.Top,
        design.Width, design.Height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId_++)), instance_, nullptr);
    if (control == nullptr) {
        throw std::runtime_error("Cannot create the control " + design.Caption);
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(design.Font)), FALSE);
    return control;
}

HFONT Win32FormPeer::FontFor(const FontDesign& font) {
    const auto key = std::make_pair(font.Name, font.Height);
    const auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        return found->second;
    }
    // FF_SWISS: where the face is missing, Windows picks a sans serif.
    HFONT created =
        CreateFontW(font.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_SWISS, WideText(font.Name).c_str());
    if (created == nullptr) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    fonts_[key] = created;
    return created;
}

void Win32FormPeer::CenterOnWorkArea() {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT frame{};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormPeer::RememberFocus() {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) {
        lastFocus_ = focus;
    }
}

void Win32FormPeer::RestoreFocus(bool toForm) {
    HWND target = lastFocus_;
    if (target == nullptr || !IsChild(window_, target) || !IsWindowEnabled(target) ||
        !IsWindowVisible(target)) {
        target = GetNextDlgTabItem(window_, nullptr, FALSE);
    }
    if (target != nullptr) {
        SetFocus(target);
    } else if (toForm) {
        SetFocus(window_);
    }
}

void Win32FormPeer::FocusNextAfter(HWND disabled) {
    const HWND next = GetNextDlgTabItem(window_, disabled, FALSE);
    if (next != nullptr && next != disabled) {
        lastFocus_ = next;
        SetFocus(next);
    } else {
        lastFocus_ = nullptr;
        SetFocus(window_);
    }
}

void Win32FormPeer::Forget(HWND button) { clickHandlers_.erase(button); }
