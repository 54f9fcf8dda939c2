// The syncs of this test program held up, as on a drive that has stopped
// answering, so that a test can work the dialog while its switch waits in
// a sync: the 136 rows written, the probe row not yet. Each system's
// held_syncs.cpp puts the wait in front of its sync (on Linux fdatasync,
// which the test program defines again; on Windows FlushFileBuffers,
// wrapped when it is linked). A sync waits 15 s at most, so that a program
// that would wait for it on its interface thread fails its test rather than
// hanging it.
#pragma once

class HeldSyncs {
public:
    // Holds every sync from now on.
    HeldSyncs();
    // Lets them go.
    ~HeldSyncs();
    HeldSyncs(const HeldSyncs&) = delete;
    HeldSyncs& operator=(const HeldSyncs&) = delete;

    // How many syncs wait now.
    int Waiting() const;
    void LetGo();
};

// For each system's held_syncs.cpp: waits while the syncs are held.
void WaitWhileSyncsHeld();
