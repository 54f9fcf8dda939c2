// The Win32 backend seen from Windows itself: the windows it makes, their
// classes, styles, places, fonts and order, and how they answer the keyboard,
// the close box, activation and the error box, and queued input dropped.
// Runs under Wine on a virtual display; the keys and clicks are posted to the
// form's thread, as the window system would queue them.
#include "backend.h"
#include "non_ansi_name.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// "Łódź 表": text beyond any one ANSI code page, in UTF-8 and in UTF-16.
const std::string kUnicodeUtf8 = kNonAnsiName;
const std::wstring kUnicodeWide = L"\u0141\u00F3d\u017A \u8868";
const std::string kTitle = "Backend " + kUnicodeUtf8;
const std::wstring kWideTitle = L"Backend " + kUnicodeWide;

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The top-level windows of this thread captioned so, and owned by owner.
std::vector<HWND> WindowsCaptioned(const std::wstring& caption, HWND owner) {
    std::vector<HWND> found;
    for (HWND window : ThreadWindows()) {
        if (TextOf(window) == caption && GetWindow(window, GW_OWNER) == owner) {
            found.push_back(window);
        }
    }
    return found;
}

std::vector<HWND> ChildrenInZOrder(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

RECT RectInClient(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

Backend* loopingBackend = nullptr;

VOID CALLBACK QuitLoop(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    loopingBackend->Quit();
}

FormDesign Dialog(const std::string& caption, int width = 304, int height = 128) {
    FormDesign design;
    design.Caption = caption;
    design.ClientWidth = width;
    design.ClientHeight = height;
    design.DialogFrame = true;
    design.CenterOnScreen = true;
    design.Font = {"MS Sans Serif", -11};
    return design;
}

ControlDesign Control(const std::string& caption, int left, int top, int width, int height,
                      bool enabled = true, TextAlignment alignment = TextAlignment::Left) {
    ControlDesign design;
    design.Caption = caption;
    design.Left = left;
    design.Top = top;
    design.Width = width;
    design.Height = height;
    design.Enabled = enabled;
    design.Alignment = alignment;
    design.Font = {"MS Sans Serif", -11};
    return design;
}

class Win32BackendTest : public ::testing::Test {
protected:
    Win32BackendTest() : backend(CreatePlatformBackend()) {
        // A picture of its own: the backend takes MAINICON from the resources.
        static const char* const picture[] = {"1 1 1 1", ". c #FF0000", "."};
        backend->Initialize({kTitle, {picture}});
        const std::vector<HWND> applications = WindowsCaptioned(kWideTitle, nullptr);
        if (applications.size() == 1) {
            application = applications[0];
        }
    }

    std::unique_ptr<FormPeer> MakeForm(const FormDesign& design) {
        FormEvents events;
        events.CloseRequested = [this] { ++closeRequests; };
        events.Activated = [this] { ++activations; };
        auto form = backend->CreateForm(design, std::move(events));
        const std::vector<HWND> windows = WindowsCaptioned(
            std::wstring(design.Caption.begin(), design.Caption.end()), application);
        EXPECT_EQ(windows.size(), 1u) << "a form window owned by the application window";
        window = windows.empty() ? nullptr : windows[0];
        return form;
    }

    // Runs the message loop until everything posted so far has been handled:
    // a timer's message comes only once no other message is waiting.
    void RunPending() {
        loopingBackend = backend.get();
        SetTimer(nullptr, 0, 0, QuitLoop);
        backend->RunMessageLoop();
    }

    // A key pressed and released at the focused control, with Shift held or not.
    void PressKey(WPARAM key, bool shift = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        const HWND focus = GetFocus();
        const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
        PostMessageW(focus, WM_KEYDOWN, key, 1 | static_cast<LPARAM>(scan) << 16);
        PostMessageW(focus, WM_KEYUP, key, 1 | static_cast<LPARAM>(scan) << 16 | 3L << 30);
        RunPending();
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }

    std::unique_ptr<Backend> backend;
    HWND application = nullptr;
    HWND window = nullptr;
    int closeRequests = 0;
    int activations = 0;
};

} // namespace

TEST_F(Win32BackendTest, TheApplicationWindowCarriesTitleAndIconAndShowsWithTheFirstForm) {
    ASSERT_NE(application, nullptr) << "one unowned window captioned with the title";
    EXPECT_FALSE(GetWindowLongW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(application, GCLP_HICON)),
              LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"));
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
    EXPECT_FALSE(IsWindowVisible(application));

    auto form = MakeForm(Dialog("Owned"));
    form->Show();
    RunPending();
    EXPECT_TRUE(IsWindowVisible(application)) << "no taskbar button without it";
    RECT frame{};
    GetWindowRect(application, &frame);
    EXPECT_TRUE(IsRectEmpty(&frame)) << "the application window is seen by no one";
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW)
        << "the form would get a taskbar button of its own";
}

