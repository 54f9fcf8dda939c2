#include "main_form.h"

#include "application.h"
#include "main_form_layout.h"
#include "target_file.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner), Button1(nullptr), Button2(nullptr), Button3(nullptr), Label1(nullptr) {
    LoadLayout(MainFormLayout, Bindings());
    TargetLocation location = ResolveTargetPath();
    ProgramDir = std::move(location.ProgramDir);
    TargetPath = std::move(location.TargetPath);
}

FormBindings TForm1::Bindings() {
    FormBindings bindings;
    bindings.Component("Button1", Button1)
        .Component("Button2", Button2)
        .Component("Button3", Button3)
        .Component("Label1", Label1)
        .Handler("FormActivate", this, &TForm1::FormActivate)
        .Handler("FormShow", this, &TForm1::FormShow)
        .Handler("Button1Click", this, &TForm1::Button1Click)
        .Handler("Button2Click", this, &TForm1::Button2Click)
        .Handler("Button3Click", this, &TForm1::Button3Click);
    return bindings;
}

// The file may have changed while the user was in another window: an
// updater or a restored backup replaced it, or a second copy switched it.
void TForm1::FormActivate(TObject* /*Sender*/) { UpdateStatus(); }

void TForm1::FormShow(TObject* /*Sender*/) { UpdateStatus(); }

namespace {

struct StatusShown {
    std::string Caption;
    bool Restore; // Button1 enabled
    bool Install; // Button2 enabled
};

// Only a switch that the file allows is offered. Where neither is, the
// status names the cause, each text short enough for the label's width.
StatusShown StatusOf(TargetState state) {
    switch (state) {
    case TargetState::Default:
        return {"Currently Installed - Default Orlestan", false, true};
    case TargetState::New:
        return {"Currently Installed - NEW Orlestan", true, false};
    case TargetState::NoFile:
        return {"No " + TargetRelativePath() + " beside this program", false, false};
    case TargetState::Unreadable:
        return {"Terrain file in use or unreadable", false, false};
    case TargetState::Unrecognised:
        break;
    }
    return {"Terrain file not recognised", false, false};
}

} // namespace

void TForm1::UpdateStatus() {
    // Always read from the file, never inferred from the button clicked.
    const StatusShown status = StatusOf(LookAtTarget(TargetPath));
    Button1->SetEnabled(status.Restore);
    Button2->SetEnabled(status.Install);
    Label1->SetCaption(status.Caption);
}

// The dialog stays quiet when a write fails: the status read that follows
// shows the file as it is. A switch's syncs can take a while, and what the
// user clicked or typed meanwhile was aimed at the buttons as they were
// before it: dropped, it cannot undo the switch on the buttons as they are
// now, so one click makes one switch at most.
void TForm1::Button1Click(TObject* /*Sender*/) {
    WriteTable(TargetPath, DefaultData);
    UpdateStatus();
    Application->DropQueuedInput();
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    WriteTable(TargetPath, NewData);
    UpdateStatus();
    Application->DropQueuedInput();
}

void TForm1::Button3Click(TObject* /*Sender*/) { Close(); }
