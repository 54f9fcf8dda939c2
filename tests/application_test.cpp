/*
 * Exercises the title and sentence helpers with plain values, and TApplication over a headless
 * backend that records what it is asked to do. The fixture builds the application; each test then
 * reaches it through the global Application pointer and reads the outcome from the NullBackend.
 * UserActions stands in for a user: its steps are queued before Run and taken one after another
 * inside the loop. The form comes from a small layout text whose button throws when clicked, which
 * lets a test follow an exception from the click to the error box.
 */
#include "application.h"

#include "exception.h"
#include "form.h"
#include "null_backend.h"

#include <gtest/gtest.h>

TEST(TitleFromFileName, TakesTheNameUpToItsFirstDotInLowerCase) {
    struct Case {
        const char* fileName;
        char separator;
        const char* title;
    };
    // The folder part goes first, so the dot in host.d cuts nothing; the name then ends at its own
    // first dot, and my.tool.exe gives "my". The first letter keeps its case while the rest is
    // lowered: VANTREL gives "Vantrel", but vantrel stays as it is. A name that begins with its
    // dot leaves an empty title.
    const Case cases[] = {
        {"C:\\Games\\Host\\Vantrel.exe", '\\', "Vantrel"},
        {"C:\\Games\\Host\\VANTREL.EXE", '\\', "Vantrel"},
        {"C:\\Games\\my.tool.exe", '\\', "my"},
        {"/opt/host/vantrel", '/', "vantrel"},
        {"/opt/host.d/VanTrel", '/', "Vantrel"},
        {"vantrel", '/', "vantrel"},
        {"/opt/.hidden", '/', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleFromFileName(c.fileName, c.separator), c.title) << c.fileName;
    }
}

TEST(AsSentence, EndsTheMessageWithOneFullStop) {
    EXPECT_EQ(AsSentence("Disk full"), "Disk full.");
    EXPECT_EQ(AsSentence("Disk full."), "Disk full.");
    EXPECT_EQ(AsSentence(""), ".");
}

namespace {

// An application over the headless backend, as the global Application.
class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() {
        auto backend = std::make_unique<NullBackend>();
        // Taken before the move, because the local pointer no longer leads to the backend
        // afterwards. It owns nothing, so a test must not read through it once the application is
        // reset.
        null = backend.get();
        application = std::make_unique<TApplication>(std::move(backend), "Vantrel");
    }

    NullBackend* null;
    std::unique_ptr<TApplication> application;
};

constexpr const char* kLayout = R"(object Test: TTestForm
  Caption = 'Test'
  object Fails: TButton
    Caption = 'Fails'
    OnClick = FailsClick
  end
end
)";

class TTestForm : public TForm {
public:
    TButton* Fails = nullptr;

    explicit TTestForm(TComponent* owner) : TForm(owner) {
        FormBindings bindings;
        // The two strings have to match the layout's object name and its OnClick value, and the
        // bindings must be complete before LoadLayout, which resolves the text against them.
        bindings.Component("Fails", Fails).Handler("FailsClick", this, &TTestForm::FailsClick);
        LoadLayout(kLayout, bindings);
    }
    std::string ClassName() const override { return "TTestForm"; }

    // The message has no full stop, so an error box that reads "Cannot do that." shows it went
    // through the sentence rule.
    void FailsClick(TObject* /*Sender*/) { throw Exception("Cannot do that"); }
};

} // namespace

TEST_F(ApplicationTest, IsTheApplicationUntilDeletedAndHandsTitleAndIconToThePlatform) {
    EXPECT_EQ(Application, application.get());
    EXPECT_EQ(Application->Icon.Xpm, nullptr);
    const char* const picture[] = {"1 1 1 1", ". c #FF0000", "."};
    // Set before Initialize, which is when the platform is handed the title and icon.
    Application->Icon.Xpm = picture;
    Application->Initialize();
    EXPECT_TRUE(null->Initialized);
    EXPECT_EQ(null->Application.Title, "Vantrel");
    EXPECT_EQ(null->Application.Icon.Xpm, picture);
    application.reset();
    EXPECT_EQ(Application, nullptr);
}

TEST_F(ApplicationTest, DispatchShowsWhatAHandlerThrowsAndGoesOn) {
    bool after = false;
    Application->Dispatch([] { throw Exception("Cannot do that"); });
    // Not the program's own Exception type, so Dispatch has to catch standard exceptions too. This
    // text already ends in a full stop and must not gain a second one.
    Application->Dispatch([] { throw std::runtime_error("Out of memory."); });
    Application->Dispatch([&] { after = true; });
    ASSERT_EQ(null->ErrorBoxes.size(), 2u);
    EXPECT_EQ(null->ErrorBoxes[0].Title, "Vantrel");
    EXPECT_EQ(null->ErrorBoxes[0].Text, "Cannot do that.");
    EXPECT_EQ(null->ErrorBoxes[1].Text, "Out of memory.");
    EXPECT_TRUE(after);
}

TEST_F(ApplicationTest, RunWithoutAFormReturnsAtOnce) {
    Application->Run();
    EXPECT_FALSE(null->LoopRan);
}

TEST_F(ApplicationTest, RunShowsTheFirstFormCreatedAndRunsTheLoopWithItOnTheScreen) {
    TTestForm* first = nullptr;
    TTestForm* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), first);
    bool looked = false;
    // Runs while Run is in its loop, the only time the forms can be seen in use. The peers are
    // indexed in creation order, and looked guards against a step that never ran.
    null->UserActions.push_back([&] {
        EXPECT_TRUE(null->Forms.at(0)->Shown);
        EXPECT_FALSE(null->Forms.at(1)->Shown);
        looked = true;
    });
    Application->Run();
    EXPECT_TRUE(null->LoopRan);
    EXPECT_TRUE(looked);
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheLoopAndClosingAnotherDoesNot) {
    TTestForm* main = nullptr;
    TTestForm* other = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(other);
    // Run shows the main form only, so the other one has to be shown here before it can be closed.
    other->Show();
    bool stillRunning = false;
    null->UserActions = {[&] { null->Forms.at(1)->CloseRequested(); }, [&] { stillRunning = true; },
                         [&] { null->Forms.at(0)->CloseRequested(); },
                         [] { FAIL() << "the loop went on"; }};
    Application->Run();
    EXPECT_TRUE(stillRunning) << "closing the other form ended the loop";
    EXPECT_FALSE(main->Visible());
    // Four steps were queued and three taken; the one left is the failing step, which a loop that
    // had not ended would have reached.
    EXPECT_EQ(null->UserActions.size(), 1u);
}

TEST_F(ApplicationTest, AClickWhoseHandlerThrowsShowsTheErrorBoxAndTheLoopGoesOn) {
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    bool after = false;
    // Control 0 is the layout's single button, so this click runs FailsClick from inside the loop.
    null->UserActions = {[&] { null->Forms.at(0)->Controls.at(0)->Clicked(); },
                         [&] { after = true; }};
    Application->Run();
    ASSERT_EQ(null->ErrorBoxes.size(), 1u);
    EXPECT_EQ(null->ErrorBoxes[0].Text, "Cannot do that.");
    EXPECT_TRUE(after);
}

TEST_F(ApplicationTest, AMainFormDeletedIsForgottenAndRunReturnsAtOnce) {
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    // Deleted behind the application's back: unless the form's end clears MainForm, Run would go
    // on to use a dead object.
    delete form;
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->Run();
    EXPECT_FALSE(null->LoopRan);
}
