// The Linux program's start: every thread shares one heap, and an option is
// answered on standard output and standard error (command_line.h), before
// any display is opened. An answer that meets a closed pipe is not printed,
// whatever the parent left SIGPIPE at, which would otherwise end the program
// there and then.
#include "system_start.h"

#include "command_line.h"

#include <malloc.h>

#include <csignal>
#include <cstdio>

namespace {

// Whether all of text has reached the stream (not on a full disk, nor
// through a closed pipe).
bool Printed(const std::string& text, std::FILE* stream) {
    if (!text.empty()) {
        std::fputs(text.c_str(), stream);
    }
    return std::fflush(stream) == 0 && std::ferror(stream) == 0;
}

} // namespace

std::optional<int> SystemStart(int argc, char* argv[]) {
    // glibc would give the look's thread (timed_look.h) a heap of its own,
    // whose making loads code and pages that its few small allocations do
    // not need: about 40 KiB of the program's resident memory. Set before
    // any thread starts.
    mallopt(M_ARENA_MAX, 1);
    const std::optional<CommandAnswer> answer = AnswerCommandLine(argc, argv);
    if (!answer) {
        return std::nullopt;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const bool output = Printed(answer->Output, stdout);
    const bool errors = Printed(answer->Errors, stderr);
    return ExitStatusOnceWritten(*answer, output && errors);
}
