// Takes a few looks in a row, each answering at once, as the dialog does
// when it is shown and activated and then clicked: the test is that each
// answers, in every one of many copies of this program started side by
// side. Under Wine, a thread started while another of the program's ends
// could fail to run at all, in one copy in a few dozen.
#include "timed_look.h"

#include <cstdio>

int main() {
    constexpr int kLooks = 4;
    // Long enough for any machine, however busy, to start a thread.
    TimedLook looks(std::chrono::seconds(20));
    for (int look = 0; look < kLooks; ++look) {
        if (looks.Take([] { return TargetLook{TargetState::New}; }).State != TargetState::New) {
            std::printf("look %d did not answer\n", look + 1);
            return 1;
        }
    }
    std::printf("%d looks answered\n", kLooks);
    return 0;
}
