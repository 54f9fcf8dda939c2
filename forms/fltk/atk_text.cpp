// AtkText: a label's caption as its text, as ATK reads text: counted and
// cut in characters, by character, word, sentence and line, and each
// character and range placed where FLTK draws it (accessible_text.h). The
// caption cannot be selected, and has no caret but at its start.
#include "accessibility.h"
#include "accessibility_session.h"
#include "accessible_text.h"
#include "atk_interfaces.h"
#include "atk_object.h"

#include <FL/Fl_Widget.H>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Looks the widget up afresh for each call, because the bridge may hold the object after its label
// has gone. The result is then nullptr, which callers must check before they use it.
const Fl_Widget* WidgetOf(void* text) {
    const AccessibleControl* label = OwnerOf<AccessibleControl>(text);
    return label == nullptr ? nullptr : &label->Widget();
}

// A label that has gone and a widget with no label both read as empty text, so the text callbacks
// need no check of their own. The result is a copy, independent of FLTK's own string.
std::string CaptionOf(void* text) {
    const Fl_Widget* widget = WidgetOf(text);
    return widget == nullptr || widget->label() == nullptr ? std::string()
                                                           : std::string(widget->label());
}

// The string is allocated with GLib's g_strdup because ATK's caller owns what the text callbacks
// return and frees it with g_free. A session must be current.
gchar* Copy(const std::string& text) {
    return AccessibilitySession::Current()->Atk().g_strdup(text.c_str());
}

gchar* GetText(AtkText* text, gint start, gint end) {
    return Copy(Characters(CaptionOf(text), {start, end}));
}

gint GetCharacterCount(AtkText* text) { return CharacterCount(CaptionOf(text)); }

gunichar GetCharacterAt(AtkText* text, gint offset) { return CharacterAt(CaptionOf(text), offset); }

// A boundary outside the cases listed is read as a single character.
TextUnit UnitOf(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return TextUnit::Character;
    case ATK_TEXT_BOUNDARY_WORD_START:
        return TextUnit::WordStart;
    case ATK_TEXT_BOUNDARY_WORD_END:
        return TextUnit::WordEnd;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
        return TextUnit::SentenceStart;
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
        return TextUnit::SentenceEnd;
    case ATK_TEXT_BOUNDARY_LINE_START:
        return TextUnit::LineStart;
    case ATK_TEXT_BOUNDARY_LINE_END:
        return TextUnit::LineEnd;
    }
    return TextUnit::Character;
}

// The work shared by the three boundary callbacks, which differ only in the unit function they
// pass. The range is found and cut in one copy of the caption, so the offsets reported always
// belong to the text returned.
gchar* Cut(AtkText* text, TextRange (*unit)(std::string_view, int, TextUnit), gint offset,
           AtkTextBoundary boundary, gint* start, gint* end) {
    const std::string caption = CaptionOf(text);
    const TextRange range = unit(caption, offset, UnitOf(boundary));
    *start = range.Start;
    *end = range.End;
    return Copy(Characters(caption, range));
}

gchar* GetTextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return Cut(text, UnitAt, offset, boundary, start, end);
}
gchar* GetTextBefore(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return Cut(text, UnitBefore, offset, boundary, start, end);
}
gchar* GetTextAfter(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return Cut(text, UnitAfter, offset, boundary, start, end);
}

// Turns a granularity into the boundary that begins such a unit and leaves the rest to GetTextAt.
// By ATK's meaning of a start boundary, a word runs up to the start of the next one, with the
// space between.
gchar* GetStringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                   gint* end) {
    AtkTextBoundary boundary = ATK_TEXT_BOUNDARY_CHAR;
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        break;
    case ATK_TEXT_GRANULARITY_WORD:
        boundary = ATK_TEXT_BOUNDARY_WORD_START;
        break;
    case ATK_TEXT_GRANULARITY_SENTENCE:
        boundary = ATK_TEXT_BOUNDARY_SENTENCE_START;
        break;
    // A paragraph is answered as a line.
    case ATK_TEXT_GRANULARITY_LINE:
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
        boundary = ATK_TEXT_BOUNDARY_LINE_START;
        break;
    }
    return GetTextAt(text, offset, boundary, start, end);
}

