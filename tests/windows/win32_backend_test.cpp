// What only the Win32 backend does, seen from Windows itself: the application
// window that carries the taskbar button, the dialog colour and the character
// set, the themed buttons of Common Controls 6, text reaching Windows as
// UTF-16, a form shown again where the user left it, the other ways Windows
// closes a window, and a label that is a live region. What every backend does
// is the backend suites' (tests/backend/), which run on this one through
// win32_driver.cpp.
#include "backend_driver.h"
#include "designs.h"
#include "non_ansi_name.h"
#include "win32_windows.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// "Łódź 表", kNonAnsiName, as UTF-16 spells it.
const std::wstring kUnicodeWide = L"\u0141\u00F3d\u017A \u8868";
const std::string kTitle = "Backend " + kNonAnsiName;
const std::wstring kWideTitle = L"Backend " + kUnicodeWide;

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

class Win32BackendTest : public ::testing::Test {
protected:
    Win32BackendTest() : driver(CreateBackendDriver()), backend(driver->MakeBackend()) {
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
        auto form = backend->CreateForm(design, std::move(events));
        const std::vector<HWND> windows = WindowsCaptioned(Utf16(design.Caption), application);
        EXPECT_EQ(windows.size(), 1u) << "a form window owned by the application window";
        window = windows.empty() ? nullptr : windows[0];
        return form;
    }

    std::unique_ptr<BackendDriver> driver;
    std::unique_ptr<Backend> backend;
    HWND application = nullptr;
    HWND window = nullptr;
    int closeRequests = 0;
};

} // namespace

TEST_F(Win32BackendTest, TheApplicationWindowHasTheTaskbarButtonAndShowsWithTheFirstForm) {
    ASSERT_NE(application, nullptr) << "one unowned window captioned with the title";
    EXPECT_FALSE(GetWindowLongW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(application, GCLP_HICON)),
              LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"));
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
    EXPECT_FALSE(IsWindowVisible(application));

    auto form = MakeForm(DialogDesign("Owned"));
    form->Show();
    driver->Settle();
    EXPECT_TRUE(IsWindowVisible(application)) << "no taskbar button without it";
    RECT frame{};
    GetWindowRect(application, &frame);
    EXPECT_TRUE(IsRectEmpty(&frame)) << "the application window is seen by no one";
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW)
        << "the form would get a taskbar button of its own";
}

TEST_F(Win32BackendTest, FormsHaveTheDialogColourAndFontsTheDefaultCharacterSet) {
    auto form = MakeForm(DialogDesign("Colour"));
    auto label = form->CreateLabel(ControlDesignAt("Label", Placed("Label1")));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [] {});
    form->Show();
    driver->Settle();
    HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(GetPixel(dc, client.right / 2, client.bottom - 2), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(window, dc);
    for (HWND control : ChildrenInZOrder(window)) {
        LOGFONTW font{};
        const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        ASSERT_GT(GetObjectW(handle, sizeof(font), &font), 0);
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    }
}

TEST_F(Win32BackendTest, AMovedFormIsShownAgainWhereTheUserLeftIt) {
    auto form = MakeForm(DialogDesign("Moved"));
    form->Show();
    driver->Settle();
    SetWindowPos(window, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form->Hide();
    form->Show();
    driver->Settle();
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.top, 20);
}

// Only the Common Controls 6 button knows its ideal size: the one Windows
// draws in the system's theme, which the program's manifest asks for.
TEST_F(Win32BackendTest, ButtonsAreThemedOnesOfCommonControls6) {
    auto form = MakeForm(DialogDesign("Themed"));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [] {});
    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), 1u);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageW(children[0], BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
        << "a button as Windows 95 drew it";
    EXPECT_GT(ideal.cx, 0);
}

TEST_F(Win32BackendTest, TextReachesWindowsAsUtf16AndABrokenByteAsAReplacement) {
    auto form = MakeForm(DialogDesign("Before"));
    auto label = form->CreateLabel(ControlDesignAt("Label", Placed("Label1")));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [] {});
    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), 2u);

    form->SetCaption(kNonAnsiName);
    label->SetCaption("Status " + kNonAnsiName);
    button->SetCaption("Switch " + kNonAnsiName);
    EXPECT_EQ(TextOf(window), kUnicodeWide);
    EXPECT_EQ(TextOf(children[0]), L"Status " + kUnicodeWide);
    EXPECT_EQ(TextOf(children[1]), L"Switch " + kUnicodeWide);

    // Text that is not UTF-8 still shows, its broken byte replaced.
    label->SetCaption("A\xFF"
                      "B");
    EXPECT_EQ(TextOf(children[0]), L"A\uFFFDB");
}

TEST_F(Win32BackendTest, AltF4TheSystemMenuAndTheTaskbarsCloseAskTheLayerToo) {
    auto form = MakeForm(DialogDesign("Closing"));
    auto button = form->CreateButton(ControlDesignAt("Button", Placed("Button1")), [] {});
    form->Show();
    driver->Settle();
    struct Case {
        const char* what;
        HWND target;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"Alt+F4 or the system menu", window, WM_SYSCOMMAND, SC_CLOSE},
        {"the taskbar button's Close", application, WM_CLOSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = closeRequests;
        PostMessageW(c.target, c.message, c.wParam, 0);
        driver->Settle();
        EXPECT_EQ(closeRequests, before + 1);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(IsWindow(application));
    }
}

namespace {

// EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 on.
constexpr DWORD kLiveRegionChanged = 0x8019;

// The windows whose client object a hook of this thread heard as changed
// live regions.
std::vector<HWND> liveRegionsChanged;

void CALLBACK HearLiveRegion(HWINEVENTHOOK /*hook*/, DWORD /*event*/, HWND window, LONG object,
                             LONG child, DWORD /*thread*/, DWORD /*time*/) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF) {
        liveRegionsChanged.push_back(window);
    }
}

} // namespace

// As NVDA and Narrator hear a status line change: the label raises the
// event when a click changes its caption, and not when it stays the same.
TEST_F(Win32BackendTest, ALabelsNewCaptionRaisesTheLiveRegionEvent) {
    auto form = MakeForm(DialogDesign("Live"));
    std::unique_ptr<ControlPeer> label =
        form->CreateLabel(ControlDesignAt("Before", Placed("Label1")));
    auto button = form->CreateButton(ControlDesignAt("Switch", Placed("Button1")),
                                     [&label] { label->SetCaption("After"); });
    form->Show();
    driver->Settle();
    const std::vector<HWND> children = ChildrenInZOrder(window);
    ASSERT_EQ(children.size(), 2u);
    liveRegionsChanged.clear();
    const HWINEVENTHOOK hook =
        SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, HearLiveRegion,
                        GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) {
        GTEST_SKIP() << "this Windows sets no hook for accessibility events";
    }
    for (int click = 0; click < 2; ++click) {
        driver->Click(window, 1);
        driver->Settle();
    }
    UnhookWinEvent(hook);
    EXPECT_EQ(TextOf(children[0]), L"After");
    EXPECT_EQ(liveRegionsChanged, std::vector<HWND>{children[0]});
}
