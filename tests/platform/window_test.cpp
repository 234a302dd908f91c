// Windows and messages: dead handles are harmless, posted messages wait for
// the pump, the list box keeps its lines.
#include <gtest/gtest.h>

#include "window.h"

// A null handle and a destroyed handle both give 0 from SendMessage and false from PostMessage. On
// a live list box, 0 is instead the index of the first added line.
TEST(Window, NullAndDestroyedWindowsAnswerZero) {
    EXPECT_EQ(SendMessage(nullptr, LB_ADDSTRING, 0, 0), 0);
    HWND lb = CreateListBox();
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);
    DestroyWindow(lb);
    EXPECT_FALSE(IsWindow(lb));
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(PostMessage(lb, WM_USER, 0, 0));
}

// PostMessage only queues the message; the recorder sees it once PumpMessages runs. After
// PostQuitMessage, PumpMessages returns false and QuitPosted yields the exit code. ClearQuit drops
// the pending quit so later pumps are not stopped.
TEST(Window, PostedMessagesWaitForThePump) {
    HWND rec = CreateRecorder();
    EXPECT_TRUE(PostMessage(rec, 8888, 1, 2));
    EXPECT_TRUE(RecordedMessages(rec).empty());
    EXPECT_TRUE(PumpMessages());
    ASSERT_EQ(RecordedMessages(rec).size(), 1u);
    EXPECT_EQ(RecordedMessages(rec)[0].message, 8888u);
    PostQuitMessage(3);
    int code = 0;
    EXPECT_FALSE(PumpMessages());
    EXPECT_TRUE(QuitPosted(&code));
    EXPECT_EQ(code, 3);
    ClearQuit();
    DestroyWindow(rec);
}

// LB_ADDSTRING returns the new line's index, and an out-of-range LB_SETCURSEL gives LB_ERR.
// LB_GETTEXT returns the length without the terminator, so "two" gives 3 and fits the 8-byte
// buffer. The observer sees each added line in order.
TEST(Window, ListBoxMessages) {
    HWND lb = CreateListBox();
    std::vector<std::string> seen;
    ListBoxSetObserver(lb, [&](const std::string& s) { seen.push_back(s); });
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 0);
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 5, 0), LB_ERR);
    char buf[8];
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 3);
    EXPECT_STREQ(buf, "two");
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    DestroyWindow(lb);
}

// Windows are found by class name, and destroying the focused window leaves no focus.
TEST(Window, FindByClassAndFocus) {
    EXPECT_EQ(FindWindow("Hubrik Main Window", nullptr), nullptr);
    HWND host = CreateRecorder("Hubrik Main Window", "Hubrik");
    EXPECT_EQ(FindWindow("Hubrik Main Window", nullptr), host);
    SetFocus(host);
    EXPECT_EQ(GetFocus(), host);
    DestroyWindow(host);
    EXPECT_EQ(GetFocus(), nullptr);
}
