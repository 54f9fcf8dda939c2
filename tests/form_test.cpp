#include "form.h"

#include "application.h"
#include "exception.h"
#include "layout_edit.h"
#include "null_backend.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLayout = R"(object Test: TTestForm
  Caption = 'Test'
  BorderStyle = bsDialog
  Position = poScreenCenter
  ClientWidth = 200
  ClientHeight = 100
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  OnShow = TestShow
  object Later: TButton
    Left = 1
    Top = 2
    Width = 30
    Height = 20
    Caption = 'Later'
    TabOrder = 1
    OnClick = LaterClick
  end
  object Status: TLabel
    Left = 5
    Top = 60
    Width = 190
    Height = 17
    Alignment = taCenter
    AutoSize = False
    Caption = 'Design'
  end
  object First: TButton
    Caption = 'First'
    TabOrder = 0
    Enabled = False
    OnClick = LaterClick
  end
end
)";

class TTestForm : public TForm {
public:
    TButton* Later = nullptr;
    TButton* First = nullptr;
    TLabel* Status = nullptr;
    int Clicks = 0;
    bool ThrowOnShow = false;

    explicit TTestForm(TComponent* owner, const std::string& layout = kLayout) : TForm(owner) {
        FormBindings bindings;
        bindings.Component("Later", Later)
            .Component("First", First)
            .Component("Status", Status)
            .Handler("TestShow", this, &TTestForm::TestShow)
            .Handler("LaterClick", this, &TTestForm::LaterClick);
        LoadLayout(layout, bindings);
    }
    std::string ClassName() const override { return "TTestForm"; }

    void TestShow(TObject* /*Sender*/) {
        if (ThrowOnShow) {
            throw Exception("Show failed");
        }
        Status->SetCaption("Shown");
    }
    void LaterClick(TObject* sender) {
        EXPECT_EQ(sender, Later);
        ++Clicks;
        if (Clicks == 2) {
            throw Exception("Second click");
        }
    }
};

class FormTest : public ::testing::Test {
protected:
    FormTest() {
        auto backend = std::make_unique<NullBackend>();
        null = backend.get();
        application = std::make_unique<TApplication>(std::move(backend));
    }

    NullControl& Peer(int index) { return *null->Forms.at(0)->Controls.at(index); }

    NullBackend* null;
    std::unique_ptr<TApplication> application;
};

} // namespace

TEST_F(FormTest, BuildsTheDesignedControlsInTabOrder) {
    TTestForm form(application.get(), kLayout);
    EXPECT_EQ(form.Name, "Test");
    EXPECT_EQ(form.Later->Owner(), &form);
    EXPECT_EQ(form.Later->Left, 1);
    EXPECT_EQ(form.Status->Alignment, TextAlignment::Center);
    EXPECT_FALSE(form.Status->AutoSize);

    ASSERT_EQ(null->Forms.size(), 1u);
    const FormDesign& design = null->Forms[0]->Design;
    EXPECT_EQ(design.Caption, "Test");
    EXPECT_EQ(design.ClientWidth, 200);
    EXPECT_EQ(design.ClientHeight, 100);
    EXPECT_TRUE(design.DialogFrame);
    EXPECT_TRUE(design.CenterOnScreen);
    EXPECT_EQ(design.Font.Name, "MS Sans Serif");
    EXPECT_EQ(design.Font.Height, -11);

    ASSERT_EQ(null->Forms[0]->Controls.size(), 3u);
    EXPECT_EQ(Peer(0).Design.Caption, "Design"); // takes no focus
    EXPECT_EQ(Peer(0).Design.Alignment, TextAlignment::Center);
    EXPECT_EQ(Peer(1).Design.Caption, "First");
    EXPECT_FALSE(Peer(1).Design.Enabled);
    EXPECT_EQ(Peer(2).Design.Caption, "Later");
    EXPECT_EQ(Peer(2).Design.Width, 30);
    EXPECT_EQ(Peer(2).Design.Font.Height, -11);
}

