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

NullBackend* StartNull(std::unique_ptr<TApplication>& application) {
    auto backend = std::make_unique<NullBackend>();
    NullBackend* null = backend.get();
    application = std::make_unique<TApplication>(std::move(backend));
    return null;
}

} // namespace

TEST(TApplication, IsTheApplicationUntilDeletedAndHandsTheTitleToThePlatform) {
    std::unique_ptr<TApplication> application;
    NullBackend* null = StartNull(application);
    EXPECT_EQ(Application, application.get());
    Application->Initialize();
    EXPECT_TRUE(null->Initialized);
    EXPECT_EQ(null->ApplicationTitle, "application_test");
    application.reset();
    EXPECT_EQ(Application, nullptr);
}

TEST(TApplication, DispatchShowsWhatAHandlerThrowsAndGoesOn) {
    std::unique_ptr<TApplication> application;
    NullBackend* null = StartNull(application);
    bool after = false;
    Application->Dispatch([] { throw Exception("Cannot do that"); });
    Application->Dispatch([] { throw std::runtime_error("Out of memory."); });
    Application->Dispatch([&] { after = true; });
    ASSERT_EQ(null->ErrorBoxes.size(), 2u);
    EXPECT_EQ(null->ErrorBoxes[0].Title, "application_test");
    EXPECT_EQ(null->ErrorBoxes[0].Text, "Cannot do that.");
    EXPECT_EQ(null->ErrorBoxes[1].Text, "Out of memory.");
    EXPECT_TRUE(after);
}

TEST(TApplication, RunWithoutAFormReturnsAtOnce) {
    std::unique_ptr<TApplication> application;
    NullBackend* null = StartNull(application);
    Application->Run();
    EXPECT_FALSE(null->LoopRan);
}
