/*
 * Drives GLib's main context by hand from a check that FLTK runs in its loop. One turn polls and
 * dispatches what the turn before prepared, then prepares again, leaving fds_, priority_ and
 * prepared_ for the next. The descriptor and timer callbacks are empty because waking the loop is
 * all they are for.
 */
#include "glib_pump.h"

#include <FL/Fl.H>

#include <poll.h>

#include <algorithm>

namespace {

void Woken(FL_SOCKET /*fd*/, void* /*data*/) {}
void WokenByTime(void* /*data*/) {}

} // namespace

bool GlibPump::Start() {
    GMainContext* context = libraries_.g_main_context_default();
    if (libraries_.g_main_context_acquire(context) == FALSE) {
        return false;
    }
    context_ = context;
    Fl::add_check(&GlibPump::Turn, this);
    return true;
}

GlibPump::~GlibPump() {
    if (context_ == nullptr) {
        return;
    }
    Fl::remove_check(&GlibPump::Turn, this);
    for (const int fd : watched_) {
        Fl::remove_fd(fd);
    }
    Fl::remove_timeout(WokenByTime);
    libraries_.g_main_context_release(context_);
}

// Every turn of FLTK's loop, before it waits: what GLib's descriptors have
// ready is dispatched, and FLTK is given GLib's descriptors and time to wait on.
void GlibPump::Turn(void* self) {
    auto& pump = *static_cast<GlibPump*>(self);
    pump.Dispatch();
    pump.Prepare();
}

void GlibPump::Dispatch() {
    if (!prepared_) {
        return;
    }
    // Cleared before dispatching, so that a turn entered from a GLib callback goes straight to
    // Prepare instead of checking the same results again.
    prepared_ = false;
    // GLib's GPollFD is struct pollfd on Linux, field for field.
    poll(reinterpret_cast<pollfd*>(fds_.data()), fds_.size(), 0);
    if (libraries_.g_main_context_check(context_, priority_, fds_.data(),
                                        static_cast<gint>(fds_.size())) == TRUE) {
        libraries_.g_main_context_dispatch(context_);
    }
}

void GlibPump::Prepare() {
    libraries_.g_main_context_prepare(context_, &priority_);
    gint timeout = -1;
    gint count = 0;
    // The query returns the slots it needs even when they exceed the room given: offered 8 with 11
    // descriptors, it returns 11, and the second pass has room for them.
    do {
        fds_.resize(static_cast<std::size_t>(std::max(count, 8)));
        count = libraries_.g_main_context_query(context_, priority_, &timeout, fds_.data(),
                                                static_cast<gint>(fds_.size()));
    } while (static_cast<std::size_t>(count) > fds_.size());
    fds_.resize(static_cast<std::size_t>(count));
    for (const int fd : watched_) {
        Fl::remove_fd(fd);
    }
    watched_.clear();
    for (const GPollFD& fd : fds_) {
        int when = 0;
        when |= (fd.events & G_IO_IN) != 0 ? FL_READ : 0;
        when |= (fd.events & G_IO_OUT) != 0 ? FL_WRITE : 0;
        when |= (fd.events & G_IO_PRI) != 0 ? FL_EXCEPT : 0;
        if (when != 0) {
            Fl::add_fd(fd.fd, when, Woken);
            watched_.push_back(fd.fd);
        }
    }
    Fl::remove_timeout(WokenByTime);
    // GLib counts in milliseconds and FLTK in seconds, so 250 becomes 0.25; -1 means no limit, and
    // no timer is set.
    if (timeout >= 0) {
        Fl::add_timeout(timeout / 1000.0, WokenByTime);
    }
    prepared_ = true;
}