// Moves a box from the window's coordinates to those ATK asked for: with the origin at 300, 200, a
// box at 10, 4 is reported at 310, 204. The results are zeroed first, so a label that has gone or
// a box of no width gives all zeros.
void Place(void* text, const TextBox& box, AtkCoordType coordinates, gint* x, gint* y, gint* width,
           gint* height) {
    *x = *y = *width = *height = 0;
    const Fl_Widget* widget = WidgetOf(text);
    if (widget == nullptr || box.Width == 0) {
        return;
    }
    WindowOrigin(*widget, coordinates, *x, *y);
    *x += box.X;
    *y += box.Y;
    *width = box.Width;
    *height = box.Height;
}

void GetCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height,
                         AtkCoordType coordinates) {
    const Fl_Widget* widget = WidgetOf(text);
    // In a caption of four characters, offset 3 has a box, while 4 and -1 give the empty one.
    // CharacterBox is called only with an offset that exists.
    const bool inside = offset >= 0 && offset < GetCharacterCount(text);
    Place(text, widget != nullptr && inside ? CharacterBox(*widget, offset) : TextBox{},
          coordinates, x, y, width, height);
}

void GetRangeExtents(AtkText* text, gint start, gint end, AtkCoordType coordinates,
                     AtkTextRectangle* rectangle) {
    const Fl_Widget* widget = WidgetOf(text);
    const int count = GetCharacterCount(text);
    // A negative end means the end of the text, and other offsets are brought within it: with nine
    // characters, 5 to -1 becomes 5 to 9, and -2 to 20 becomes 0 to 9.
    const TextRange range{std::clamp(start, 0, count), end < 0 ? count : std::clamp(end, 0, count)};
    Place(text, widget != nullptr ? RangeBox(*widget, range) : TextBox{}, coordinates,
          &rectangle->x, &rectangle->y, &rectangle->width, &rectangle->height);
}

// The reverse of Place: the origin is taken off the point before the character is looked up, so
// 312, 206 with the origin at 300, 200 is tested as 12, 6. A label that has gone answers -1.
gint GetOffsetAtPoint(AtkText* text, gint x, gint y, AtkCoordType coordinates) {
    const Fl_Widget* widget = WidgetOf(text);
    if (widget == nullptr) {
        return -1;
    }
    int left = 0, top = 0;
    WindowOrigin(*widget, coordinates, left, top);
    return CharacterAtPoint(*widget, x - left, y - top);
}

// The caption cannot be selected, and has no caret but at its start.
gint GetCaretOffset(AtkText* /*text*/) { return 0; }
gint GetSelectionCount(AtkText* /*text*/) { return 0; }

} // namespace

// GObject calls this with the interface's table to fill for the label type. Slots for setting the
// caret or a selection are left alone, and ATK's wrappers answer FALSE for an empty one.
void InitLabelText(gpointer iface, gpointer /*data*/) {
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = GetText;
    text->get_character_count = GetCharacterCount;
    text->get_character_at_offset = GetCharacterAt;
    text->get_text_at_offset = GetTextAt;
    text->get_text_before_offset = GetTextBefore;
    text->get_text_after_offset = GetTextAfter;
    // Filled beside the three older boundary calls because ATK does not derive one form from the
    // other.
    text->get_string_at_offset = GetStringAt;
    text->get_character_extents = GetCharacterExtents;
    text->get_range_extents = GetRangeExtents;
    text->get_offset_at_point = GetOffsetAtPoint;
    text->get_caret_offset = GetCaretOffset;
    text->get_n_selections = GetSelectionCount;
}
