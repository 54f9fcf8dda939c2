// A form of the Win32 backend: a top-level window of the backend's own class,
// owned by the application window, holding BUTTON and STATIC controls. It is
// created hidden and first painted when Show puts it on the screen. Calls
// posted to it from other threads reach the loop as messages to its window.
#pragma once

#include "backend.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class Win32FormPeer : public FormPeer {
public:
    // The window class of every form, which the backend registers with its
    // own: its name, procedure and background.
    static constexpr const wchar_t* kWindowClass = L"VantrelForm";
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static HBRUSH Background();
    // True for a form's own window: the message loop sends its keyboard
    // messages through the dialog manager.
    static bool IsFormWindow(HWND window);

    // owner: the application window, so that the form has no taskbar button.
    Win32FormPeer(HINSTANCE instance, HWND owner, const FormDesign& design, FormEvents events);
    ~Win32FormPeer() override;
    Win32FormPeer(const Win32FormPeer&) = delete;
    Win32FormPeer& operator=(const Win32FormPeer&) = delete;

    std::unique_ptr<ControlPeer> CreateButton(const ControlDesign& design,
                                              std::function<void()> clicked) override;
    std::unique_ptr<ControlPeer> CreateLabel(const ControlDesign& design) override;
    void SetCaption(const std::string& caption) override;
    void Show() override;
    void Hide() override;
    void SelectFirst() override;
    void Post(std::function<void()> call) override;

    // The button peers' part. Windows takes the focus from a window it
    // disables and gives it to nobody, after which keys would reach no
    // control at all; here it goes on to the next enabled button, as Tab
    // would take it.
    void FocusNextAfter(HWND disabled);
    void Forget(HWND button);

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void RunPosted();
    HWND CreateControl(const wchar_t* className, DWORD style, const ControlDesign& design);
    HFONT FontFor(const FontDesign& font);
    void CenterOnWorkArea();
    void RememberFocus();
    // Gives the focus back to the control that last had it, or to the first
    // enabled one; to the form itself when none can take it and toForm is set.
    void RestoreFocus(bool toForm);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    bool centerOnScreen_;
    bool placed_ = false;
    HWND lastFocus_ = nullptr;
    int nextControlId_;
    FormEvents events_;
    std::map<HWND, std::function<void()>> clickHandlers_;
    std::map<std::pair<std::string, int>, HFONT> fonts_;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
};
