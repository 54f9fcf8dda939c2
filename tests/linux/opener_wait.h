// Linux's own part of the watched calls (interposed_calls.cpp): a switch
// paused between two writes until another process waits in its open of the
// file, as the update's write lease makes every other open wait.
#pragma once

// Pauses the watched switch after its writes-th write, writing one byte to
// the descriptor pausedSignal as the pause begins, until another process
// waits to open the file, or 10 seconds have passed.
void PauseAfterWrites(int writes, int pausedSignal);

// Whether such a wait was seen during the pause.
bool SawOpenerWait();
