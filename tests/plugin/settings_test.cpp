// Backup settings in the ini file, backup names, the next index, and backup
// rounds against the fake host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "fakehost.h"
#include "ini.h"
#include "server.h"
#include "settings.h"
#include "testfiles.h"
#include "timer.h"

namespace {

// Each test points the ini directory at its own temporary folder and puts the earlier directory
// back afterwards, so no shared ini file is read or written.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kept = GetIniDirectory();
        SetIniDirectory(dir.path());
    }
    void TearDown() override { SetIniDirectory(kept); }
    std::string kept;
    // The ini file that Load and Save use, under this name in the test's folder.
    std::string ini() const { return dir.file("Hubrik98.ini"); }
    TempDir dir;
};

TEST_F(SettingsTest, Defaults) {
    TBrimstowSettings s;
    EXPECT_EQ(s.BackUpInterval, 15);
    EXPECT_TRUE(s.SetSaveOn);
    EXPECT_TRUE(s.CreateBackupDirectory);
    EXPECT_EQ(s.NumberOfBackupFiles, 3);
    EXPECT_EQ(s.BackupDirectory, HostProgramFolder());
    // The default folder ends in '/', so a file name can be appended to it directly.
    EXPECT_EQ(s.BackupDirectory.back(), '/');
    s.Load();  // no ini file: the defaults stay
    EXPECT_EQ(s.BackUpInterval, 15);
    EXPECT_EQ(s.BackupDirectory, HostProgramFolder());
}

TEST_F(SettingsTest, LoadReadsHoldsAndDefaults) {
    // In these cases, an empty value keeps the default, and a non-empty value other than True,
    // such as yes or no, reads as false. A number that does not parse keeps its default. Intervals
    // below 1 become 1 and those past 28800 become 28800. Counts of 0 become 1 and 11 becomes 10,
    // but 70000, too large for the 16-bit count, gives the default 3.
    const struct {
        const char* lines;
        std::int32_t interval;
        std::uint16_t count;
        bool saveOn, useFolder;
        const char* folder;  // "" : the default
    } cases[] = {
        {"BackupDirectory=/b/\nNumberOfBackupFiles=5\nBackUpInterval=2\nSetSaveOn=False\nCreateBackupDirectory=True\n",
         2, 5, false, true, "/b/"},
        {"SetSaveOn=yes\nCreateBackupDirectory=istrue\n", 15, 3, false, true, ""},
        {"SetSaveOn=\nCreateBackupDirectory=no\n", 15, 3, true, false, ""},
        {"BackUpInterval=abc\nNumberOfBackupFiles=3x\n", 15, 3, true, true, ""},
        {"BackUpInterval=0\nNumberOfBackupFiles=0\n", 1, 1, true, true, ""},
        {"BackUpInterval=99999\nNumberOfBackupFiles=11\n", 28800, 10, true, true, ""},
        {"BackUpInterval=-5\nNumberOfBackupFiles=70000\n", 1, 3, true, true, ""},
        {"BackupDirectory=\n", 15, 3, true, true, ""},
    };
    for (const auto& c : cases) {
        // An [Other] section with BackUpInterval=7 comes first, so reading the wrong section would
        // show up as 7; the lowercase [brimstow] is still found, even though Save writes
        // [Brimstow].
        writeFile(ini(), std::string("[Other]\nBackUpInterval=7\n[brimstow]\n") + c.lines);
        TBrimstowSettings s;
        s.Load();
        EXPECT_EQ(s.BackUpInterval, c.interval) << c.lines;
        EXPECT_EQ(s.NumberOfBackupFiles, c.count) << c.lines;
        EXPECT_EQ(s.SetSaveOn, c.saveOn) << c.lines;
        EXPECT_EQ(s.CreateBackupDirectory, c.useFolder) << c.lines;
        EXPECT_EQ(s.BackupDirectory, *c.folder ? std::string(c.folder) : HostProgramFolder()) << c.lines;
    }
}

TEST_F(SettingsTest, SaveWritesTheFiveKeysInOrder) {
    writeFile(ini(), "[Hubrik]\r\nX=1\r\n");
    TBrimstowSettings s;
    s.BackupDirectory = "/backups";
    s.NumberOfBackupFiles = 4;
    s.BackUpInterval = 30;
    s.SetSaveOn = false;
    s.Save();
    // Save appends its section after the existing content, following a blank line, with CRLF line
    // ends and a fixed key order; CreateBackupDirectory, untouched here, is written as its default
    // True.
    EXPECT_EQ(readFile(ini()),
              "[Hubrik]\r\nX=1\r\n\r\n[Brimstow]\r\nBackupDirectory=/backups\r\nNumberOfBackupFiles=4\r\n"
              "BackUpInterval=30\r\nSetSaveOn=False\r\nCreateBackupDirectory=True\r\n");
    // Loading from the written file gives back what was saved, so Load accepts the section name
    // and the False that Save writes.
    TBrimstowSettings back;
    back.Load();
    EXPECT_EQ(back.BackupDirectory, "/backups");
    EXPECT_EQ(back.NumberOfBackupFiles, 4);
    EXPECT_EQ(back.BackUpInterval, 30);
    EXPECT_FALSE(back.SetSaveOn);
}