TEST_F(Win32BackendTest, AFormHasTheDesignedFrameAndClientAreaAndStaysHiddenUntilShown) {
    struct Case {
        const char* caption;
        bool dialogFrame;
        int width, height;
    };
    const Case cases[] = {
        {"Dialog", true, 304, 128}, {"Narrow", true, 97, 25}, {"Sizeable", false, 304, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        FormDesign design = Dialog(c.caption, c.width, c.height);
        design.DialogFrame = c.dialogFrame;
        auto form = MakeForm(design);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(IsWindowVisible(window));

        const LONG style = GetWindowLongW(window, GWL_STYLE);
        const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
        EXPECT_TRUE(style & WS_SYSMENU) << "no close box";
        EXPECT_EQ(!(style & WS_THICKFRAME), c.dialogFrame);
        EXPECT_EQ(!(style & WS_MINIMIZEBOX), c.dialogFrame);
        EXPECT_EQ(!(style & WS_MAXIMIZEBOX), c.dialogFrame);
        EXPECT_EQ((exStyle & WS_EX_DLGMODALFRAME) != 0, c.dialogFrame);

        form->Show();
        RunPending();
        EXPECT_TRUE(IsWindowVisible(window));
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right - client.left, c.width);
        EXPECT_EQ(client.bottom - client.top, c.height);
        // The form's background is the dialog colour.
        HDC dc = GetDC(window);
        EXPECT_EQ(GetPixel(dc, c.width / 2, c.height / 2), GetSysColor(COLOR_BTNFACE));
        ReleaseDC(window, dc);

        form->Hide();
        RunPending();
        EXPECT_FALSE(IsWindowVisible(window));
    }
}

TEST_F(Win32BackendTest, ACentredFormIsCentredOnTheWorkAreaOnlyWhenFirstShown) {
    auto form = MakeForm(Dialog("Centred"));
    form->Show();
    RunPending();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_NEAR(frame.left + frame.right, work.left + work.right, 1);
    EXPECT_NEAR(frame.top + frame.bottom, work.top + work.bottom, 1);

    // Where the user moved it, it comes back.
    SetWindowPos(window, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form->Hide();
    form->Show();
    RunPending();
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.top, 20);
}

TEST_F(Win32BackendTest, ControlsSitAtTheirPlacesInTheFontAndInCreationOrder) {
    auto form = MakeForm(Dialog("Controls"));
    struct Expected {
        ControlDesign design;
        bool isButton;
        DWORD labelStyle;
    };
    const Expected expected[] = {
        {Control("Centred", 8, 72, 289, 17, true, TextAlignment::Center), false, SS_CENTER},
        {Control("Left", 1, 2, 30, 13, true, TextAlignment::Left), false, SS_LEFT},
        {Control("Right", 40, 2, 30, 13, true, TextAlignment::Right), false, SS_RIGHT},
        {Control("First", 8, 8, 289, 25), true, 0},
        {Control("Second", 8, 40, 289, 25, false), true, 0},
        {Control("Third", 96, 96, 97, 25), true, 0},
    };
    std::vector<std::unique_ptr<ControlPeer>> peers;
    for (const Expected& e : expected) {
        peers.push_back(e.isButton ? form->CreateButton(e.design, [] {})
                                   : form->CreateLabel(e.design));
    }
    form->Show();
    RunPending();

    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Expected& e = expected[i];
        const HWND child = children[i];
        SCOPED_TRACE(e.design.Caption);
        EXPECT_EQ(TextOf(child), std::wstring(e.design.Caption.begin(), e.design.Caption.end()))
            << "the z-order is not the order of creation";
        EXPECT_EQ(CharUpperW(ClassOf(child).data()),
                  std::wstring(e.isButton ? L"BUTTON" : L"STATIC"));
        const RECT place = RectInClient(child);
        EXPECT_EQ(place.left, e.design.Left);
        EXPECT_EQ(place.top, e.design.Top);
        EXPECT_EQ(place.right - place.left, e.design.Width);
        EXPECT_EQ(place.bottom - place.top, e.design.Height);
        EXPECT_EQ(IsWindowEnabled(child) != FALSE, e.design.Enabled);

        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (e.isButton) {
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "a default button, or no push button";
            EXPECT_TRUE(style & WS_TABSTOP);
        } else {
            EXPECT_EQ(static_cast<DWORD>(style & SS_TYPEMASK), e.labelStyle);
            EXPECT_FALSE(style & WS_TABSTOP);
        }

        LOGFONTW font{};
        const auto handle = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        ASSERT_NE(handle, nullptr) << "the control keeps the system font";
        ASSERT_GT(GetObjectW(handle, sizeof(font), &font), 0);
        EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Sans Serif");
        EXPECT_EQ(font.lfHeight, -11);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    }
}

