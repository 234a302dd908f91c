// The form layer: drawing as text, keys, the run loop in both views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "forms.h"

namespace {

// Flushes pending writes and rewinds, so the whole file is read from its start; 256-byte chunks
// are appended until fread returns zero.
std::string readAll(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// Anonymous temporary files standing in for a view's output and error streams, closed when the
// test ends.
struct Streams {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ~Streams() {
        std::fclose(out);
        std::fclose(err);
    }
};

// A terminal view whose person has already typed keys.
struct Typed {
    // The write end is closed before the view is made, so the view reads exactly these keys and
    // then end of input; nothing reads the pipe before that, so the keys must fit in its buffer.
    explicit Typed(const std::string& keys, FILE* out) {
        if (pipe(fds) != 0) std::abort();
        if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
        close(fds[1]);
        view = makeTerminalView(fds[0], out);
    }
    // Only the read end is left to close; the write end was closed in the constructor.
    ~Typed() { close(fds[0]); }
    int fds[2];
    std::unique_ptr<TFormView> view;
};

// Colon starts at x=30, inside Name's span 12 to 42, so it is set after Name with one space;
// Hidden is invisible, Outside starts at x=300 past the width 240, and the list box at y=64 lies
// below the client area, so none of them is drawn.
TEST(Forms, TextShowsTheControlsOfTheClientAreaInPlace) {
    TForm form("Form1", "Demo", 240, 64);
    TLabel name(&form, "Name", {12, 0, 30, 13}, "Name");
    TLabel colon(&form, "Colon", {30, 2, 4, 13}, ":");  // would run into Name
    TLabel value(&form, "Value", {12, 16, 100, 13}, "value");
    TLabel hidden(&form, "Hidden", {12, 20, 30, 13}, "hidden");
    hidden.setVisible(false);
    TLabel outside(&form, "Outside", {300, 0, 30, 13}, "outside");
    TButton go(&form, "Go", {150, 0, 60, 20}, "&Go");
    go.isDefault = true;
    TCheckBox wrap(&form, "Wrap", {150, 32, 60, 17}, "&Wrap", true);
    TMemo memo(&form, "Memo", {0, 32, 100, 32}, {"one", "two", "three"});
    TBevel bevel(&form, "Bevel", {0, 0, 240, 64});
    auto gone = std::make_unique<TLabel>(&form, "Gone", TBounds{0, 48, 30, 13}, "gone");
    // Destroyed before drawing, so it must drop out of the form's text.
    gone.reset();
    TListBox list(&form, "List", {0, 64, 240, 64});
    SendMessage(list.handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a line"));

    const std::string top = "== Demo ==\n"
                            "  Name :                 [Go]\n"
                            "  value\n"
                            "one                      [x] Wrap\n"
                            "two\n"
                            "Keys: [g/Enter] Go  [w] Wrap\n";
    EXPECT_EQ(formText(form), top);
    // Growing by 64 brings the list box at y=64 into the client area, drawn after a rule of 40
    // dashes.
    form.setHeight(form.height() + 64);
    EXPECT_EQ(formText(form), top + std::string(40, '-') + "\na line\n");
}

// Key by key: 'o' and 'O' click OK, Enter the default OK, Esc the cancel button, 'x' the check
// box; "&&More" is a literal ampersand with no key, Below at y=60 lies outside the 50-high form,
// and 'q' matches nothing.
TEST(Forms, KeysReachTheButtonsAndCheckBoxesOfTheClientArea) {
    TForm form("Form1", "Keys", 200, 50);
    TButton ok(&form, "Ok", {0, 0, 50, 20}, "&OK");
    TButton cancel(&form, "Cancel", {60, 0, 50, 20}, "Cancel");
    TButton amp(&form, "Amp", {120, 0, 50, 20}, "&&More");
    TButton below(&form, "Below", {0, 60, 50, 20}, "&Below");
    TCheckBox box(&form, "Box", {0, 25, 50, 17}, "&Xor");
    ok.isDefault = true;
    cancel.isCancel = true;
    std::string clicks;
    ok.on(TEvent::Click, [&] { clicks += "ok "; });
    cancel.on(TEvent::Click, [&] { clicks += "cancel "; });
    below.on(TEvent::Click, [&] { clicks += "below "; });
    box.on(TEvent::Click, [&] { clicks += "box "; });
    for (char key : {'o', 'O', '\r', '\x1b', 'x', 'm', 'b', 'q'}) form.keyPress(key);
    EXPECT_EQ(clicks, "ok ok ok cancel box ");
    EXPECT_TRUE(box.checked());
    EXPECT_EQ(amp.key(), 0);
    EXPECT_FALSE(form.keyPress('q'));
    // 40 more height brings Below into the client area, so 'b' now reaches it.
    form.setHeight(form.height() + 40);
    EXPECT_TRUE(form.keyPress('b'));
    EXPECT_EQ(clicks, "ok ok ok cancel box below ");
}

// The first handler throws after posting the second message; the loop writes the exception text to
// the error stream, still delivers the second message and closes once the queue is empty.
TEST(Forms, HeadlessRunDeliversThePostedMessagesThenCloses) {
    Streams s;
    TForm form("Form1", "Run", 200, 50);
    TListBox list(&form, "List", {0, 100, 200, 50});
    std::string seen;
    form.on(TEvent::Show, [&] {
        seen += "show ";
        PostMessage(form.handle(), WM_USER + 1, 0, 0);
    });
    form.on(TEvent::Activate, [&] { seen += "activate "; });
    form.on(TEvent::Close, [&] { seen += "close "; });
    form.onMessage(WM_USER + 1, [&](WPARAM, LPARAM) {
        seen += "first ";
        SendMessage(list.handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line one"));
        PostMessage(form.handle(), WM_USER + 2, 0, 0);
        throw std::runtime_error("first failed");
    });
    form.onMessage(WM_USER + 2, [&](WPARAM, LPARAM) {
        seen += "second ";
        SendMessage(list.handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line two"));
    });
    auto view = makeHeadlessView(s.out, s.err);
    runForm(form, *view);
    EXPECT_EQ(seen, "show activate first second close ");
    EXPECT_TRUE(form.closed());
    // The list box lies outside the client area, yet headless its lines stream.
    EXPECT_EQ(readAll(s.out), "line one\nline two\n");
    EXPECT_EQ(readAll(s.err), "first failed\n");
}

// One form, three runs with fresh views: "zo" gives OK's 1, Esc clicks the cancel button for 2,
// and "z" alone reaches end of input with no button pressed, giving 0.
TEST(Forms, ModalRunEndsWithTheResultOfTheButtonPressed) {
    Streams s;
    TForm form("Form1", "Modal", 200, 50);
    TButton ok(&form, "Ok", {0, 0, 50, 20}, "&OK");
    TButton cancel(&form, "Cancel", {60, 0, 50, 20}, "Cancel");
    ok.modalResult = 1;
    cancel.modalResult = 2;
    cancel.isCancel = true;
    struct Case {
        const char* keys;
        int result;
    } cases[] = {{"zo", 1}, {"z\x1b", 2}, {"z", 0}};
    for (const Case& c : cases) {
        Typed typed(c.keys, s.out);
        EXPECT_EQ(runModal(form, *typed.view), c.result) << c.keys;
        EXPECT_TRUE(form.closed());
    }
    EXPECT_NE(readAll(s.out).find("Keys: [o] OK  [Esc] Cancel"), std::string::npos);
}

// The list box at y=40 stays below the 40-high form until More grows it; "hidden" is added at Show
// while it is out of view.
TEST(Forms, TerminalShowsListLinesAsTheyComeOnlyWhileTheListIsInView) {
    Streams s;
    TForm form("Form1", "Lines", 200, 40);
    TListBox list(&form, "List", {0, 40, 200, 40});
    TButton more(&form, "More", {0, 0, 50, 20}, "&More");
    auto add = [&](const char* line) { SendMessage(list.handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line)); };
    more.on(TEvent::Click, [&] {
        form.setHeight(form.height() + 40);
        add("shown");
    });
    form.on(TEvent::Show, [&] { add("hidden"); });
    Typed typed("m", s.out);
    runForm(form, *typed.view);
    std::string out = readAll(s.out);
    EXPECT_EQ(out.find("hidden\n"), out.rfind("hidden\n")) << out;  // only in the paint after More
    EXPECT_NE(out.find("\nshown\n"), std::string::npos) << out;
    // "shown" is added once the list is in view and is printed as it comes, ahead of the repaint
    // that first shows "hidden".
    EXPECT_LT(out.find("shown"), out.find("hidden")) << out;
}

}  // namespace
