// FLTK's preferences as a store that is always empty and reads and writes no
// file, linked into every program in place of FLTK's own (Fl_Preferences.o),
// so that the program writes no file but the terrain file.
//
// FLTK 1.3 asks its preferences the first time an option is read (Fl::option,
// in Fl.o; a button asks whether to mark its focus). FLTK's store reads
// fltk.prefs from /etc/fltk and from the home folder, and writes both back
// when it is destroyed, making them and their folders where they are missing.
// Why this stand-in is sound:
// - Fl::option still runs, FLTK's own code with FLTK's own defaults: each get
//   below answers the default its caller passes, as FLTK's store answers for
//   an entry that no file holds (VisibleFocus 1, ArrowFocus 0, and so on for
//   the system-wide values; -1, "not set", for the user's, which then change
//   nothing). The program behaves exactly as FLTK does where no preferences
//   file exists, whatever fltk.prefs a user or an administrator keeps.
// - The linker takes a member of libfltk.a only for a symbol still undefined.
//   With these members defined in an object of the program, Fl_Preferences.o
//   is never linked. Should a part of FLTK that the program comes to use call
//   a member not defined here, the linker takes Fl_Preferences.o for it and
//   stops on the members then defined twice: the build fails; it never links
//   FLTK's writing store quietly.
// The members defined are those that the FLTK objects in the program call:
// Fl.o (Fl::option), fl_read_image.o (a plugin manager, built on the store,
// asked for the OpenGL plugin when a window's pixels are read back) and
// Fl_Shared_Image.o (newUUID, which names shared images made of RGB data).
#include <FL/Fl_Plugin.H>
#include <FL/Fl_Preferences.H>

#include <cstdio>

Fl_Preferences::Fl_Preferences(Root /*root*/, const char* /*vendor*/, const char* /*application*/)
    : node(nullptr), rootNode(nullptr) {}

Fl_Preferences::Fl_Preferences(Fl_Preferences& /*parent*/, const char* /*group*/)
    : node(nullptr), rootNode(nullptr) {}

Fl_Preferences::~Fl_Preferences() = default;

char Fl_Preferences::get(const char* /*entry*/, int& value, int defaultValue) {
    value = defaultValue;
    return 0; // as FLTK's store answers for an entry it does not hold
}

// FLTK's own plugin manager keeps its plugins in a store of the same class,
// in memory; plugins register themselves through Fl_Plugin's constructor,
// which is in Fl_Preferences.o, so no plugin is ever registered here.
Fl_Plugin_Manager::Fl_Plugin_Manager(const char* klass) : Fl_Preferences(USER, nullptr, klass) {}

Fl_Plugin_Manager::~Fl_Plugin_Manager() = default;

Fl_Plugin* Fl_Plugin_Manager::plugin(const char* /*name*/) { return nullptr; }

// FLTK's shared images need only a name no other image of the process has.
char Fl_Preferences::uuidBuffer[40];
const char* Fl_Preferences::newUUID() {
    static unsigned long long made = 0;
    std::snprintf(uuidBuffer, sizeof(uuidBuffer), "00000000-0000-4000-8000-%012llx", ++made);
    return uuidBuffer;
}