// Only the Common Controls 6 button knows its ideal size: the one Windows
// draws in the system's theme, which the program's manifest asks for.
TEST_F(Win32BackendTest, ButtonsAreThemedOnesOfCommonControls6) {
    auto form = MakeForm(Dialog("Themed"));
    auto button = form->CreateButton(Control("Button", 8, 8, 289, 25), [] {});
    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), 1u);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageW(children[0], BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
        << "a button as Windows 95 drew it";
    EXPECT_GT(ideal.cx, 0);
}

TEST_F(Win32BackendTest, CaptionsAndEnabledStatesFollowTheirPeers) {
    auto form = MakeForm(Dialog("Before"));
    auto label = form->CreateLabel(Control("Label", 8, 72, 289, 17));
    auto button = form->CreateButton(Control("Button", 8, 8, 289, 25), [] {});
    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), 2u);

    form->SetCaption(kUnicodeUtf8);
    label->SetCaption("Status " + kUnicodeUtf8);
    button->SetCaption("Switch " + kUnicodeUtf8);
    EXPECT_EQ(TextOf(window), kUnicodeWide);
    EXPECT_EQ(TextOf(children[0]), L"Status " + kUnicodeWide);
    EXPECT_EQ(TextOf(children[1]), L"Switch " + kUnicodeWide);

    button->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(children[1]));
    button->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(children[1]));

    // Text that is not UTF-8 still shows, its broken byte replaced.
    label->SetCaption("A\xFF"
                      "B");
    EXPECT_EQ(TextOf(children[0]), L"A\uFFFDB");
}

TEST_F(Win32BackendTest, TabMovesThroughTheEnabledButtonsSpaceClicksEnterAndEscapeDoNothing) {
    auto form = MakeForm(Dialog("Keys"));
    std::vector<int> clicks(3, 0);
    auto label = form->CreateLabel(Control("Label", 8, 72, 289, 17));
    auto first = form->CreateButton(Control("First", 8, 8, 289, 25), [&] { ++clicks[0]; });
    auto second =
        form->CreateButton(Control("Second", 8, 40, 289, 25, false), [&] { ++clicks[1]; });
    auto third = form->CreateButton(Control("Third", 96, 96, 97, 25), [&] { ++clicks[2]; });
    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), 4u);
    const HWND firstButton = children[1];
    const HWND thirdButton = children[3];

    form->Show();
    RunPending();
    EXPECT_EQ(GetFocus(), firstButton) << "the first enabled button starts with the focus";

    struct Step {
        const char* what;
        WPARAM key;
        bool shift;
        HWND focus;
        std::vector<int> clicks;
    };
    const Step steps[] = {
        {"Tab skips the disabled button", VK_TAB, false, thirdButton, {0, 0, 0}},
        {"Tab goes round", VK_TAB, false, firstButton, {0, 0, 0}},
        {"Shift+Tab goes back round", VK_TAB, true, thirdButton, {0, 0, 0}},
        {"Space clicks the focused button", VK_SPACE, false, thirdButton, {0, 0, 1}},
        {"Enter clicks nothing", VK_RETURN, false, thirdButton, {0, 0, 1}},
        {"Escape clicks nothing", VK_ESCAPE, false, thirdButton, {0, 0, 1}},
        {"Shift+Tab", VK_TAB, true, firstButton, {0, 0, 1}},
        {"Space", VK_SPACE, false, firstButton, {1, 0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        PressKey(step.key, step.shift);
        EXPECT_EQ(GetFocus(), step.focus);
        EXPECT_EQ(clicks, step.clicks);
        for (HWND button : {children[1], children[2], children[3]}) {
            EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON)
                << "the focus made a default button, which Enter clicks";
        }
    }
    EXPECT_EQ(closeRequests, 0) << "Enter or Escape closed the form";
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Win32BackendTest, DisablingTheFocusedButtonHandsTheFocusOn) {
    auto form = MakeForm(Dialog("Focus"));
    auto first = form->CreateButton(Control("First", 8, 8, 289, 25), [] {});
    auto second = form->CreateButton(Control("Second", 8, 40, 289, 25), [] {});
    auto third = form->CreateButton(Control("Third", 96, 96, 97, 25), [] {});
    const std::vector<HWND> buttons = ChildrenInZOrder(window);
    ASSERT_EQ(buttons.size(), 3u);
    form->Show();
    RunPending();
    PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), buttons[1]);

    second->SetEnabled(false);
    EXPECT_EQ(GetFocus(), buttons[2]) << "to the next one";
    third->SetEnabled(false);
    EXPECT_EQ(GetFocus(), buttons[0]) << "round to the first";
    first->SetEnabled(false);
    EXPECT_EQ(GetFocus(), window) << "none is left: the form keeps the keys";

    // Disabling a button without the focus leaves the focus where it is.
    first->SetEnabled(true);
    second->SetEnabled(true);
    PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), buttons[0]);
    second->SetEnabled(false);
    EXPECT_EQ(GetFocus(), buttons[0]);
}

