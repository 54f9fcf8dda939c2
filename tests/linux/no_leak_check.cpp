// Linked into a sanitizer build of a program that a test starts with /proc
// hidden: the leak checker reads /proc as the program ends and, finding
// nothing there, fails the program. The address checks stay on.

// The sanitizer runtime's own hook, so its reserved name.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __lsan_is_turned_off() { return 1; }
