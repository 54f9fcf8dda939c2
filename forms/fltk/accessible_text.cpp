/*
 * Answers questions about a UTF-8 caption in characters rather than bytes. ByteOfCharacter turns
 * character offsets into byte positions; units are found by listing the boundaries of the decoded
 * text and taking the two around an offset. Boxes come from splitting the caption into lines and
 * measuring them with FLTK's current font, which LayoutOf sets. No layout is kept between calls,
 * so a changed caption or a moved widget shows in the next answer.
 */
#include "accessible_text.h"

#include "text_style.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A UTF-8 continuation byte has 10 as its top two bits; any other byte begins a character, so C3
// A9 counts once.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; }

// Counting from -1 makes the first starting byte character 0. In a text of one, two and one bytes,
// character 2 is at byte 3. A character that is not there, negative or past the end, gives the
// text's size.
std::size_t ByteOfCharacter(std::string_view text, int character) {
    std::size_t byte = 0;
    for (int seen = -1; byte < text.size(); ++byte) {
        if (StartsCharacter(text[byte]) && ++seen == character) {
            return byte;
        }
    }
    return text.size();
}

// Letters and digits make words; every byte of a character beyond ASCII is
// taken as a letter.
bool InWord(char32_t c) {
    return c > 0x7F || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<char32_t> Decoded(std::string_view text) {
    std::vector<char32_t> characters;
    const int count = CharacterCount(text);
    characters.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        characters.push_back(CharacterAt(text, i));
    }
    return characters;
}

// Where each unit of the text starts (or ends), its two ends included.
std::vector<int> Boundaries(std::string_view text, TextUnit unit) {
    const std::vector<char32_t> c = Decoded(text);
    const int n = static_cast<int>(c.size());
    // Position 0 is there even for an empty text, and n is added only above 0, so the list rises
    // without duplicates, as the search in UnitAt needs. "Hi. Go" gives 0, 4, 6 for WordStart and
    // 0, 2, 6 for WordEnd.
    std::vector<int> at{0};
    for (int i = 1; i < n; ++i) {
        const bool boundary = [&] {
            switch (unit) {
            case TextUnit::Character:
                return true;
            case TextUnit::WordStart:
                return InWord(c[i]) && !InWord(c[i - 1]);
            case TextUnit::WordEnd:
                return !InWord(c[i]) && InWord(c[i - 1]);
            case TextUnit::SentenceStart:
                // The test of i keeps c[i - 2] inside the text.
                return c[i] != ' ' && i >= 2 && c[i - 1] == ' ' &&
                       (c[i - 2] == '.' || c[i - 2] == '!' || c[i - 2] == '?');
            case TextUnit::SentenceEnd:
                return c[i] == ' ' && (c[i - 1] == '.' || c[i - 1] == '!' || c[i - 1] == '?');
            case TextUnit::LineStart:
                // By LineStart a newline belongs to the line it ends, by LineEnd to the line
                // after: "a\nb" is cut at 0, 2, 3 and at 0, 1, 3.
                return c[i - 1] == '\n';
            case TextUnit::LineEnd:
                return c[i] == '\n';
            }
            return false;
        }();
        if (boundary) {
            at.push_back(i);
        }
    }
    if (n > 0) {
        at.push_back(n);
    }
    return at;
}

// The caption's lines as drawn, and where its box's text area is.
struct Layout {
    // Views into the widget's own label, good only while it stays unchanged. firstCharacter runs
    // parallel to lines, with each line's offset in the whole caption.
    std::vector<std::string_view> lines;
    std::vector<int> firstCharacter;
    int x = 0, y = 0, w = 0, h = 0;
    int lineHeight = 0;
    Fl_Align align = 0;
};

