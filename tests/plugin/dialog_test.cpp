// The plug-in loaded by the fake host with its settings in the ini file:
// whole backup rounds on the manual clock, and the settings dialog driven
// through a scripted view, scripted message boxes, inputs and folder picks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "dialogs.h"
#include "fakehost.h"
#include "ini.h"
#include "msgbox.h"
#include "testfiles.h"
#include "timer.h"

namespace {

const std::string toolDir = VORN_TOOLS_DIR;
// Clock steps are in milliseconds, so minute is 60 000 and 2 * minute is one two-minute backup
// interval.
constexpr std::uint64_t minute = 60000;

// Gives each test its own settings directory with empty work and bk folders, a manual clock, the
// scripted view and scripted dialogs; the host exists only after load(), once the ini is in place.
class PluginRun : public ::testing::Test {
protected:
    // Keeps the directory that was set before the test so TearDown can put it back, then points
    // ini lookups at the test's temporary directory before anything is loaded.
    void SetUp() override {
        kept = GetIniDirectory();
        SetIniDirectory(dir.path());
        std::filesystem::create_directory(dir.file("work"));
        std::filesystem::create_directory(dir.file("bk"));
        SetDialogView(&view);
    }
    // The host goes first so the plug-in unloads while the scripted view and this test's ini
    // directory are still installed; only then are both put back.
    void TearDown() override {
        host.reset();
        SetDialogView(nullptr);
        SetIniDirectory(kept);
    }
    // Every file starts with the [Brimstow] section line and uses CRLF breaks, the form the
    // plug-in's own output is compared against.
    void writeIni(const std::string& keys) { writeFile(dir.file("Hubrik98.ini"), "[Brimstow]\r\n" + keys); }
    std::string ini() { return readFile(dir.file("Hubrik98.ini")); }
    // Builds the five keys in the order and spelling the plug-in writes them, so a test can
    // compare the whole file; standardKeys(5, 10) yields BackUpInterval=5 and
    // NumberOfBackupFiles=10 with SetSaveOn=True and the bk folder.
    std::string standardKeys(int interval, int count, const char* on = "True") {
        return "BackupDirectory=" + dir.file("bk") + "\r\nNumberOfBackupFiles=" + std::to_string(count) +
               "\r\nBackUpInterval=" + std::to_string(interval) + "\r\nSetSaveOn=" + on +
               "\r\nCreateBackupDirectory=True\r\n";
    }
    // Creates a fresh host and loads the plug-in with stdout captured and then dropped, so
    // whatever loading prints stays out of the test output.
    void load() {
        host = std::make_unique<FakeHost>(toolDir);
        host->stampSavesWithTimerClock = true;
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(host->LoadPlugin(toolDir + "/brimstow.so"));
        ::testing::internal::GetCapturedStdout();
    }
    // Writes the document under work first so the host opens a real file; the returned reference
    // is an entry of the host's document list.
    HostDocument& open(const std::string& name, const std::string& content) {
        writeFile(dir.file("work/" + name), content);
        return host->OpenDocument(dir.file("work/" + name));
    }
    // Runs the SetBrimstow command, which shows the settings dialog and returns once the scripted
    // steps close it; every test here expects 0 whether the dialog ended with OK or Cancel.
    int showSettings() { return host->ExecuteCommand("Brimstow", "SetBrimstow").result; }
    template <class T>
    static T& control(TForm& form, const char* name) {
        T* c = dynamic_cast<T*>(FindControl(form, name));
        if (!c) throw std::runtime_error(name);
        return *c;
    }

