// The main dialog: shows which data set the terrain file holds and offers
// the switch to the other one, or why it offers none.
#pragma once

#include "background_switch.h"
#include "form.h"
#include "patch_tables.h"
#include "target_file.h"
#include "target_status.h"
#include "timed_look.h"

#include <string>

class TForm1 : public TForm {
public:
    // Published: bound by name to the designed layout.
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TLabel* Label1;
    void FormActivate(TObject* Sender);
    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);

    explicit TForm1(TComponent* Owner);
    std::string ClassName() const override { return "TForm1"; }
    // From a click on a switch button until the switch's end is shown.
    bool Switching() const { return Switch.Running(); }

private:
    FormBindings Bindings();
    // Reads what the terrain file holds and shows it, offering only a switch
    // that the file allows.
    void UpdateStatus();
    // The terrain file as the looks and the switches take it.
    TargetLocation Target() const;
    TargetLook LookNow();
    void ShowStatus(const TargetStatus& status);
    // Starts writing the table, offering neither switch until it ends.
    void SwitchTo(const PatchTable& table);
    void SwitchStalled();
    // Shows the state read back after the switch.
    void SwitchEnded();

    std::string ProgramDir;
    std::string TargetPath;
    TimedLook Looks;
    // Last, so that it goes first: the form waits for a running switch
    // while its window can still be posted to.
    BackgroundSwitch Switch;
};

extern TForm1* Form1;