Layout LayoutOf(const Fl_Widget& widget) {
    Layout layout;
    const std::string_view text = widget.label() == nullptr ? "" : widget.label();
    int character = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t end = text.find('\n', from);
        // On the last line end is npos, and substr cuts the length to what is left. An empty
        // caption still gives one empty line, so lines[0] exists.
        const std::string_view line = text.substr(from, end - from);
        layout.lines.push_back(line);
        layout.firstCharacter.push_back(character);
        if (end == std::string_view::npos) {
            break;
        }
        // The newline is counted though no line holds it: in "ab\nc" the second line starts at
        // character 3.
        character += CharacterCount(line) + 1;
        from = end + 1;
    }
    NameFace(widget.labelfont());
    // fl_height and fl_width measure with the font set here, so LineLeft and CharacterBox depend
    // on LayoutOf having run first.
    fl_font(widget.labelfont(), widget.labelsize());
    // As Fl_Widget::draw_label places the text in its box.
    layout.align = widget.align();
    layout.x = widget.x() + Fl::box_dx(widget.box());
    layout.w = widget.w() - Fl::box_dw(widget.box());
    if (layout.w > 11 && (layout.align & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) != 0) {
        layout.x += 3;
        layout.w -= 6;
    }
    layout.y = widget.y() + Fl::box_dy(widget.box());
    layout.h = widget.h() - Fl::box_dh(widget.box());
    layout.lineHeight = fl_height();
    return layout;
}

// As fl_draw places a line across and down its box.
int LineLeft(const Layout& layout, std::string_view line) {
    // The length is passed because a line may be followed by the rest of the caption rather than a
    // null byte.
    const double width = fl_width(line.data(), static_cast<int>(line.size()));
    if ((layout.align & FL_ALIGN_LEFT) != 0) {
        return layout.x;
    }
    if ((layout.align & FL_ALIGN_RIGHT) != 0) {
        return layout.x + layout.w - static_cast<int>(std::lround(width));
    }
    return layout.x + static_cast<int>((layout.w - width) / 2);
}

int LineTop(const Layout& layout, std::size_t line) {
    const int lines = static_cast<int>(layout.lines.size());
    // The lines are centred as one block unless the alignment says top or bottom: three lines of
    // 14 in a height of 60 start 9 down, the last of them at 37.
    int top = layout.y + (layout.h - lines * layout.lineHeight) / 2;
    if ((layout.align & FL_ALIGN_TOP) != 0) {
        top = layout.y;
    } else if ((layout.align & FL_ALIGN_BOTTOM) != 0) {
        top = layout.y + layout.h - lines * layout.lineHeight;
    }
    return top + static_cast<int>(line) * layout.lineHeight;
}

} // namespace

int CharacterCount(std::string_view text) {
    return static_cast<int>(std::ranges::count_if(text, StartsCharacter));
}

std::string Characters(std::string_view text, TextRange range) {
    const int count = CharacterCount(text);
    const int start = std::clamp(range.Start, 0, count);
    // A negative End means the end of the text, as in ATK. Using the clamped start as the lower
    // limit turns a reversed range into an empty string.
    const int end = range.End < 0 ? count : std::clamp(range.End, start, count);
    const std::size_t from = ByteOfCharacter(text, start);
    return std::string(text.substr(from, ByteOfCharacter(text, end) - from));
}

char32_t CharacterAt(std::string_view text, int offset) {
    if (offset < 0 || offset >= CharacterCount(text)) {
        return 0;
    }
    text = text.substr(ByteOfCharacter(text, offset));
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = lead < 0x80U ? 1 : lead < 0xE0U ? 2 : lead < 0xF0U ? 3 : 4;
    // The mask strips the length bits from the lead byte, and each further byte adds six bits. For
    // C3 A9, C3 & 1F is 3, and 3 shifted by six with 29 added is E9.
    char32_t code = length == 1 ? lead : lead & (0x7FU >> static_cast<unsigned>(length));
    // The second condition stops at the end of a text cut off inside a character.
    for (int i = 1; i < length && static_cast<std::size_t>(i) < text.size(); ++i) {
        code = (code << 6U) | (static_cast<unsigned char>(text[i]) & 0x3FU);
    }
    return code;
}

