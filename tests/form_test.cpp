// The form over a host of the test's own: its layout, its window and
// controls on the headless backend, and what it tells its host.
#include "form.h"

#include "exception.h"
#include "layout_edit.h"
#include "null_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A form whose handlers throw on chosen calls, so that tests can see whether the exception reaches
// the host and whether later calls still arrive.
class TTestForm : public TForm {
public:
    TButton* Later = nullptr;
    TButton* First = nullptr;
    TLabel* Status = nullptr;
    int Clicks = 0;
    int Activations = 0;
    bool ThrowOnShow = false;

    // The layout is loaded in this body because only now are the member pointers initialised and
    // ClassName's override in force. From TForm's constructor, the null initialisers would run
    // afterwards and wipe the bound controls.
    explicit TTestForm(TComponent* owner, const std::string& layout = kLayout) : TForm(owner) {
        FormBindings bindings;
        bindings.Component("Later", Later)
            .Component("First", First)
            .Component("Status", Status)
            .Handler("TestShow", this, &TTestForm::TestShow)
            .Handler("TestActivate", this, &TTestForm::TestActivate)
            .Handler("LaterClick", this, &TTestForm::LaterClick);
        LoadLayout(layout, bindings);
    }
    std::string ClassName() const override { return "TTestForm"; }

    void TestShow(TObject* /*Sender*/) {
        // Thrown before the caption is set, so a failed show leaves Status at 'Design'.
        if (ThrowOnShow) {
            throw Exception("Show failed");
        }
        Status->SetCaption("Shown");
    }
    void TestActivate(TObject* sender) {
        EXPECT_EQ(sender, this);
        // Counted before the throw, so the count includes the failing call: three activations give
        // 3, with one exception.
        if (++Activations == 2) {
            throw Exception("Second activation");
        }
    }
    void LaterClick(TObject* sender) {
        // First is bound to this handler too, so a click that got through from the disabled button
        // would fail here as well as in the count.
        EXPECT_EQ(sender, Later);
        ++Clicks;
        if (Clicks == 2) {
            throw Exception("Second click");
        }
    }
};

// Keeps what its forms tell it, and shows nothing.
class FakeHost : public TComponent, public FormHost {
public:
    // Has no owner itself: it is the root that owns the forms made with it.
    FakeHost() : TComponent(nullptr) {}
    // Here, while the host is whole: each form tells it of its going.
    ~FakeHost() override { DestroyComponents(); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    Backend& Platform() override { return Null; }
    // Runs the handling at once and keeps the text of a standard exception instead of passing it
    // on, so the code that raised the event carries on.
    void Dispatch(const std::function<void()>& handling) override {
        try {
            handling();
        } catch (const std::exception& exception) {
            Thrown.emplace_back(exception.what());
        }
    }
    // Kept only for comparing addresses; a pointer here may outlive its form and must not be
    // followed.
    void FormClosed(const TForm& form) override { Closed.push_back(&form); }
    // Copies the name, since the form is on its way out and cannot be asked later.
    void FormDestroyed(const TForm& form) override { Destroyed.push_back(form.Name); }

    NullBackend Null;
    std::vector<std::string> Thrown; // by the handling it ran
    std::vector<const TForm*> Closed;
    std::vector<std::string> Destroyed; // the forms' names
};

class FormTest : public ::testing::Test {
protected:
    // Looks only at the first living form. With kLayout index 0 is Status, 1 is First and 2 is
    // Later; at() throws for an index that is not there instead of reading past the end.
    NullControl& Peer(int index) { return *null.Forms.at(0)->Controls.at(index); }

    // Declared before null, which refers into it. Forms local to a test body are gone before the
    // fixture destroys the host.
    FakeHost host;
    NullBackend& null = host.Null;
};

} // namespace