TEST(BackupName, Table) {
    // The base name runs up to the first dot, and the index replaces the first character of the
    // last extension. So Demo.pcb with 2 becomes Demo.2cb, Demo.p becomes Demo.0, and a name with
    // no dot gets ".3" appended. With the folder switch on, the file goes into the backup folder,
    // joined with '/' when the folder has none; off, it stays beside the document. An empty file
    // name or an empty folder gives an empty result.
    const struct {
        bool useFolder;
        const char* folder;
        const char* document;
        int n;
        const char* want;
    } cases[] = {
        {true, "/bk/", "/work/Demo.pcb", 0, "/bk/Demo.0cb"},
        {true, "/bk", "/work/Demo.pcb", 2, "/bk/Demo.2cb"},  // joined with '/'
        {false, "/bk", "/work/Demo.pcb", 1, "/work/Demo.1cb"},
        {false, "/bk", "/work/Demo.sch.pcb", 9, "/work/Demo.9cb"},  // base to the first dot
        {false, "/bk", "/work/Demo.p", 0, "/work/Demo.0"},
        {false, "/bk", "/work/Makefile", 3, "/work/Makefile.3"},  // no dot: the whole name is the base
        {false, "/bk", "C:\\proj\\Demo.pcb", 0, "C:\\proj\\Demo.0cb"},
        {true, "/bk", "/work/", 0, ""},  // no file name
        {true, "", "/work/Demo.pcb", 0, ""},  // no folder
    };
    for (const auto& c : cases) {
        TBrimstowSettings s;
        s.CreateBackupDirectory = c.useFolder;
        s.BackupDirectory = c.folder;
        EXPECT_EQ(s.BackupName(c.document, c.n), c.want) << c.document;
    }
}

// Writes a one-byte file and sets both its access and modification times to the given seconds, so
// NextIndex sees the chosen ages.
void touch(const std::string& path, long seconds) {
    writeFile(path, "x");
    struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), t, 0);
}

