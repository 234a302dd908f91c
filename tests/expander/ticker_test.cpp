// The progress ticker of pass B on a stub clock: a mark every tick after
// more than 5 seconds, "." and "_" in turn, 71 to a line, each tick sending
// 106 twice; an error ends a pending line of marks first.
#include <gtest/gtest.h>

#include <ctime>

#include "errors.h"
#include "output.h"
#include "window.h"

namespace {

std::time_t now = 0;
std::time_t stubClock() { return now; }

class Ticker : public ::testing::Test {
protected:
    void SetUp() override {
        list = CreateListBox();
        status = CreateRecorder();
        wpSetWindow(list);
        wpClearLine();
        errReset();
        errSetStatusWindow(status);
        errSetClock(stubClock);
        now = 1000;
        errProgressStart();
    }
    void TearDown() override {
        errSetClock(nullptr);
        DestroyWindow(list);
        DestroyWindow(status);
    }
    // Advances the stub clock and ticks.
    void tickAt(std::time_t t) {
        now = t;
        errProgress();
    }
    int progressMessages() const {
        int n = 0;
        for (const MSG& m : RecordedMessages(status)) n += m.message == msgProgress && m.wParam == 1 && m.lParam == 0;
        return n;
    }
    HWND list = nullptr, status = nullptr;
};

}  // namespace

TEST_F(Ticker, MarksAfterMoreThanFiveSeconds) {
    // A 13-second run with calls every second: ticks at 6 and 12 seconds.
    for (int s = 1; s <= 13; ++s) tickAt(1000 + s);
    EXPECT_EQ(progressMessages(), 4);
    errProgressEnd();
    errProgressEnd();  // nothing pending: no second line
    EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{"._"}));
}

TEST_F(Ticker, SeventyOneMarksToALine) {
    for (int k = 1; k <= 72; ++k) tickAt(1000 + 6 * k);
    std::string first;
    for (int k = 0; k < 71; ++k) first += k % 2 == 0 ? "." : "_";
    errProgressEnd();
    EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{first, "."}));
    EXPECT_EQ(progressMessages(), 144);
}

TEST_F(Ticker, ErrorEndsThePendingMarks) {
    tickAt(1006);
    errReport(1, "VB023456");
    tickAt(1012);
    errProgressEnd();
    EXPECT_EQ(ListBoxLines(list), (std::vector<std::string>{".", "[0001vb] could not open:  VB023456", "."}));
}
