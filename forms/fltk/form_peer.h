// A form as an FLTK window: a fixed-size window whose controls are FLTK
// buttons and boxes, kept in creation order, which is the keyboard's tab
// order. The form and its controls are drawn at the desktop's scale as it
// was when the form was made. The form is activated whenever the display
// gives its window the keyboard focus. Calls posted to it from other
// threads reach the loop through FLTK's wake-up (Fl::awake).
#pragma once

#include "accessibility.h"
#include "backend.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Fl_Button;
class Fl_Double_Window;
class Fl_Widget;
class Fl_Window;

class FltkFormPeer : public FormPeer {
public:
    FltkFormPeer(const FormDesign& design, FormEvents events);
    ~FltkFormPeer() override;
    FltkFormPeer(const FltkFormPeer&) = delete;
    FltkFormPeer& operator=(const FltkFormPeer&) = delete;

    std::unique_ptr<ControlPeer> CreateButton(const ControlDesign& design,
                                              std::function<void()> clicked) override;
    std::unique_ptr<ControlPeer> CreateLabel(const ControlDesign& design) override;
    void SetCaption(const std::string& caption) override;
    void Show() override;
    void Hide() override;
    void SelectFirst() override;
    void Post(std::function<void()> call) override;

    // The button peers' part. FLTK moves the focus off a button it
    // deactivates to whichever control the window remembers or has first, or
    // to nothing while the window lacks the X focus; here it goes on to the
    // next enabled button, as Tab would take it.
    void FocusNextAfter(const Fl_Button* disabled);
    void Forget(const Fl_Button* button);
    // The controls' accessible objects are its children.
    AccessibleWindow& Accessible() { return *accessible_; }

    // How FLTK dispatches every event (Fl::event_dispatch), the backend's
    // part: FLTK's own handling, after which a form whose window has been
    // given the keyboard focus is activated.
    static int DispatchEvent(int event, Fl_Window* window);

private:
    // What other threads have posted, until the form goes.
    struct Posted {
        std::mutex Mutex;
        std::deque<std::function<void()>> Calls;
    };
    static void RunPosted(void* posted);

    static void WindowCallback(Fl_Widget* window, void* self);
    void Place(Fl_Widget& control, const ControlDesign& design);
    void FocusFirst();

    double scale_;
    FormDesign design_; // at scale_
    FormEvents events_;
    std::unique_ptr<Fl_Double_Window> window_;
    std::unique_ptr<AccessibleWindow> accessible_; // goes before the window it reads
    std::vector<Fl_Button*> buttons_;
    bool active_ = false;      // the display has given the window the keyboard
    bool selectFirst_ = false; // asked while not active: once it is
    std::shared_ptr<Posted> posted_ = std::make_shared<Posted>();
};
