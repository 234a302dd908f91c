// The server dialog's window parameters and the host's dialog font.
#include <gtest/gtest.h>

#include <cstring>

#include "fakehost.h"
#include "hostreq.h"
#include "serverdialog.h"
#include "server.h"

namespace {

// Each test gets a fake host and a server module created on it; TearDown drops them in the reverse
// order, so the module is gone before its host.
class ServerDialogTest : public ::testing::Test {
protected:
    // Standard output is captured around Create and then discarded, so whatever the module prints
    // on start stays out of the test output.
    void SetUp() override {
        host = std::make_unique<FakeHost>(VORN_TOOLS_DIR);
        ::testing::internal::CaptureStdout();
        module = TServerModule::Create<TServerModule>();
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        module.reset();
        host.reset();
    }
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<TServerModule> module;
};

TEST_F(ServerDialogTest, OwnedByTheHostsMainWindow) {
    TServerDialog d("D", "Dialog", 100, 50);
    EXPECT_EQ(d.Style, 0x80C80080u);
    // The owner is taken from the host's main window rather than passed in.
    EXPECT_EQ(d.Owner, host->MainWindow());
}

TEST_F(ServerDialogTest, TakesTheHostsFontWhenItHasOne) {
    TServerDialog d("D", "Dialog", 100, 50);
    TLabel label(&d, "L", {0, 0, 10, 10}, "x");
    TGroupBox group(&d, "G", {0, 20, 50, 20}, " g ");
    TButton button(&group, "B", {1, 1, 10, 10}, "&b");
    TPanel panel(&d, "P", {0, 40, 10, 10});
    // With the host offering no font, showing leaves Font null and puts no control into Fonts.
    d.DoShow();
    EXPECT_EQ(d.Font, nullptr);  // no font: the dialog keeps its own
    EXPECT_TRUE(d.Fonts.empty());

    // Twenty bytes is less than fontDescriptionSize, so the dialog cannot read a whole description
    // from this block and keeps no font.
    HGLOBAL shortFont = GlobalAlloc(GHND, 20);  // no whole description to read
    host->dialogFont = RouterHandleValue(shortFont);
    d.DoShow();
    EXPECT_EQ(d.Font, nullptr);

    // GHND gives zero-filled memory, so apart from the name written at offset 28 the description
    // is all zero bytes.
    HGLOBAL font = GlobalAlloc(GHND, fontDescriptionSize);
    std::memcpy(static_cast<char*>(GlobalLock(font)) + 28, "Tahoma", 7);
    GlobalUnlock(font);
    host->dialogFont = RouterHandleValue(font);
    d.DoShow();
    ASSERT_NE(d.Font, nullptr);
    EXPECT_NE(d.Font, font);  // a font of its own, made from the description
    // The dialog's own font holds the same name at the same offset, which shows it was built from
    // the host's description.
    EXPECT_STREQ(static_cast<char*>(GlobalLock(d.Font)) + 28, "Tahoma");
    GlobalUnlock(d.Font);
    // The button sits inside the group box, so the font also reaches nested controls; the panel is
    // expected to get none.
    for (const TControl* c : std::initializer_list<const TControl*>{&d, &label, &group, &button})
        EXPECT_EQ(d.Fonts.count(c), 1u) << c->name();
    EXPECT_EQ(d.Fonts.count(&panel), 0u);
    HGLOBAL first = d.Font;
    d.DoShow();  // each show makes a new one and frees the last
    // A size of 0 for the earlier handle is how the test sees that the next show released it.
    EXPECT_EQ(GlobalSize(first), 0u);
    // Both description blocks belong to the test and are freed here; the dialog's own font is not.
    GlobalFree(font);
    GlobalFree(shortFont);
}

TEST_F(ServerDialogTest, StatusBoxStack) {
    // Four texts are sent before any push: 100 'a' come back as 80 and 200 'b' as 128, while
    // "three" and 250 'd' are kept whole.
    host->Send(host->ClientId(), RouterMsg_SetStatusBox, std::string(100, 'a'), {1});
    host->Send(host->ClientId(), RouterMsg_SetStatusBox, std::string(200, 'b'), {2});
    host->Send(host->ClientId(), RouterMsg_SetStatusBox, "three", {3});
    host->Send(host->ClientId(), RouterMsg_SetStatusBox, std::string(250, 'd'), {4});
    // An index of -1 means nothing has been pushed yet.
    EXPECT_EQ(StatusStackIndex(), -1);
    PushStatusBoxes();
    EXPECT_EQ(StatusStackIndex(), 0);
    const TStatusStatus& e = StatusStackEntry(0);
    EXPECT_EQ(e.Boxes[0], std::string(80, 'a'));
    EXPECT_EQ(e.Boxes[1], std::string(128, 'b'));
    EXPECT_EQ(e.Boxes[2], "three");
    EXPECT_EQ(e.Boxes[3], std::string(250, 'd'));
    for (int i = 0; i < 40; ++i) PushStatusBoxes();  // past the top: nothing more is saved
    // The index still rises by one per push, from 0 to 40, even where no more entries are saved.
    EXPECT_EQ(StatusStackIndex(), 40);
}

}  // namespace