TextRange UnitAt(std::string_view text, int offset, TextUnit unit) {
    const std::vector<int> at = Boundaries(text, unit);
    const int count = CharacterCount(text);
    // Character has no unit at the end, so offset == count gives an empty range there. Returning
    // for an empty text also keeps count - 1 below from becoming -1.
    if (count == 0 || offset < 0 || (unit == TextUnit::Character && offset >= count)) {
        return {std::clamp(offset, 0, count), std::clamp(offset, 0, count)};
    }
    // At the end, the last unit.
    offset = std::min(offset, count - 1);
    // The offset now lies from 0 to count - 1, and the boundaries run from 0 to count, so both
    // neighbours exist. With 0, 4, 6, offset 3 gives 0 to 4 and offset 4 gives 4 to 6.
    const auto next = std::ranges::upper_bound(at, offset);
    return {*(next - 1), *next};
}

TextRange UnitBefore(std::string_view text, int offset, TextUnit unit) {
    const TextRange at = UnitAt(text, offset, unit);
    // Units touch one another, so the character before Start lies in the unit before.
    return at.Start == 0 ? TextRange{0, 0} : UnitAt(text, at.Start - 1, unit);
}

TextRange UnitAfter(std::string_view text, int offset, TextUnit unit) {
    const TextRange at = UnitAt(text, offset, unit);
    const int count = CharacterCount(text);
    return at.End >= count ? TextRange{count, count} : UnitAt(text, at.End, unit);
}

TextBox CharacterBox(const Fl_Widget& widget, int offset) {
    const Layout layout = LayoutOf(widget);
    std::size_t line = 0;
    // A newline stays on the line it ends, where before and after are both the line's end, so its
    // box has no width.
    while (line + 1 < layout.lines.size() && layout.firstCharacter[line + 1] <= offset) {
        ++line;
    }
    const std::string_view text = layout.lines[line];
    const std::size_t before = ByteOfCharacter(text, offset - layout.firstCharacter[line]);
    const std::size_t after = ByteOfCharacter(text, offset - layout.firstCharacter[line] + 1);
    const int left = LineLeft(layout, text);
    const double start = fl_width(text.data(), static_cast<int>(before));
    const double end = fl_width(text.data(), static_cast<int>(after));
    // Both edges are rounded, not the width, so neighbouring boxes meet: characters 5.4 wide get
    // widths 5 and 6, with edges at 0, 5 and 11.
    return {left + static_cast<int>(std::lround(start)), LineTop(layout, line),
            static_cast<int>(std::lround(end)) - static_cast<int>(std::lround(start)),
            layout.lineHeight};
}

TextBox RangeBox(const Fl_Widget& widget, TextRange range) {
    // End has to be a real offset here: -1, which Characters takes as the end of the text, gives
    // an empty box.
    if (range.End <= range.Start) {
        return {};
    }
    TextBox box = CharacterBox(widget, range.Start);
    int right = box.X + box.Width;
    int bottom = box.Y + box.Height;
    for (int i = range.Start + 1; i < range.End; ++i) {
        const TextBox next = CharacterBox(widget, i);
        box.X = std::min(box.X, next.X);
        box.Y = std::min(box.Y, next.Y);
        right = std::max(right, next.X + next.Width);
        bottom = std::max(bottom, next.Y + next.Height);
    }
    box.Width = right - box.X;
    box.Height = bottom - box.Y;
    return box;
}

int CharacterAtPoint(const Fl_Widget& widget, int x, int y) {
    const int count = CharacterCount(widget.label() == nullptr ? "" : widget.label());
    for (int i = 0; i < count; ++i) {
        const TextBox box = CharacterBox(widget, i);
        // The right and bottom edges are outside, so a point where two boxes meet belongs to one
        // of them, and a newline's empty box is never hit.
        if (x >= box.X && x < box.X + box.Width && y >= box.Y && y < box.Y + box.Height) {
            return i;
        }
    }
    return -1;
}