    std::string kept;
    TempDir dir;
    ManualClock clock;  // before the plug-in, so that its timer runs on it
    ScriptedView view;
    // Holds the scripted inputs, answers and folder picks and records each question and picker
    // shown; it lives through every showSettings call of a test.
    ScopedDialogs dialogs;
    std::unique_ptr<FakeHost> host;
};

TEST_F(PluginRun, BackupRoundsReuseTheOldest) {
    writeIni(standardKeys(2, 3));
    load();
    HostDocument& doc = open("Demo.pcb", "v0");
    HWND editor = doc.editorWindow;
    // Finds the document again by its editor window on each call instead of keeping doc, so the
    // change lands on the entry the host holds at that moment.
    auto setContent = [&](const std::string& c) {
        for (HostDocument& d : host->Documents())
            if (d.editorWindow == editor) d.content = c;
    };
    clock.Advance(minute);
    EXPECT_TRUE(host->Logged(RouterMsg_PerformSave).empty());  // not before the interval
    EXPECT_FALSE(std::filesystem::exists(dir.file("bk/Demo.0cb")));
    clock.Advance(minute);
    // At minute 2 the first interval has passed: slot 0 gets the unchanged v0, the slot number
    // taking the place of the extension's first letter.
    EXPECT_EQ(readFile(dir.file("bk/Demo.0cb")), "v0");
    // Each round changes the content and waits one full interval: v1 at minute 4 goes to Demo.1cb,
    // v2 at minute 6 to Demo.2cb, and v3 at minute 8 wraps to Demo.0cb because only three slots
    // exist.
    for (int round = 1; round <= 3; ++round) {
        setContent('v' + std::to_string(round));
        clock.Advance(2 * minute);
    }
    EXPECT_EQ(readFile(dir.file("bk/Demo.1cb")), "v1");
    EXPECT_EQ(readFile(dir.file("bk/Demo.2cb")), "v2");
    EXPECT_EQ(readFile(dir.file("bk/Demo.0cb")), "v3");  // the oldest, reused
    EXPECT_FALSE(std::filesystem::exists(dir.file("bk/Demo.3cb")));
    EXPECT_EQ(readFile(dir.file("work/Demo.pcb")), "v0");  // the document itself untouched
    EXPECT_EQ(host->Documents()[0].name, dir.file("work/Demo.pcb"));
    // One PerformSave per interval: at minutes 2, 4, 6 and 8.
    EXPECT_EQ(host->Logged(RouterMsg_PerformSave).size(), 4u);
}

TEST_F(PluginRun, SwitchedOffSavesNothing) {
    writeIni(standardKeys(1, 3, "False"));
    load();
    open("Demo.pcb", "x");
    // With SetSaveOn=False, thirty one-minute intervals pass without a save request or any backup
    // file.
    clock.Advance(30 * minute);
    EXPECT_TRUE(host->Logged(RouterMsg_PerformSave).empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("bk")));
}

TEST_F(PluginRun, OkStoresTheValuesAndTheIniGetsThemBackInOrder) {
    writeIni("SetSaveOn=True\r\nBackUpInterval=15\r\n");  // keys of the old file, in another order
    // The ini written just above is removed before loading, so the plug-in starts with no file at
    // all.
    std::filesystem::remove(dir.file("Hubrik98.ini"));
    load();
    // Consumed in order by the interval, count, count and folder steps below; the second entry is
    // not a number.
    dialogs.inputs = {"5", "abc", "99", dir.file("bk")};
    view.steps = {
        [](TForm&) { return 't'; },  // interval 5
        [](TForm&) { return 'n'; },  // "abc": refused
        [](TForm& f) {
            // The refused text leaves the count at 3, the value it had when the dialog opened.
            EXPECT_EQ(control<TSpinEdit>(f, "SpinEditNumberOfBackupFiles").value(), 3);
            return 'n';  // 99: held to 10
        },
        [](TForm&) { return 'f'; },
        [](TForm& f) {
            EXPECT_EQ(control<TSpinEdit>(f, "SpinEditNumberOfBackupFiles").value(), 10);
            return 'o';
        },
    };
    EXPECT_EQ(showSettings(), 0);
    // Only the bad text raised a message box; holding 99 to 10 asked nothing.
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "'abc' is not a valid integer value.");
    host->UnloadPlugin();
    // The file was gone before loading, yet after unloading it holds all five keys in the standard
    // order with the values chosen in the dialog.
    EXPECT_EQ(ini(), "[Brimstow]\r\n" + standardKeys(5, 10));
}

TEST_F(PluginRun, CancelKeepsTheStoredValues) {
    writeIni(standardKeys(7, 4));
    load();
    // 100 and 2 go into interval and count and Enable is switched off, but Cancel follows, so none
    // of it may stick.
    dialogs.inputs = {"100", "2"};
    view.steps = {
        [](TForm&) { return 't'; },
        [](TForm&) { return 'n'; },
        [](TForm&) { return 'e'; },  // Enable off
        [](TForm&) { return 'c'; },
    };
    EXPECT_EQ(showSettings(), 0);
    // Shown again: the controls hold the stored settings.
    view.steps = {[](TForm& f) {
        EXPECT_EQ(control<TSpinEdit>(f, "SpinEditBackUpInterval").value(), 7);
        EXPECT_EQ(control<TSpinEdit>(f, "SpinEditNumberOfBackupFiles").value(), 4);
        EXPECT_TRUE(control<TDialogCheckBox>(f, "CheckBrimstowOn").checked());
        return 27;  // Escape: the first cancel button, Browse
    }, [](TForm&) { return 'c'; }};
    EXPECT_EQ(showSettings(), 0);
    // Escape pressed Browse, so exactly one folder picker was shown before Cancel closed the
    // dialog.
    EXPECT_EQ(dialogs.pickers.size(), 1u);
    host->UnloadPlugin();
    EXPECT_EQ(ini(), "[Brimstow]\r\n" + standardKeys(7, 4));
}

