/*
 * Parses small layout texts and compares the resulting tree and line numbers with what is
 * expected, then checks the messages of texts that must fail. The parser gives a property a
 * general value; the typed readers turn it into an integer, string, boolean or choice and refuse
 * another kind. Both stages report failure by throwing Exception, so in the tables of bad input a
 * normal return is what fails the test.
 */
#include "layout.h"

#include "exception.h"
#include "layout_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(ParseLayout, ReadsObjectsPropertiesAndEveryKindOfValue) {
    const LayoutObject root = ParseLayout(R"(
object Form1: TForm1
  Caption = 'It''s here'
  Font.Height = -11
  Scaled = False
  Font.Style = [fsBold, fsItalic]
  Empty = []
  object Label1: TLabel
    Left = 8
  end
end
)");
    EXPECT_EQ(root.Name, "Form1");
    EXPECT_EQ(root.ClassName, "TForm1");
    // Ends the test on a wrong count, since the indexing below would run past the end. Label1 is
    // not among the five: it goes to Children.
    ASSERT_EQ(root.Properties.size(), 5u);
    EXPECT_EQ(root.Properties[0].Value.ValueKind, LayoutValue::Kind::String);
    EXPECT_EQ(root.Properties[0].Value.Text, "It's here");
    EXPECT_EQ(root.Properties[0].Line, 3);
    EXPECT_EQ(root.Properties[1].Name, "Font.Height");
    EXPECT_EQ(root.Properties[1].Value.Integer, -11);
    EXPECT_EQ(root.Properties[2].Value.ValueKind, LayoutValue::Kind::Identifier);
    EXPECT_EQ(root.Properties[2].Value.Text, "False");
    EXPECT_EQ(root.Properties[3].Value.ValueKind, LayoutValue::Kind::Set);
    // Members are joined by a comma alone, without the brackets or space of the source; an empty
    // set gives empty text.
    EXPECT_EQ(root.Properties[3].Value.Text, "fsBold,fsItalic");
    EXPECT_EQ(root.Properties[4].Value.Text, "");
    ASSERT_EQ(root.Children.size(), 1u);
    EXPECT_EQ(root.Children[0].ClassName, "TLabel");
    EXPECT_EQ(root.Children[0].Properties[0].Value.Integer, 8);
    EXPECT_EQ(root.Children[0].Line, 8);
}

TEST(ParseLayout, NamesTheLineOfMalformedText) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Layout is empty"},
        {"Form1: TForm1\nend",
         "Layout line 1: expected 'object Name: Class', found 'Form1: TForm1'"},
        {"object Form1 TForm1\nend", "Layout line 1: expected 'object Name: Class'"},
        {"object Form1: TForm1\n  Caption 'x'\nend", "Layout line 2: expected 'Name = value'"},
        {"object Form1: TForm1\n  Caption =\nend", "Layout line 2: missing value"},
        {"object Form1: TForm1\n  Caption = 'open\nend", "Layout line 2: cannot read the string"},
        {"object Form1: TForm1\n  Caption = 'a'b'\nend", "Layout line 2: cannot read the string"},
        {"object Form1: TForm1\n  Left = 12px\nend", "Layout line 2: cannot read the value '12px'"},
        {"object Form1: TForm1\n  Font.Style = [fsBold,]\nend",
         "Layout line 2: cannot read the set"},
        {"object Form1: TForm1\n  Font..Name = 'x'\nend", "Layout line 2: expected 'Name = value'"},
        {"object Form1: TForm1\n  object Label1: TLabel\nend",
         "Layout line 3: the layout ends inside Form1"},
        {"object Form1: TForm1\nend\nend", "Layout line 3: text after the end of Form1"},
    };
    for (const Case& c : cases) {
        try {
            ParseLayout(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& error) {
            // Compares the beginning only, so a message may go on after the expected text, for
            // example with what was found.
            EXPECT_TRUE(error.Message().starts_with(c.message))
                << "for: " << c.text << "\n got: " << error.Message();
        }
    }
}

namespace {

// The property of a one-line object, on the layout's line 2.
LayoutProperty PropertyOnLine2(const std::string& text) {
    return ParseLayout("object A: TA\n" + text + "\nend").Properties.at(0);
}

} // namespace

TEST(LayoutValues, ReadTheirOwnKindOnlyAndNameTheLineOfAnyOther) {
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // have type int.
    EXPECT_EQ(IntegerValue(PropertyOnLine2("Left = -2147483648")), -2147483647 - 1);
    EXPECT_EQ(IntegerValue(PropertyOnLine2("Left = 2147483647")), 2147483647);
    EXPECT_EQ(StringValue(PropertyOnLine2("Caption = ''")), "");
    EXPECT_TRUE(BooleanValue(PropertyOnLine2("Enabled = True")));
    EXPECT_FALSE(BooleanValue(PropertyOnLine2("Enabled = False")));
    // The result is the zero-based place in the list, so b gives 1.
    EXPECT_EQ(ChoiceValue(PropertyOnLine2("Pick = b"), {"a", "b"}), 1);

    struct Case {
        const char* text;
        std::function<void(const LayoutProperty&)> read;
        const char* message;
    };
    const auto integer = [](const LayoutProperty& p) { IntegerValue(p); };
    const auto boolean = [](const LayoutProperty& p) { BooleanValue(p); };
    // The two out-of-range integers lie one past each end of the int range. True and False are
    // case-sensitive, and a quoted 'a' is a string, not the bare word a choice needs.
    const Case cases[] = {
        {"Left = 2147483648", integer, "Layout line 2: Left takes an integer"},
        {"Left = -2147483649", integer, "Layout line 2: Left takes an integer"},
        {"Left = '1'", integer, "Layout line 2: Left takes an integer"},
        {"Caption = Text", [](const LayoutProperty& p) { StringValue(p); },
         "Layout line 2: Caption takes a string"},
        {"Enabled = 1", boolean, "Layout line 2: Enabled takes one of False True"},
        {"Enabled = true", boolean, "Layout line 2: Enabled takes one of False True"},
        {"Pick = 'a'",
         [](const LayoutProperty& p) {
             ChoiceValue(p, {"a", "b"});
         },
         "Layout line 2: Pick takes one of a b"},
    };
    for (const Case& c : cases) {
        try {
            c.read(PropertyOnLine2(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}