TEST_F(FormTest, BuildsTheDesignedControlsInTabOrder) {
    TTestForm form(&host, kLayout);
    EXPECT_EQ(form.Name, "Test");
    EXPECT_EQ(form.Later->Owner(), &form);
    EXPECT_EQ(form.Later->Left, 1);
    EXPECT_EQ(form.Status->Alignment, TextAlignment::Center);

    // ASSERT, not EXPECT: without exactly one form the lines below would index a missing element.
    ASSERT_EQ(null.Forms.size(), 1u);
    const FormDesign& design = null.Forms[0]->Design;
    EXPECT_EQ(design.Caption, "Test");
    EXPECT_EQ(design.ClientWidth, 200);
    EXPECT_EQ(design.ClientHeight, 100);
    EXPECT_TRUE(design.DialogFrame);
    EXPECT_TRUE(design.CenterOnScreen);
    EXPECT_EQ(design.Font.Name, "MS Sans Serif");
    EXPECT_EQ(design.Font.Height, -11);

    ASSERT_EQ(null.Forms[0]->Controls.size(), 3u);
    EXPECT_EQ(Peer(0).Design.Caption, "Design"); // takes no focus
    EXPECT_EQ(Peer(0).Design.Alignment, TextAlignment::Center);
    EXPECT_EQ(Peer(1).Design.Caption, "First");
    EXPECT_FALSE(Peer(1).Design.Enabled);
    EXPECT_EQ(Peer(2).Design.Caption, "Later");
    EXPECT_EQ(Peer(2).Design.Width, 30);
    // Later names no font in the layout, so the -11 can only have come from the form.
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
        {"OnClick = LaterClick", "OnClick = LateClick",
         "Layout line 17: TTestForm has no handler LateClick"},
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
        // Accepted without effect, but checked all the same.
        {"ClientHeight = 100", "Scaled = 0", "Layout line 6: Scaled takes one of False True"},
        {"ClientHeight = 100", "PixelsPerInch = '96'",
         "Layout line 6: PixelsPerInch takes an integer"},
        {"ClientHeight = 100", "TextHeight = High", "Layout line 6: TextHeight takes an integer"},
        {"ClientHeight = 100", "Font.Charset = ANSI_CHARSET",
         "Layout line 6: Font.Charset takes one of DEFAULT_CHARSET"},
        {"ClientHeight = 100", "Font.Color = clRed",
         "Layout line 6: Font.Color takes one of clWindowText"},
        {"ClientHeight = 100", "Font.Style = [fsBold]", "Layout line 6: Font.Style takes []"},
        {"AutoSize = False", "AutoSize = 0", "Layout line 25: AutoSize takes one of False True"},
    };
    for (const Case& c : cases) {
        try {
            // If the layout is wrongly accepted, the form is destroyed as the try block ends,
            // before the checks on the host below.
            TTestForm form(&host, Replace(kLayout, c.from, c.to));
            ADD_FAILURE() << "accepted " << c.to;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message) << "for " << c.to;
        }
        // Checked after each case because all of them share one host: a form left by one would
        // still be there for the next.
        EXPECT_TRUE(host.Components().empty()) << "a failed form is left behind";
        EXPECT_TRUE(null.Forms.empty());
    }
}

TEST_F(FormTest, PropertiesWithoutEffectAreAcceptedAndChangeNoDesign) {
    // Holds copies, since the form and its peers are gone by the time designsOf returns. The
    // defaulted comparison covers the form's design and the controls' designs in order.
    struct Designs {
        FormDesign Form;
        std::vector<ControlDesign> Controls;
        bool operator==(const Designs&) const = default;
    };
    const auto designsOf = [&](const std::string& layout) {
        TTestForm form(&host, layout);
        // Index 0 is right on each call, because the form of the call before was destroyed on
        // return.
        Designs designs{null.Forms.at(0)->Design, {}};
        for (const NullControl* control : null.Forms[0]->Controls) {
            designs.Controls.push_back(control->Design);
        }
        return designs;
    };
    const Designs designed = designsOf(kLayout);
    // The original font line is repeated at the front so that the replacement only adds
    // properties. PixelsPerInch = 144 must not scale anything: the client width has to stay 200.
    const std::string withScreen = "Font.Height = -11\n  Scaled = True\n  PixelsPerInch = 144\n"
                                   "  TextHeight = 20";
    const std::string withFont = "Font.Height = -11\n  Font.Charset = DEFAULT_CHARSET\n"
                                 "  Font.Color = clWindowText\n  Font.Style = []";
    const std::pair<const char*, std::string> variants[] = {
        {"Font.Height = -11", withScreen},
        {"Font.Height = -11", withFont},
        {"AutoSize = False", "AutoSize = True"},
        {"AutoSize = False", ""}, // the default, True
    };
    for (const auto& [from, to] : variants) {
        SCOPED_TRACE(to);
        EXPECT_TRUE(designsOf(Replace(kLayout, from, to)) == designed);
    }
}

TEST_F(FormTest, RequiresEveryPublishedMemberInTheLayout) {
    const std::string layout = kLayout;
    // First is the last object, so cutting the text where it begins and adding one "end" leaves a
    // well-formed layout that lacks only that control.
    const auto first = layout.find("  object First");
    const std::string withoutFirst = layout.substr(0, first) + "end\n";
    EXPECT_THROW(
        {
            try {
                TTestForm form(&host, withoutFirst);
            } catch (const Exception& error) {
                EXPECT_EQ(error.Message(), "The layout of TTestForm has no First");
                // Thrown again so that EXPECT_THROW sees it: the inner catch checks the message,
                // the outer macro that there was an exception at all.
                throw;
            }
        },
        Exception);
}

