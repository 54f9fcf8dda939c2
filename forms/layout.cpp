/*
 * Reads layout text into a tree of objects in one pass, line by line, with no way back. NextLine
 * hands out trimmed lines and counts them; ParseObject takes a header line and reads on to its
 * matching `end`, calling itself for nested objects and ParseProperty for the other lines. The
 * kind of a value is decided from its text alone, and the first fault raises Exception through
 * LayoutError, so a caller gets a whole tree or none.
 */
#include "layout.h"

#include "exception.h"

#include <cctype>
#include <charconv>

namespace {

// The cast is needed because the cctype functions are undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view Trim(std::string_view text) {
    // Stripping \r lets text with Windows line ends read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool IsIdentifier(std::string_view text) {
    if (text.empty() || !IsIdentifierStart(text.front())) {
        return false;
    }
    for (char c : text) {
        if (!IsIdentifierChar(c)) {
            return false;
        }
    }
    return true;
}

// A property name: identifiers joined by dots (Font.Height).
bool IsPropertyName(std::string_view text) {
    // For Font.Height the parts are Font, then Height from position 5. `Font.` fails, since the
    // part after the last dot is empty, and so does `Font..Height`.
    for (std::size_t start = 0;;) {
        const auto dot = text.find('.', start);
        if (!IsIdentifier(text.substr(start, dot - start))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    LayoutObject ParseDocument() {
        std::string_view line;
        if (!NextLine(line)) {
            throw Exception("Layout is empty");
        }
        LayoutObject root = ParseObject(line);
        // A layout has one top object; blank lines after its `end` are skipped by NextLine.
        if (NextLine(line)) {
            Fail("text after the end of " + root.Name);
        }
        return root;
    }

private:
    // Reports the line read last, so it has to be called before NextLine moves on.
    [[noreturn]] void Fail(const std::string& what) const { LayoutError(lineNumber_, what); }

    // The next line that is not blank, trimmed.
    bool NextLine(std::string_view& line) {
        while (position_ < text_.size()) {
            const auto end = text_.find('\n', position_);
            line = Trim(text_.substr(position_, end - position_));
            // Text without a final newline still gives its last line: the position then moves to
            // the end of the text, which stops the next call.
            position_ = end == std::string_view::npos ? text_.size() : end + 1;
            // Blank lines count as well, so that error messages match the line numbers of the
            // text.
            ++lineNumber_;
            if (!line.empty()) {
                return true;
            }
        }
        return false;
    }

    // The header has already been read by the caller. On return the object's `end` is consumed, so
    // the caller goes on with the line after it.
    LayoutObject ParseObject(std::string_view header) {
        LayoutObject object;
        object.Line = lineNumber_;
        // The trailing space keeps a property whose name merely begins with these letters, such as
        // objectCount, from being taken for a header.
        constexpr std::string_view keyword = "object ";
        const auto colon = header.find(':');
        if (!header.starts_with(keyword) || colon == std::string_view::npos) {
            Fail("expected 'object Name: Class', found '" + std::string(header) + "'");
        }
        // The keyword has no colon, so the colon is at 7 or later and the length cannot wrap. In
        // `object Label1: TLabel` it is at 13, which leaves 6 characters for the name.
        object.Name = Trim(header.substr(keyword.size(), colon - keyword.size()));
        object.ClassName = Trim(header.substr(colon + 1));
        if (!IsIdentifier(object.Name) || !IsIdentifier(object.ClassName)) {
            Fail("expected 'object Name: Class', found '" + std::string(header) + "'");
        }
        std::string_view line;
        while (NextLine(line)) {
            if (line == "end") {
                return object;
            }
            if (line.starts_with(keyword)) {
                object.Children.push_back(ParseObject(line));
            } else {
                object.Properties.push_back(ParseProperty(line));
            }
        }
        // Reached when the text runs out before `end`; with nested objects the innermost open one
        // is named.
        Fail("the layout ends inside " + object.Name);
    }

    LayoutProperty ParseProperty(std::string_view line) {
        LayoutProperty property;
        property.Line = lineNumber_;
        // The first equals sign splits the line, so a quoted value may contain others.
        const auto equals = line.find('=');
        const std::string_view name =
            Trim(line.substr(0, equals == std::string_view::npos ? line.size() : equals));
        if (equals == std::string_view::npos || !IsPropertyName(name)) {
            Fail("expected 'Name = value', found '" + std::string(line) + "'");
        }
        property.Name = name;
        property.Value = ParseValue(Trim(line.substr(equals + 1)));
        return property;
    }

    LayoutValue ParseValue(std::string_view text) {
        LayoutValue value;
        if (text.empty()) {
            Fail("missing value");
        }
        // The first character settles strings and sets, and a whole identifier comes next; what is
        // left must be an integer.
        if (text.front() == '\'') {
            value.ValueKind = LayoutValue::Kind::String;
            value.Text = ParseString(text);
        } else if (text.front() == '[') {
            value.ValueKind = LayoutValue::Kind::Set;
            value.Text = ParseSet(text);
        } else if (IsIdentifier(text)) {
            value.ValueKind = LayoutValue::Kind::Identifier;
            value.Text = text;
        } else {
            value.ValueKind = LayoutValue::Kind::Integer;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value.Integer);
            // The number must use up the whole text, so 12px is refused. So are +5, as from_chars
            // takes no plus sign, and a number too big for long long.
            if (error != std::errc() || end != text.data() + text.size()) {
                Fail("cannot read the value '" + std::string(text) + "'");
            }
        }
        return value;
    }

    std::string ParseString(std::string_view text) {
        std::string result;
        // Starts after the opening quote. A doubled quote gives one quote, so 'It''s' reads as
        // It's; a single one must be the last character, and text after it or a missing closing
        // quote ends in the error.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] != '\'') {
                result += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '\'') {
                result += '\'';
                ++i;
            } else if (i + 1 == text.size()) {
                return result;
            } else {
                break;
            }
        }
        Fail("cannot read the string " + std::string(text));
    }

    std::string ParseSet(std::string_view text) {
        // A lone `[` fails here as well, so the size is at least 2 below and the subtraction
        // cannot wrap.
        if (text.back() != ']') {
            Fail("cannot read the set " + std::string(text));
        }
        std::string members;
        std::string_view rest = Trim(text.substr(1, text.size() - 2));
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const std::string_view member = Trim(rest.substr(0, comma));
            if (!IsIdentifier(member)) {
                Fail("cannot read the set " + std::string(text));
            }
            // Spaces around members are dropped: `[a, b]` becomes `a,b`.
            members += (members.empty() ? "" : ",") + std::string(member);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            // Without this check `[a,]` would pass, because the empty rest ends the loop.
            if (comma != std::string_view::npos && Trim(rest).empty()) {
                Fail("cannot read the set " + std::string(text));
            }
        }
        return members;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    int lineNumber_ = 0;
};

} // namespace

// The tree holds its own strings, so the text need only last for this call.
LayoutObject ParseLayout(std::string_view text) { return Parser(text).ParseDocument(); }

void LayoutError(int line, const std::string& what) {
    throw Exception("Layout line " + std::to_string(line) + ": " + what);
}
