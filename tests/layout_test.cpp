#include "layout.h"

#include "exception.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(root.Properties.size(), 5u);
    EXPECT_EQ(root.Properties[0].Value.ValueKind, LayoutValue::Kind::String);
    EXPECT_EQ(root.Properties[0].Value.Text, "It's here");
    EXPECT_EQ(root.Properties[0].Line, 3);
    EXPECT_EQ(root.Properties[1].Name, "Font.Height");
    EXPECT_EQ(root.Properties[1].Value.Integer, -11);
    EXPECT_EQ(root.Properties[2].Value.ValueKind, LayoutValue::Kind::Identifier);
    EXPECT_EQ(root.Properties[2].Value.Text, "False");
    EXPECT_EQ(root.Properties[3].Value.ValueKind, LayoutValue::Kind::Set);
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
            EXPECT_TRUE(error.Message().starts_with(c.message))
                << "for: " << c.text << "\n got: " << error.Message();
        }
    }
}
