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

TargetLocation TForm1::Target() const { return {ProgramDir, TargetRelativePath(), TargetPath}; }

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
// updater or a restored backup replaced it, a second copy switched it, or
// the host that held it has ended. Where that changes which switch is
// offered, the keys start over as when the dialog opened, on the first
// switch offered, so that they are not left on Close beside a switch that
// is offered now.
void TForm1::FormActivate(TObject* /*Sender*/) {
    const bool restore = Button1->Enabled();
    const bool install = Button2->Enabled();
    UpdateStatus();
    if (Button1->Enabled() != restore || Button2->Enabled() != install) {
        SelectFirst();
    }
}

void TForm1::FormShow(TObject* /*Sender*/) { UpdateStatus(); }

void TForm1::UpdateStatus() {
    // A look while a switch runs would read the file half switched; the
    // switch's end reads it.
    if (Switch.Running()) {
        return;
    }
    // Always read from the file, never inferred from the button clicked.
    ShowStatus(StatusOf(LookNow()));
}

// The look runs on a thread of its own, so that a drive that stops answering
// keeps the dialog waiting about a second at most; it then shows that the
// drive does not answer.
TargetLook TForm1::LookNow() { return Looks.LookAt(Target()); }

void TForm1::ShowStatus(const TargetStatus& status) {
    Button1->SetEnabled(status.Restore);
    Button2->SetEnabled(status.Install);
    Label1->SetCaption(status.Caption);
}

void TForm1::Button1Click(TObject* /*Sender*/) { SwitchTo(DefaultData); }

void TForm1::Button2Click(TObject* /*Sender*/) { SwitchTo(NewData); }

// The switch runs on a thread of its own, so that a drive that stops
// answering part way holds up that thread and not the dialog, which goes on
// drawing and can be closed; the program then ends once the switch has.
// The switch gets the location as a copy of its own, and the table, a
// constant.
void TForm1::SwitchTo(const PatchTable& table) {
    if (Switch.Running()) {
        return;
    }
    Button1->SetEnabled(false);
    Button2->SetEnabled(false);
    Switch.Start([target = Target(), &table] { return SwitchTarget(target, table); },
                 {[this] { Post([this] { SwitchStalled(); }); },
                  [this] { Post([this] { SwitchEnded(); }); }});
}

void TForm1::SwitchStalled() {
    if (Switch.Running()) {
        ShowStatus(StatusOfStalledSwitch());
    }
}

// No box is shown when a write fails: the status read that follows shows the
// file as it is, and names the cause where the switch wrote nothing. What
// the user clicked or typed while the switch ran, and the window system
// still holds, was aimed at the buttons as they were, both disabled:
// dropped, it cannot undo the switch on the buttons as they are now, so one
// click makes one switch at most.
void TForm1::SwitchEnded() {
    SwitchOutcome outcome;
    try {
        outcome = Switch.Finish();
    } catch (...) {
        UpdateStatus();
        throw;
    }
    ShowStatus(StatusAfterSwitch(LookNow(), outcome));
    Application->DropQueuedInput();
}

void TForm1::Button3Click(TObject* /*Sender*/) { Close(); }
