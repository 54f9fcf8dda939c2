// A control's caption as ATK reads text: counted in characters, cut at an
// offset by character, word, sentence or line, and placed on the screen as
// FLTK draws the caption (its face and size, the box's insets, its
// alignment), in the window's pixels.
#pragma once

#include <string>
#include <string_view>

class Fl_Widget;

enum class TextUnit {
    Character,
    WordStart,
    WordEnd,
    SentenceStart,
    SentenceEnd,
    LineStart,
    LineEnd
};

// Characters from Start up to End.
struct TextRange {
    int Start = 0;
    int End = 0;
};

struct TextBox {
    int X = 0; // in the window
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

int CharacterCount(std::string_view text);
std::string Characters(std::string_view text, TextRange range);
char32_t CharacterAt(std::string_view text, int offset);
// The unit that holds offset, the one before it and the one after it, as
// ATK's boundaries take them (empty at either end).
TextRange UnitAt(std::string_view text, int offset, TextUnit unit);
TextRange UnitBefore(std::string_view text, int offset, TextUnit unit);
TextRange UnitAfter(std::string_view text, int offset, TextUnit unit);

// Where the widget draws a character of its caption; the place after the
// last one for its length.
TextBox CharacterBox(const Fl_Widget& widget, int offset);
// What the characters of a range cover together.
TextBox RangeBox(const Fl_Widget& widget, TextRange range);
// The character drawn at a point of the window; -1 where there is none.
int CharacterAtPoint(const Fl_Widget& widget, int x, int y);