TEST_F(Win32BackendTest, ClosingAsksTheLayerAndLeavesTheWindowToIt) {
    auto form = MakeForm(Dialog("Closing"));
    auto button = form->CreateButton(Control("Button", 8, 8, 289, 25), [] {});
    form->Show();
    RunPending();
    struct Case {
        const char* what;
        HWND target;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"the close box", window, WM_CLOSE, 0},
        {"Alt+F4 or the system menu", window, WM_SYSCOMMAND, SC_CLOSE},
        {"the taskbar button's Close", application, WM_CLOSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = closeRequests;
        PostMessageW(c.target, c.message, c.wParam, 0);
        RunPending();
        EXPECT_EQ(closeRequests, before + 1);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(IsWindow(application));
    }
}

TEST_F(Win32BackendTest, AClickedButtonTellsItsOwnCallbackOnly) {
    auto form = MakeForm(Dialog("Clicks"));
    std::vector<int> clicks(2, 0);
    auto first = form->CreateButton(Control("First", 8, 8, 289, 25), [&] { ++clicks[0]; });
    auto second = form->CreateButton(Control("Second", 8, 40, 289, 25), [&] {
        ++clicks[1];
        backend->Quit();
    });
    form->Show();
    RunPending();
    const std::vector<HWND> buttons = ChildrenInZOrder(window);
    ASSERT_EQ(buttons.size(), 2u);

    // A click as the mouse makes it; Quit from the handler ends the loop,
    // or else the bound does.
    PostMessageW(buttons[1], BM_CLICK, 0, 0);
    loopingBackend = backend.get();
    const UINT_PTR bound = SetTimer(nullptr, 0, 10000, QuitLoop);
    backend->RunMessageLoop();
    KillTimer(nullptr, bound);
    EXPECT_EQ(clicks, (std::vector<int>{0, 1}));

    SendMessageW(buttons[0], BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));

    // A peer takes its control with it.
    first.reset();
    EXPECT_FALSE(IsWindow(buttons[0]));
    EXPECT_EQ(ChildrenInZOrder(window), std::vector<HWND>{buttons[1]});
}

TEST_F(Win32BackendTest, AFormIsActivatedEachTimeItBecomesTheActiveWindow) {
    auto form = MakeForm(Dialog("Activated"));
    const HWND formWindow = window;
    auto other = MakeForm(Dialog("Other"));
    const HWND otherWindow = window;
    form->Show();
    other->Show();
    RunPending();
    ASSERT_EQ(GetActiveWindow(), otherWindow);
    for (const HWND active : {formWindow, otherWindow, formWindow}) {
        const int before = activations;
        SetActiveWindow(active);
        RunPending();
        EXPECT_EQ(GetActiveWindow(), active);
        EXPECT_EQ(activations, before + 1);
    }
}

