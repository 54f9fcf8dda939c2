#include "target_status.h"

namespace {

// How a caption names the data set when it goes on to say why no switch is
// offered: short enough that the longest cause still fits the label.
std::string_view DataSetName(TargetState state) {
    switch (state) {
    case TargetState::New:
        return "NEW installed";
    case TargetState::Mixed:
        return "Part switched";
    default:
        return "Default installed";
    }
}

// What the user can do about it, after the data set's name.
std::string_view WhatToDo(SwitchBlock block) {
    switch (block) {
    case SwitchBlock::InUse:
        return "close the host to switch";
    case SwitchBlock::ReadOnly:
        return "the file is read-only";
    case SwitchBlock::NeedsAdministrator:
        return "run as administrator to switch";
    case SwitchBlock::NeedsOwner:
        return "run as the file's owner to switch";
    case SwitchBlock::UnsupportedDrive:
        return "cannot switch on this drive";
    case SwitchBlock::None: // after a switch that met no cause it could name
        break;
    }
    return "the switch was not made";
}

// A file of the two data sets alone, which a switch would write.
bool HoldsTheDataSets(TargetState state) {
    return state == TargetState::Default || state == TargetState::New ||
           state == TargetState::Mixed;
}

// A data set that no switch is offered from: something keeps it from being
// written.
TargetStatus Blocked(TargetState state, SwitchBlock block) {
    return {std::string(DataSetName(state)) + " - " + std::string(WhatToDo(block)), "cannot-write",
            exit_status::CannotWrite};
}

// The status of the look after a switch, before its exit status is told.
TargetStatus SeenAfterSwitch(const TargetLook& after, const SwitchOutcome& outcome) {
    if (outcome.Result != WriteResult::CouldNotOpen || !HoldsTheDataSets(after.State)) {
        TargetStatus status = StatusOf(after);
        if (outcome.Result == WriteResult::WriteFailed) {
            status.Word = "failed";
            status.ExitStatus = exit_status::SwitchFailed;
        }
        return status;
    }
    // Often the look's own cause, which arrived after the look before the
    // click. Where the switch met none it could name, what the look offers
    // stays offered, and the caption says that this switch was not made.
    const SwitchBlock cause = outcome.Block != SwitchBlock::None ? outcome.Block : after.Block;
    if (cause == SwitchBlock::None) {
        TargetStatus status = StatusOf(after);
        status.Caption = std::string(DataSetName(after.State)) + " - " +
                         std::string(WhatToDo(SwitchBlock::None));
        status.Word = "cannot-write";
        status.ExitStatus = exit_status::CannotWrite;
        return status;
    }
    return Blocked(after.State, cause);
}

} // namespace

TargetStatus StatusOf(const TargetLook& look) {
    if (HoldsTheDataSets(look.State) && look.Block != SwitchBlock::None) {
        return Blocked(look.State, look.Block);
    }
    switch (look.State) {
    case TargetState::Default:
        return {"Currently Installed - Default Orlestan", "default", exit_status::Success, false,
                true};
    case TargetState::New:
        return {"Currently Installed - NEW Orlestan", "new", exit_status::Success, true, false};
    case TargetState::Mixed:
        return {"Switch interrupted - choose a data set", "mixed", exit_status::Success, true,
                true};
    case TargetState::NoFile:
        return {"No " + TargetRelativePath() + " beside this program", "no-file",
                exit_status::NoTerrainFile};
    case TargetState::OneFolderTooDeep:
        return {"Move " VANTREL_PROGRAM_FILE_NAME " up into the folder that holds terrains",
                "no-file", exit_status::NoTerrainFile};
    case TargetState::FolderUnknown:
        return {"Cannot tell this program's folder", "no-file", exit_status::NoTerrainFile};
    case TargetState::LinkedOut:
        return {"Terrain file links out of this program's folder", "no-file",
                exit_status::NoTerrainFile};
    case TargetState::Unreadable:
        return {"Terrain file in use or unreadable", "unreadable", exit_status::Unreadable};
    case TargetState::NotAnswering:
        return {"Terrain file's drive does not answer", "unreadable", exit_status::Unreadable};
    case TargetState::Unrecognised:
        break;
    }
    return {"Terrain file not recognised", "not-recognised", exit_status::NotRecognised};
}

TargetStatus StatusWithoutSwitch(const TargetLook& look, TargetState wanted) {
    TargetStatus status = StatusOf(look);
    if (look.State == wanted) {
        status.ExitStatus = exit_status::Success;
    }
    return status;
}

TargetStatus StatusAfterSwitch(const TargetLook& after, const SwitchOutcome& outcome) {
    TargetStatus status = SeenAfterSwitch(after, outcome);
    if (status.ExitStatus == exit_status::SwitchFailed) {
        return status;
    }
    // What was asked for, even where the look after it finds that nothing
    // could be switched now.
    if (after.State == outcome.Wanted) {
        status.ExitStatus = exit_status::Success;
    } else if (status.ExitStatus == exit_status::Success) {
        // The file holds another data set that a switch is offered from:
        // written, yet another program has written the file since; or
        // nothing written.
        status.ExitStatus = outcome.Result == WriteResult::Written ? exit_status::SwitchFailed
                                                                   : exit_status::CannotWrite;
    }
    return status;
}

TargetStatus StatusOfStalledSwitch() { return {"Switching - the drive does not answer", ""}; }