TEST_F(PluginRun, MissingFolderIsCreatedOnlyWhenTheUserSaysYes) {
    writeIni(standardKeys(15, 3));
    load();
    // Three levels that do not exist yet, so creating the folder has to make every parent as well.
    const std::string wanted = dir.file("new/deeper/bk");
    dialogs.inputs = {wanted};
    // The first OK gets No and leaves the dialog open; the second gets Yes and the folder is made.
    dialogs.answers = {IDNO, IDYES};
    int closeTries = 0;
    view.steps = {
        [](TForm&) { return 'f'; },
        [&](TForm&) {
            ++closeTries;
            return '\r';  // OK: asked, No
        },
        [&](TForm& f) {
            ++closeTries;
            EXPECT_TRUE(f.visible());  // still open
            EXPECT_FALSE(std::filesystem::exists(wanted));
            return 'o';  // asked again, Yes
        },
    };
    EXPECT_EQ(showSettings(), 0);
    EXPECT_EQ(closeTries, 2);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0].text, "This directory does not exist.  Do you want to create it?");
    // The low four bits of the box type hold the button set, so this checks for Yes and No buttons
    // whatever icon flags are added.
    EXPECT_EQ(dialogs.questions[0].type & 0x0F, MB_YESNO);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    host->UnloadPlugin();
    EXPECT_NE(ini().find("BackupDirectory=" + wanted + "\r\n"), std::string::npos);
}

TEST_F(PluginRun, FolderThatCannotBeMadeIsRefused) {
    writeIni(standardKeys(15, 3));
    // A plain file named afile blocks the path, so afile/sub cannot be created even after the user
    // agrees.
    writeFile(dir.file("afile"), "x");
    load();
    dialogs.inputs = {dir.file("afile/sub")};
    // Yes to creating the folder, then OK on the box saying it failed.
    dialogs.answers = {IDYES, IDOK};
    view.steps = {[](TForm&) { return 'f'; }, [](TForm&) { return 'o'; },
                  [](TForm& f) {
                      EXPECT_TRUE(f.visible());
                      return 'c';  // Cancel puts the stored, existing folder back
                  }};
    EXPECT_EQ(showSettings(), 0);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[1].text, "The directory " + dir.file("afile/sub") + " could not be created.");
    host->UnloadPlugin();
    EXPECT_EQ(ini(), "[Brimstow]\r\n" + standardKeys(15, 3));
}

TEST_F(PluginRun, DisabledBackupsSkipTheFolderCheck) {
    writeIni(standardKeys(15, 3));
    load();
    // The missing folder is typed while backups are still enabled; switching them off afterwards
    // disables the folder controls, so OK neither asks about it nor creates it.
    dialogs.inputs = {dir.file("missing")};
    view.steps = {[](TForm&) { return 'f'; }, [](TForm&) { return 'e'; },
                  [](TForm& f) {
                      EXPECT_FALSE(control<TSpinEdit>(f, "SpinEditBackUpInterval").enabled);
                      EXPECT_FALSE(control<TDialogButton>(f, "BtnBrowse").enabled);
                      EXPECT_FALSE(control<TEdit>(f, "EditDirectoryPath").enabled);
                      return 'f';  // disabled: not asked
                  },
                  [](TForm&) { return 'o'; }};
    EXPECT_EQ(showSettings(), 0);
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    host->UnloadPlugin();
    EXPECT_NE(ini().find("SetSaveOn=False\r\n"), std::string::npos);
}

TEST_F(PluginRun, BrowsePicksAFolder) {
    writeIni(standardKeys(15, 3));
    load();
    // The first pick returns work; the empty second pick is a cancelled picker and must leave the
    // path as it was.
    dialogs.folders = {dir.file("work"), ""};
    view.steps = {[](TForm&) { return 'b'; }, [](TForm&) { return 'b'; },
                  [&](TForm& f) {
                      EXPECT_EQ(control<TEdit>(f, "EditDirectoryPath").text(), dir.file("work"));  // cancel kept it
                      return 'o';
                  }};
    EXPECT_EQ(showSettings(), 0);
    ASSERT_EQ(dialogs.pickers.size(), 2u);
    EXPECT_EQ(dialogs.pickers[0].title, "Select a backup folder");
    EXPECT_EQ(dialogs.pickers[0].flags, BIF_DONTGOBELOWDOMAIN | BIF_RETURNONLYFSDIRS);
    char exe[4096];
    // readlink does not terminate the buffer, so its returned length builds the string; on failure
    // n is -1, self is empty, rfind gives npos and npos + 1 wraps to 0, so the expected start is
    // empty.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string self(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    // The picker starts in the folder of the running executable, trailing slash included.
    EXPECT_EQ(dialogs.pickers[0].start, self.substr(0, self.rfind('/') + 1));
    host->UnloadPlugin();
    EXPECT_NE(ini().find("BackupDirectory=" + dir.file("work") + "\r\n"), std::string::npos);
}

