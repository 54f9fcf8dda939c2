#include "main_form.h"

#include "application.h"
#include "main_form_layout.h"
#include "target_file.h"
#include "target_status.h"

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

void TForm1::UpdateStatus() {
    // Always read from the file, never inferred from the button clicked.
    ShowStatus(StatusOf(LookNow()));
}

// The look runs on a thread of its own, so that a drive that stops answering
// keeps the dialog waiting about a second at most; it then shows that the
// drive does not answer.
TargetLook TForm1::LookNow() { return Looks.LookAt(TargetPath); }

void TForm1::ShowStatus(const TargetStatus& status) {
    Button1->SetEnabled(status.Restore);
    Button2->SetEnabled(status.Install);
    Label1->SetCaption(status.Caption);
}

// No box is shown when a write fails: the status read that follows shows the
// file as it is, and names the cause where the switch wrote nothing. A
// switch's syncs can take a while, and what the user clicked or typed
// meanwhile was aimed at the buttons as they were before it: dropped, it
// cannot undo the switch on the buttons as they are now, so one click makes
// one switch at most.
void TForm1::Button1Click(TObject* /*Sender*/) {
    SwitchTo(DefaultData);
    Application->DropQueuedInput();
}

void TForm1::Button2Click(TObject* /*Sender*/) {
    SwitchTo(NewData);
    Application->DropQueuedInput();
}

void TForm1::SwitchTo(const PatchTable& table) {
    const SwitchOutcome outcome = SwitchTarget(TargetPath, table);
    ShowStatus(StatusAfterSwitch(LookNow(), outcome));
}

void TForm1::Button3Click(TObject* /*Sender*/) { Close(); }
