// GLib's default main context, run by FLTK's loop, so that the AT-SPI bridge
// is answered on the interface thread while FLTK waits: FLTK waits on GLib's
// own descriptors and timeout, and dispatches what GLib has ready at each
// turn. Nothing here waits, and nothing costs anything while both are idle.
#pragma once

#include "accessibility_libraries.h"

#include <vector>

class GlibPump {
public:
    explicit GlibPump(const AccessibilityLibraries& libraries) : libraries_(libraries) {}
    // FLTK's loop runs the context no more, and lets it go.
    ~GlibPump();
    GlibPump(const GlibPump&) = delete;
    GlibPump& operator=(const GlibPump&) = delete;

    // Takes the default main context for this thread, and runs it from
    // every turn of FLTK's loop; false where GLib will not give it.
    bool Start();

private:
    static void Turn(void* self);
    void Dispatch();
    void Prepare();

    const AccessibilityLibraries& libraries_;
    GMainContext* context_ = nullptr;
    std::vector<GPollFD> fds_;
    std::vector<int> watched_;
    gint priority_ = 0;
    bool prepared_ = false;
};
