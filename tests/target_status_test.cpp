// What the program says of each look and each switch's outcome: the word,
// the exit status beside it and the switches offered, as the README's tables
// of the command line and of the status line have them.
#include "target_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Said {
    std::string_view word;
    int exitStatus;
    bool restore;
    bool install;
};

void ExpectSaid(const TargetStatus& status, const Said& said) {
    EXPECT_EQ(status.Word, said.word) << status.Caption;
    EXPECT_EQ(status.ExitStatus, said.exitStatus) << status.Caption;
    EXPECT_EQ(status.Restore, said.restore) << status.Caption;
    EXPECT_EQ(status.Install, said.install) << status.Caption;
}

} // namespace

TEST(TargetStatus, EachLookHasTheWordAndExitStatusOfItsCase) {
    struct Case {
        TargetLook look;
        Said said;
    };
    const Case cases[] = {
        {{TargetState::Default}, {"default", 0, false, true}},
        {{TargetState::New}, {"new", 0, true, false}},
        {{TargetState::Mixed}, {"mixed", 0, true, true}},
        {{TargetState::Default, SwitchBlock::InUse}, {"cannot-write", 6, false, false}},
        {{TargetState::New, SwitchBlock::ReadOnly}, {"cannot-write", 6, false, false}},
        {{TargetState::Mixed, SwitchBlock::UnsupportedDrive}, {"cannot-write", 6, false, false}},
        {{TargetState::NoFile}, {"no-file", 3, false, false}},
        {{TargetState::OneFolderTooDeep}, {"no-file", 3, false, false}},
        {{TargetState::FolderUnknown}, {"no-file", 3, false, false}},
        {{TargetState::LinkedOut}, {"no-file", 3, false, false}},
        {{TargetState::Unreadable}, {"unreadable", 4, false, false}},
        {{TargetState::NotAnswering}, {"unreadable", 4, false, false}},
        {{TargetState::Unrecognised}, {"not-recognised", 5, false, false}},
    };
    for (const Case& c : cases) {
        ExpectSaid(StatusOf(c.look), c.said);
    }
}

// A switch not made is a success where the file holds what was asked for,
// even where no switch could write it now.
TEST(TargetStatus, ASwitchNotMadeSucceedsWhereTheFileHoldsWhatWasAsked) {
    ExpectSaid(StatusWithoutSwitch({TargetState::New, SwitchBlock::InUse}, TargetState::New),
               {"cannot-write", 0, false, false});
    ExpectSaid(StatusWithoutSwitch({TargetState::Default, SwitchBlock::InUse}, TargetState::New),
               {"cannot-write", 6, false, false});
    ExpectSaid(StatusWithoutSwitch({TargetState::Unrecognised}, TargetState::Default),
               {"not-recognised", 5, false, false});
}

TEST(TargetStatus, ASwitchSucceedsWhereTheFileHoldsWhatItWasToWriteAfterIt) {
    struct Case {
        const char* what;
        TargetLook after;
        SwitchOutcome outcome;
        Said said;
        std::string caption; // where it names what the switch met
    };
    const SwitchOutcome written{WriteResult::Written, SwitchBlock::None, TargetState::New};
    const SwitchOutcome failed{WriteResult::WriteFailed, SwitchBlock::None, TargetState::New};
    const SwitchOutcome inUse{WriteResult::CouldNotOpen, SwitchBlock::InUse, TargetState::New};
    const SwitchOutcome notOpened{WriteResult::CouldNotOpen, SwitchBlock::None, TargetState::New};
    const Case cases[] = {
        {"written", {TargetState::New}, written, {"new", 0, true, false}, ""},
        {"written, and a host opened it since",
         {TargetState::New, SwitchBlock::InUse},
         written,
         {"cannot-write", 0, false, false},
         "NEW installed - close the host to switch"},
        {"written, and another program switched it back since",
         {TargetState::Default},
         written,
         {"default", 7, false, true},
         ""},
        {"failed part way", {TargetState::Mixed}, failed, {"failed", 7, true, true}, ""},
        {"failed after the probe byte", {TargetState::New}, failed, {"failed", 7, true, false}, ""},
        {"a host met",
         {TargetState::Default},
         inUse,
         {"cannot-write", 6, false, false},
         "Default installed - close the host to switch"},
        {"nothing met that it could name",
         {TargetState::Default},
         notOpened,
         {"cannot-write", 6, false, true},
         "Default installed - the switch was not made"},
        {"another program switched it meanwhile",
         {TargetState::New},
         inUse,
         {"cannot-write", 0, false, false},
         "NEW installed - close the host to switch"},
        {"the file went", {TargetState::NoFile}, notOpened, {"no-file", 3, false, false}, ""},
        {"another add-on's bytes",
         {TargetState::Unrecognised},
         {WriteResult::ForeignData, SwitchBlock::None, TargetState::New},
         {"not-recognised", 5, false, false},
         ""},
        {"the drive stopped answering",
         {TargetState::NotAnswering},
         written,
         {"unreadable", 4, false, false},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TargetStatus status = StatusAfterSwitch(c.after, c.outcome);
        ExpectSaid(status, c.said);
        if (!c.caption.empty()) {
            EXPECT_EQ(status.Caption, c.caption);
        }
    }
}
