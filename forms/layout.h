// Reading a form's designed layout from its text form:
//
//   object Form1: TForm1
//     Caption = 'Vantrel'
//     ClientWidth = 304
//     object Label1: TLabel
//       Alignment = taCenter
//     end
//   end
//
// One `Name = value` per line; a value is an integer, a 'quoted string'
// ('' stands for a quote), an identifier, or a set such as [] or [fsBold].
// Malformed text raises Exception naming the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LayoutValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind ValueKind = Kind::Identifier;
    long long Integer = 0;
    std::string Text; // the string, identifier, or the set's members joined by ","
};

struct LayoutProperty {
    std::string Name;
    LayoutValue Value;
    int Line = 0;
};

struct LayoutObject {
    std::string Name;
    std::string ClassName;
    std::vector<LayoutProperty> Properties;
    std::vector<LayoutObject> Children;
    int Line = 0;
};

LayoutObject ParseLayout(std::string_view text);

// Raises Exception for what is wrong at a line of a layout, in the words every
// layout fault is told in: "Layout line N: what".
[[noreturn]] void LayoutError(int line, const std::string& what);
