// What assistive technology reads of the forms beyond what Windows' own
// controls tell it through MSAA and UI Automation: a label is a polite live
// region, so that NVDA, Narrator and JAWS speak its new caption without the
// focus moving, and it keeps its role, so that it is still read with its
// dialog. The live setting goes through oleacc's IAccPropServices, which is
// loaded from System32 when the first label is made a live region and is
// never linked; where Windows does not serve it, the label is a plain label.
#pragma once

#include <windows.h>

// Marks a label a polite live region.
void MakeLiveRegion(HWND label);
// Tells assistive technology that the live region's text has changed.
void LiveRegionChanged(HWND label);
