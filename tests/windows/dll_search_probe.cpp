// A DLL of no use but to be found, or not, by the search for DLLs.
extern "C" __declspec(dllexport) int DllSearchProbe() { return 1; }