TEST(NextIndex, Table) {
    // A free index below the count is taken first: 0 when none exist, 2 when only 0 and 1 do. With
    // no gap, the oldest existing backup is chosen. Files at or past the count, as left after the
    // count was lowered, still count: 4 at time 50 beats 0 at 100. Between 0 and 3, both at 100, 0
    // is returned.
    const struct {
        std::uint16_t count;
        std::vector<std::pair<int, long>> existing;  // index, age
        int want;
    } cases[] = {
        {3, {}, 0},
        {3, {{0, 100}, {1, 200}}, 2},
        {3, {{0, 100}, {1, 200}, {2, 300}}, 0},
        {3, {{0, 400}, {1, 200}, {2, 300}}, 1},
        {3, {{0, 100}, {1, 100}}, 2},  // same age: the higher index is the newest
        {3, {{0, 100}, {1, 200}, {2, 300}, {3, 100}, {4, 500}}, 0},  // lowered from 5: goes on over five
        {3, {{0, 100}, {1, 200}, {2, 300}, {3, 400}, {4, 50}}, 4},
        {1, {{0, 100}}, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TBrimstowSettings s;
        s.BackupDirectory = dir.path();
        s.NumberOfBackupFiles = c.count;
        for (auto [n, age] : c.existing) touch(s.BackupName("/w/Demo.pcb", n), age);
        EXPECT_EQ(s.NextIndex("/w/Demo.pcb"), c.want) << c.existing.size();
    }
}

// Gives the server module the name Brimstow for the backup rounds below.
class BackupModule : public TServerModule {
public:
    std::string GetModuleName() override { return "Brimstow"; }
};

class BackupRoundTest : public ::testing::Test {
protected:
    // Saves are stamped with the timer clock, so each round's files come out a minute newer than
    // the last. An interval of 1 makes every round back up, and the minute counter is reset so
    // that counting starts from zero.
    void SetUp() override {
        host = std::make_unique<FakeHost>(VORN_TOOLS_DIR);
        host->stampSavesWithTimerClock = true;
        ::testing::internal::CaptureStdout();
        module = TServerModule::Create<BackupModule>();
        ::testing::internal::GetCapturedStdout();
        std::filesystem::create_directory(dir.file("work"));
        std::filesystem::create_directory(dir.file("bk"));
        settings.BackupDirectory = dir.file("bk");
        settings.BackUpInterval = 1;
        BrimstowMinuteCounter() = 0;
    }
    void TearDown() override {
        module.reset();
        host.reset();
    }
    HostDocument& open(const std::string& name, const std::string& content) {
        writeFile(dir.file("work/" + name), content);
        return host->OpenDocument(dir.file("work/" + name));
    }
    void round() {
        clock.Advance(60000);  // saved files are stamped with this clock
        settings.TimedBackup();
    }
    ManualClock clock;
    TempDir dir;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<BackupModule> module;
    TBrimstowSettings settings;
};

TEST_F(BackupRoundTest, EachRoundRenamesSavesAndRenamesBack) {
    open("Demo.pcb", "demo");
    round();
    EXPECT_EQ(readFile(dir.file("bk/Demo.0cb")), "demo");
    EXPECT_EQ(host->Documents()[0].name, dir.file("work/Demo.pcb"));
    // The document is renamed to its backup path, saved with "Binary", and then given back its own
    // name, in that order.
    std::vector<std::string> names;
    for (const LoggedMessage& m : host->Log())
        if (m.id == RouterMsg_SetDocumentName || m.id == RouterMsg_PerformSave) names.push_back(m.shortData);
    EXPECT_EQ(names, (std::vector<std::string>{dir.file("bk/Demo.0cb"), "Binary", dir.file("work/Demo.pcb")}));
    auto save = host->Logged(RouterMsg_PerformSave);
    ASSERT_EQ(save.size(), 1u);
    EXPECT_EQ(save[0].numbers[0], 1);
    // The save goes to the host's client, aimed at the document's editor window.
    EXPECT_EQ(save[0].destModule, host->ClientId());
    EXPECT_EQ(save[0].destWindow, RouterHandleValue(host->Documents()[0].editorWindow));
}

TEST_F(BackupRoundTest, NeverOverTheDocumentItself) {
    // With the folder switch off, backups go beside the document, whose own name Demo.0cb is the
    // backup name for index 0.
    settings.CreateBackupDirectory = false;
    HostDocument& d = open("Demo.0cb", "original");
    // Older than every save of the rounds.
    struct timespec old[2] = {{1000, 0}, {1000, 0}};
    utimensat(AT_FDCWD, dir.file("work/Demo.0cb").c_str(), old, 0);
    d.content = "edited";
    // Round 1 finds index 0 taken by the document and writes 1; round 2 writes 2.
    for (int i = 0; i < 3; ++i) round();
    // Rounds 1 and 2 wrote Demo.1cb and Demo.2cb; round 3 would have reused
    // the oldest, which is the document, and skipped it.
    EXPECT_EQ(readFile(dir.file("work/Demo.1cb")), "edited");
    EXPECT_EQ(readFile(dir.file("work/Demo.2cb")), "edited");
    EXPECT_EQ(readFile(dir.file("work/Demo.0cb")), "original");
    EXPECT_EQ(host->Logged(RouterMsg_PerformSave).size(), 2u);
}

TEST_F(BackupRoundTest, NamesTooLongForTheRecordAreSkipped) {
    std::string deep = dir.file("bk/" + std::string(200, 'd'));
    std::filesystem::create_directory(deep);
    settings.BackupDirectory = deep;
    open("Demo.pcb", "x");
    // A 200-character folder plus a 44-character file name puts this backup path past 256
    // characters.
    open(std::string(40, 'n') + ".pcb", "y");  // its backup name is past 256 characters
    round();
    EXPECT_EQ(readFile(deep + "/Demo.0cb"), "x");
    EXPECT_EQ(host->Logged(RouterMsg_PerformSave).size(), 1u);
    // Both renames, out and back, belong to the first document; the long one is neither renamed
    // nor saved.
    EXPECT_EQ(host->Logged(RouterMsg_SetDocumentName).size(), 2u);
    for (const LoggedMessage& m : host->Logged(RouterMsg_SetDocumentName)) EXPECT_LT(m.shortData.size(), 257u);
}

TEST_F(BackupRoundTest, BackupsStayInTheChosenFolder) {
    open("Demo.pcb", "a");
    // The ".." document gives the name .0 inside bk, and the one ending in '/' gives no backup at
    // all, so nothing is written outside bk.
    host->OpenDocument(dir.file("work/.."));
    host->OpenDocument(dir.file("work/"));
    round();
    std::vector<std::string> made;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) made.push_back(std::filesystem::relative(e.path(), dir.path()).string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"bk/.0", "bk/Demo.0cb", "work/Demo.pcb"}));
}

TEST_F(BackupRoundTest, IntervalAndSwitch) {
    open("Demo.pcb", "a");
    // With an interval of 3, the first two rounds only count minutes; the third backs up and sets
    // the counter back to 0.
    settings.BackUpInterval = 3;
    round();
    round();
    EXPECT_TRUE(host->Logged(RouterMsg_PerformSave).empty());
    round();
    EXPECT_EQ(host->Logged(RouterMsg_PerformSave).size(), 1u);
    EXPECT_EQ(BrimstowMinuteCounter(), 0);
    settings.SetSaveOn = false;
    // With SetSaveOn off, nine more rounds neither save nor move the counter.
    for (int i = 0; i < 9; ++i) round();
    EXPECT_EQ(host->Logged(RouterMsg_PerformSave).size(), 1u);
    EXPECT_EQ(BrimstowMinuteCounter(), 0);
}

}  // namespace