TEST_F(FormTest, ShowRunsOnShowBeforeTheWindowAppears) {
    TTestForm form(&host, kLayout);
    EXPECT_FALSE(null.Forms[0]->Shown) << "shown before Show";
    form.Show();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(null.Forms[0]->Shown);
    // The caption as painted shows the order. The control's final caption, checked next, would be
    // the same if OnShow ran after the window appeared.
    EXPECT_EQ(null.PaintedCaptions, std::vector<std::string>{"Shown"});
    EXPECT_EQ(Peer(0).Design.Caption, "Shown");
}

TEST_F(FormTest, AnExceptionInOnShowReachesTheHostAndTheFormStillAppears) {
    TTestForm form(&host, kLayout);
    form.ThrowOnShow = true;
    // Show itself must not throw: an exception that got past the host would end the test here.
    form.Show();
    EXPECT_EQ(host.Thrown, std::vector<std::string>{"Show failed"});
    EXPECT_TRUE(null.Forms[0]->Shown);
}

TEST_F(FormTest, ClicksReachTheHandlerThroughTheHostAndTheDisabledButtonRunsNone) {
    TTestForm form(&host, kLayout);
    form.Show();
    // Three clicks on Later and one on First. The second on Later throws, yet the last must still
    // count, giving 3; a fourth would have come from First.
    for (int control : {2, 2, 1, 2}) {
        Peer(control).Clicked();
    }
    EXPECT_EQ(form.Clicks, 3) << "the disabled button ran the handler";
    EXPECT_EQ(host.Thrown, std::vector<std::string>{"Second click"});
}

TEST_F(FormTest, EachActivationOfTheWindowRunsOnActivateThroughTheHost) {
    // kLayout binds no OnActivate, so it is added here; the unbound form below uses the layout as
    // it stands.
    TTestForm form(&host, Replace(kLayout, "OnShow = TestShow",
                                  "OnShow = TestShow\n  OnActivate = TestActivate"));
    form.Show();
    for (int i = 0; i < 3; ++i) {
        null.Forms[0]->Activated();
    }
    EXPECT_EQ(form.Activations, 3);
    EXPECT_EQ(host.Thrown, std::vector<std::string>{"Second activation"});

    // Without a handler, an activation does nothing.
    TTestForm unbound(&host, kLayout);
    // Index 1, because the first form is still alive and keeps index 0.
    null.Forms[1]->Activated();
    EXPECT_EQ(unbound.Activations, 0);
    EXPECT_EQ(host.Thrown.size(), 1u);
}

TEST_F(FormTest, ClosingHidesTheWindowAndTellsTheHostOnce) {
    struct Case {
        const char* what;
        std::function<void(TTestForm&, NullForm&)> close;
    };
    const Case cases[] = {
        {"Close", [](TTestForm& form, NullForm& /*peer*/) { form.Close(); }},
        {"the close box", [](TTestForm& /*form*/, NullForm& peer) { peer.CloseRequested(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host serves both cases, so the first case's form has to go from the list before the
        // second is checked.
        host.Closed.clear();
        TTestForm form(&host, kLayout);
        form.Show();
        c.close(form, *null.Forms[0]);
        // The second close meets a hidden form and must add nothing, so Closed holds one entry
        // after both.
        c.close(form, *null.Forms[0]);
        EXPECT_FALSE(form.Visible());
        EXPECT_FALSE(null.Forms[0]->Shown);
        EXPECT_EQ(host.Closed, std::vector<const TForm*>{&form}) << "a hidden form closed again";
    }
}

TEST_F(FormTest, RefusesAnOwnerThatIsNoHost) {
    TComponent plain(nullptr);
    // The cast gives both entries one type, which the braced list needs. The two owners are none
    // at all and a component that is no FormHost.
    for (TComponent* owner : {static_cast<TComponent*>(nullptr), &plain}) {
        try {
            TTestForm form(owner, kLayout);
            ADD_FAILURE() << "a form without a host";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(),
                      "A form needs an owner that hosts forms, such as the application");
        }
    }
    // The constructor threw, so the refused form must not stay listed with its owner, which would
    // later try to delete it.
    EXPECT_TRUE(plain.Components().empty());
    EXPECT_TRUE(null.Forms.empty());
}

TEST_F(FormTest, DeletingAFormDeletesItsControlsAndWindowAndTellsTheHost) {
    // On the heap because the test deletes it while its owner lives. It has to leave the host's
    // list, or the host's destructor would delete it a second time.
    auto* form = new TTestForm(&host, kLayout);
    ASSERT_EQ(host.Components().size(), 1u);
    EXPECT_EQ(form->Components().size(), 3u);
    delete form;
    EXPECT_TRUE(host.Components().empty());
    EXPECT_TRUE(null.Forms.empty());
    EXPECT_EQ(host.Destroyed, std::vector<std::string>{"Test"});
}
