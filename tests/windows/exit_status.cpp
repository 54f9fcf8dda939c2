// exit_status N: exits with status N, so that the build can check that a
// Windows program's failure reaches CTest through Wine.
// exit_status fault: reads from address 0 and so ends by an access violation.
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "fault") {
        // The pointer is volatile, so the compiler cannot see it is null.
        int* volatile nowhere = nullptr;
        return *nowhere;
    }
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
