// exit_status N: exits with status N, so that the build can check that a
// Windows program's failure reaches CTest through Wine.
#include <cstdlib>

int main(int argc, char** argv) { return argc > 1 ? std::atoi(argv[1]) : 0; }