TEST_F(FormTest, RaisesAnExceptionNamingWhatTheLayoutGetsWrong) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"object Test: TTestForm", "object Test: TOther",
         "Layout line 1: the layout is of TOther, not of TTestForm"},
        {"AutoSize = False", "Colour = 5", "Layout line 25: Status has no property Colour"},
        {"ClientWidth = 200", "ClientWide = 200", "Layout line 5: Test has no property ClientWide"},
        {"object First: TButton", "object Fist: TButton",
         "Layout line 28: TTestForm has no member Fist"},
        {"OnShow = TestShow", "OnShow = FormShow",
         "Layout line 9: TTestForm has no handler FormShow"},
        {"Caption = 'Design'", "OnClick = LaterClick",
         "Layout line 26: Status has no event OnClick"},
        {"object Status: TLabel", "object Status: TButton",
         "Layout line 19: member Status is not a TButton"},
        {"object Status: TLabel", "object Status: TEdit", "Layout line 19: unknown class TEdit"},
        {"Left = 5", "Left = 'five'", "Layout line 20: Left takes an integer"},
        {"Caption = 'Later'", "Caption = Later", "Layout line 15: Caption takes a string"},
        {"Alignment = taCenter", "Alignment = taMiddle",
         "Layout line 24: Alignment takes one of taLeftJustify taCenter taRightJustify"},
        {"BorderStyle = bsDialog", "BorderStyle = 3",
         "Layout line 3: BorderStyle takes one of bsSizeable bsDialog"},
        {"object First: TButton", "object Later: TButton",
         "Layout line 28: a second component named Later"},
        {"Font.Height = -11", "Font.Height = 99999999999",
         "Layout line 8: Font.Height takes an integer"},
    };
    for (const Case& c : cases) {
        try {
            TTestForm form(application.get(), Replace(kLayout, c.from, c.to));
            ADD_FAILURE() << "accepted " << c.to;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message) << "for " << c.to;
        }
        EXPECT_TRUE(application->Components().empty()) << "a failed form is left behind";
        EXPECT_TRUE(null->Forms.empty());
    }
}

TEST_F(FormTest, RequiresEveryPublishedMemberInTheLayout) {
    const std::string layout = kLayout;
    const auto first = layout.find("  object First");
    const std::string withoutFirst = layout.substr(0, first) + "end\n";
    EXPECT_THROW(
        {
            try {
                TTestForm form(application.get(), withoutFirst);
            } catch (const Exception& error) {
                EXPECT_EQ(error.Message(), "The layout of TTestForm has no First");
                throw;
            }
        },
        Exception);
}

TEST_F(FormTest, ShowRunsOnShowBeforeTheWindowAppears) {
    TTestForm* form = nullptr;
    application->CreateForm(form);
    EXPECT_EQ(application->MainForm(), form);
    null->UserActions.push_back([&] { EXPECT_TRUE(null->Forms[0]->Shown); });
    application->Run();
    EXPECT_TRUE(null->LoopRan);
    EXPECT_EQ(null->PaintedCaptions, std::vector<std::string>{"Shown"});
    EXPECT_EQ(Peer(0).Design.Caption, "Shown");
}

TEST_F(FormTest, AnExceptionInOnShowIsShownAndTheFormStillAppears) {
    TTestForm form(application.get(), kLayout);
    form.ThrowOnShow = true;
    form.Show();
    ASSERT_EQ(null->ErrorBoxes.size(), 1u);
    EXPECT_EQ(null->ErrorBoxes[0].Text, "Show failed.");
    EXPECT_TRUE(null->Forms[0]->Shown);
}

TEST_F(FormTest, ClicksReachTheHandlerAndItsExceptionsTheErrorBox) {
    TTestForm* form = nullptr;
    application->CreateForm(form);
    auto click = [&](int control) { return [&, control] { Peer(control).Clicked(); }; };
    null->UserActions = {click(2), click(2), click(1), click(2), [&] { form->Close(); }, click(2)};
    application->Run();
    EXPECT_EQ(form->Clicks, 3) << "the disabled button or a click after closing ran the handler";
    ASSERT_EQ(null->ErrorBoxes.size(), 1u);
    EXPECT_EQ(null->ErrorBoxes[0].Text, "Second click.");
    EXPECT_FALSE(null->Forms[0]->Shown);
    EXPECT_EQ(null->UserActions.size(), 1u) << "closing the main form did not end the loop";
}

TEST_F(FormTest, TheCloseBoxClosesTheMainFormAndEndsTheLoop) {
    TTestForm* form = nullptr;
    application->CreateForm(form);
    null->UserActions = {[&] { null->Forms[0]->CloseRequested(); },
                         [] { FAIL() << "loop went on"; }};
    application->Run();
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, DeletingAFormDeletesItsControlsAndWindow) {
    auto* form = new TTestForm(application.get(), kLayout);
    ASSERT_EQ(application->Components().size(), 1u);
    EXPECT_EQ(form->Components().size(), 3u);
    delete form;
    EXPECT_TRUE(application->Components().empty());
    EXPECT_TRUE(null->Forms.empty());
}