TEST_F(Win32BackendTest, DroppingQueuedInputDropsKeysAndClicksAndNothingElse) {
    auto form = MakeForm(Dialog("Queued"));
    int clicks = 0;
    auto button = form->CreateButton(Control("Button", 8, 8, 289, 25), [&] { ++clicks; });
    form->Show();
    RunPending();
    const HWND buttonWindow = GetFocus();
    ASSERT_EQ(ChildrenInZOrder(window), std::vector<HWND>{buttonWindow});

    // Queued while a handler runs, none handled yet: a click, a Space, the close box.
    const LPARAM inside = MAKELPARAM(10, 10);
    PostMessageW(buttonWindow, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    PostMessageW(buttonWindow, WM_LBUTTONUP, 0, inside);
    const LPARAM space = 1 | static_cast<LPARAM>(MapVirtualKeyW(VK_SPACE, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(buttonWindow, WM_KEYDOWN, VK_SPACE, space);
    PostMessageW(buttonWindow, WM_KEYUP, VK_SPACE, space | 3L << 30);
    PostMessageW(window, WM_CLOSE, 0, 0);
    backend->DropQueuedInput();
    RunPending();
    EXPECT_EQ(clicks, 0) << "a queued click or key reached the button";
    EXPECT_EQ(closeRequests, 1) << "the close box was dropped too";

    const int before = clicks;
    PressKey(VK_SPACE);
    EXPECT_EQ(clicks, before + 1) << "what comes after is dropped too";
}

namespace {

struct ErrorBoxSeen {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    std::vector<std::wstring> buttons;
    bool stopIcon = false;
    bool ownerDisabled = false;
};

ErrorBoxSeen* seenBox = nullptr;
int ticksLeft = 0;

// Runs inside the box's own message loop: looks at the box, then presses OK.
// Should no box come up, it ends the loop after a while: the box's loop ends
// on WM_QUIT.
VOID CALLBACK InspectErrorBox(HWND, UINT, UINT_PTR timer, DWORD) {
    if (--ticksLeft < 0) {
        KillTimer(nullptr, timer);
        PostQuitMessage(0);
        return;
    }
    for (HWND box : ThreadWindows()) {
        if (ClassOf(box) != L"#32770" || !IsWindowVisible(box)) {
            continue;
        }
        KillTimer(nullptr, timer);
        ErrorBoxSeen& seen = *seenBox;
        seen.found = true;
        seen.caption = TextOf(box);
        seen.owner = GetWindow(box, GW_OWNER);
        seen.ownerDisabled = seen.owner != nullptr && !IsWindowEnabled(seen.owner);
        const HICON stop = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
        for (HWND child : ChildrenInZOrder(box)) {
            if (!IsWindowVisible(child)) {
                continue;
            }
            const std::wstring name = CharUpperW(ClassOf(child).data());
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            if (name == L"BUTTON") {
                seen.buttons.push_back(TextOf(child));
            } else if (name == L"STATIC" && (style & SS_TYPEMASK) == SS_ICON) {
                seen.stopIcon =
                    reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == stop;
            } else if (name == L"STATIC" && !TextOf(child).empty()) {
                seen.text = TextOf(child);
            }
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
    }
}

} // namespace

TEST_F(Win32BackendTest, TheErrorBoxShowsTheStopIconAndOneOkAndIsOwnedByTheActiveForm) {
    auto form = MakeForm(Dialog("Failing"));
    auto button = form->CreateButton(Control("Button", 8, 8, 289, 25), [] {});
    form->Show();
    RunPending();
    ASSERT_EQ(GetActiveWindow(), window);

    ErrorBoxSeen seen;
    seenBox = &seen;
    ticksLeft = 100;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, InspectErrorBox);
    backend->ShowErrorBox(kTitle, "Cannot write " + kUnicodeUtf8 + ".");
    KillTimer(nullptr, timer);

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, kWideTitle);
    EXPECT_EQ(seen.text, L"Cannot write " + kUnicodeWide + L".");
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_TRUE(seen.stopIcon);
    EXPECT_EQ(seen.owner, window);
    EXPECT_TRUE(seen.ownerDisabled) << "the box is not modal to its form";
    EXPECT_TRUE(IsWindowEnabled(window)) << "the form stays disabled after the box";
}