TEST_F(PluginRun, HelpPagesAndTexts) {
    writeIni(standardKeys(15, 3));
    load();
    std::vector<int> pages;
    // Records the 1-based page shown and returns 0, which presses nothing, so the next step starts
    // on the same page.
    auto note = [&](TForm& f) {
        pages.push_back(control<TNotebook>(f, "NotebookHelpInformation").pageIndex() + 1);
        return 0;
    };
    view.steps = {
        [&](TForm& f) {
            EXPECT_FALSE(control<TDialogButton>(f, "BtnPreviousHelpPage").enabled);
            return '>';
        },
        note, [](TForm&) { return '>'; }, [](TForm&) { return '>'; }, [](TForm&) { return '>'; },
        [&](TForm& f) {
            note(f);
            EXPECT_FALSE(control<TDialogButton>(f, "BtnNextHelpPage").enabled);
            return '>';  // disabled: stays on page 5
        },
        note, [](TForm&) { return '<'; }, note, [](TForm&) { return 'c'; },
    };
    EXPECT_EQ(showSettings(), 0);
    // Page 1 has Previous disabled; one '>' reaches 2, three more reach 5, where Next is disabled
    // and a further '>' stays on 5, and '<' returns to 4: hence 2, 5, 5, 4.
    EXPECT_EQ(pages, (std::vector<int>{2, 5, 5, 4}));
    // paints holds the text of each rendering; the first shows the Options group with the stored
    // 15 and 3 and the first Information page.
    ASSERT_FALSE(view.paints.empty());
    const std::string& first = view.paints.front();
    for (const char* text : {"== Brimstow ==", " Options ", "[x] Enable", "Number", "Time Interval", "[15]", "[3]",
                             "Use backup folder", "[Browse...]", " Information ", "[<< Previous]", "[Next >>]", "[OK]",
                             "[Cancel]", "The Brimstow process will allow you ", "to automatically backup server files "})
        EXPECT_NE(first.find(text), std::string::npos) << text;
    // The last page as a person reads it.
    bool sawExample = false;
    // The example text lies on the last page, so every rendering is searched rather than the
    // first.
    for (const std::string& p : view.paints)
        sawExample = sawExample || (p.find("Example:") != std::string::npos &&
                                    p.find("backup files Demo.0cb, Demo.1cb ") != std::string::npos);
    EXPECT_TRUE(sawExample);
}

TEST_F(PluginRun, TimerPausesWhileTheDialogIsShown) {
    writeIni(standardKeys(2, 3));
    load();
    open("Demo.pcb", "x");
    // Interval 2: one minute is counted before the dialog opens.
    clock.Advance(minute);  // one tick counted
    view.steps = {[&](TForm&) {
        clock.Advance(10 * minute);  // no ticks while shown
        return 'c';
    }};
    EXPECT_EQ(showSettings(), 0);
    // Eleven minutes have passed on the clock, yet no save happened.
    EXPECT_TRUE(host->Logged(RouterMsg_PerformSave).empty());
    clock.Advance(minute);  // the count started again at the show
    EXPECT_TRUE(host->Logged(RouterMsg_PerformSave).empty());
    clock.Advance(minute);
    // Two minutes after the dialog closed the interval is complete; had the minute before the show
    // still counted, the save would already have come one step earlier.
    EXPECT_EQ(host->Logged(RouterMsg_PerformSave).size(), 1u);
}

TEST_F(PluginRun, NoPersonMeansCancel) {
    writeIni(standardKeys(15, 3));
    load();
    // A view with no person answers the dialog as Cancel, so the stored settings stay.
    auto headless = makeHeadlessView(stdout, stderr);
    SetDialogView(headless.get());
    EXPECT_EQ(showSettings(), 0);
    // The scripted view is reinstalled before headless is destroyed at the end of the test body,
    // so no later dialog call reaches a destroyed view.
    SetDialogView(&view);
    host->UnloadPlugin();
    EXPECT_EQ(ini(), "[Brimstow]\r\n" + standardKeys(15, 3));
}

}  // namespace
