// Pass M's driver over a recording minimizer, called through its entry in
// this process: which path the device and the option letters choose, which
// records each run gets, the order and content of VC<id>, the sweep of the
// memory after each run, and a second call that starts like the first.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "driver.h"
#include "errors.h"
#include "fakeminimize.h"
#include "library.h"
#include "output.h"
#include "pass.h"
#include "passm_fixture.h"

extern "C" int VornmProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace passm {
namespace {

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        list = CreateListBox();
        status = CreateRecorder();
        dir = fs::temp_directory_path() /
              ("vorn-passm-driver-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        cwd = fs::current_path();
        fs::current_path(dir);
        fakeMin = FakeMinimizer{};
    }
    void TearDown() override {
        fs::current_path(cwd);
        fs::remove_all(dir);
        DestroyWindow(list);
        DestroyWindow(status);
        wpSetMode(0);
    }

    int run(const std::string& options) {
        fakeMin.runs.clear();
        fakeMin.held.clear();
        ClearRecordedMessages(status);
        Call call(PASSM_LIBRARY, "ignored", (dir / "design.pld").string(), options);
        return VornmProc(list, status, 2, call.argv());
    }

    HWND list = nullptr, status = nullptr;
    fs::path dir, cwd;
};

// Two sections over the device given: the levels 0 to 4 mixed, a record of
// level 2 without rows, a level 1 between records of level 2.
Bytes mixed(const std::string& part) {
    TermFrame empty = record(2, 6, {});
    return vmFile({section(part, {record(0, 1), record(2, 2), record(1, 3), record(2, 4), record(3, 5), empty},
                           tfEndOfSection),
                   section(part, {record(4, 7), record(2, 8), record(1, 9)})});
}

TEST_F(Driver, DeviceAndLettersChooseThePath) {
    const std::vector<std::string> recordRuns = {"2:2", "2:4", "3:5", "4:7", "2:8"};
    const std::vector<std::string> jointRuns = {"2:2,4", "3:5", "2:8", "4:7"};
    const struct {
        const char* device;
        const char* options;
        bool joint;
    } cases[] = {
        {"m0", "", false},
        {"m3", "", true},
        {"m5", "", true},
        {"m0", "ks", true},     // k takes s: joint minimization
        {"m0", "kr", false},    // k takes the r: record mode is not set, nothing else is
        {"m3", "kr", true},
        {"m3", "r", false},     // record mode wins over the device
        {"m5", "ksr", false},
        {"m0", "vxks", false},  // v takes x and k; the s alone means nothing
        {"m0", "zks", false},   // z takes the k
        {"m0", "k", false},     // nothing left for k to take
        {"m0", "lqs", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " \"" + c.options + "\"");
        const Bytes vm = mixed(c.device);
        writeBytes(vmName, vm);
        EXPECT_EQ(run(c.options), 0) << testing::PrintToString(ListBoxLines(list));
        EXPECT_EQ(fakeMin.runs, c.joint ? jointRuns : recordRuns);
        // Swept after each record, or after each section: a joint run
        // finds the block of the run before it in the same section.
        EXPECT_EQ(fakeMin.held, c.joint ? (std::vector<int>{0, 1, 0, 1}) : (std::vector<int>{0, 0, 0, 0, 0}));
        ASSERT_TRUE(fs::exists(vcName));
        EXPECT_FALSE(fs::exists(vmName));
        const TfContents vc = parse(readBytes(vcName));
        EXPECT_EQ(ids(vc), (std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6}, {7, 8, 9}}));
        expectCopied(vm, readBytes(vcName));
        // What the minimizer wrote back is what VC holds; the rest is as read.
        for (size_t k : {1, 3, 4}) EXPECT_EQ(vc.sections[0].frames[k].header.cnt, 1) << k;
        EXPECT_EQ(vc.sections[0].frames[5].header.cnt, 0);
        wpSetMode(0);
        fs::remove(vcName);
    }
}

TEST_F(Driver, ASecondRowGroupIsRunAgainInTheRecordPathOnly) {
    const Bytes vm = vmFile({section("m0", {record(2, 1), record(2, 2, {{{2, true}}, {{3, true}}, {{4, true}}}, 1),
                                            record(0, 3)})});
    writeBytes(vmName, vm);
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(fakeMin.runs, (std::vector<std::string>{"2:1", "2:2", "2:2"}));
    EXPECT_EQ(ids(parse(readBytes(vcName))), (std::vector<std::vector<int>>{{1, 2, 3}})) << "written once";
    writeBytes(vmName, vm);
    EXPECT_EQ(run("ks"), 0);
    EXPECT_EQ(fakeMin.runs, (std::vector<std::string>{"2:1,2"}));
    EXPECT_EQ(ids(parse(readBytes(vcName))), (std::vector<std::vector<int>>{{1, 2, 3}}));
}

TEST_F(Driver, AnUnknownLevelIsFatalInBothPaths) {
    for (const char* options : {"", "ks"}) {
        SCOPED_TRACE(options);
        writeBytes(vmName, vmFile({section("m0", {record(2, 1), record(5, 2), record(0, 3)})}));
        EXPECT_EQ(run(options), 1);
        EXPECT_EQ(ListBoxLines(list), Lines{"[1021vm] program error:  unknown minimization level"});
        EXPECT_EQ(notifications(status), std::vector<UINT>{104});
        EXPECT_FALSE(fs::exists(vmName));
        EXPECT_FALSE(fs::exists(vcName));
        SendMessage(list, LB_RESETCONTENT, 0, 0);
    }
}

TEST_F(Driver, ASecondCallStartsLikeTheFirst) {
    // Joint and listed first, then plain: no letter, record or memory of the
    // first call reaches the second.
    writeBytes(vmName, mixed("m0"));
    EXPECT_EQ(run("ksl"), 0);
    EXPECT_TRUE(fs::exists(dir / "design.lst"));
    fs::remove(dir / "design.lst");
    writeBytes(vmName, mixed("m0"));
    const int resets = fakeMin.callResets;
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(fakeMin.callResets, resets + 1);
    EXPECT_EQ(fakeMin.runs, (std::vector<std::string>{"2:2", "2:4", "3:5", "4:7", "2:8"}));
    EXPECT_FALSE(fs::exists(dir / "design.lst"));
    EXPECT_EQ(fakeMin.held, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(Driver, ADeviceRecordThatCannotBeReadIsFatal8NamingTheEntry) {
    // The library cut inside the record of m3: the entry is found, its
    // record cannot be read.
    LibraryContext whole;
    ASSERT_EQ(libOpen(1, PASSM_LIBRARY, whole), 0);
    ASSERT_EQ(libFindDevice("m3", whole), 1);
    const uint32_t offset = whole.entry.offset;
    libClose(whole);
    Bytes bytes = readBytes(PASSM_LIBRARY);
    ASSERT_GT(bytes.size(), offset + 1);
    bytes.resize(offset + 1);
    writeBytes(dir / "cut.dl", bytes);
    LibraryContext cut;
    ASSERT_EQ(libOpen(1, (dir / "cut.dl").string().c_str(), cut), 0);
    ASSERT_EQ(libFindDevice("m3", cut), 1);
    wpSetMode(1);
    errReset();
    ::testing::internal::CaptureStdout();
    bool fatal = false;
    try {
        drvReadDeviceRecord(cut);
    } catch (const PassFatal&) {
        fatal = true;
    }
    EXPECT_TRUE(fatal);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[0008vm] bad library file:  m3\n");
    libClose(cut);
    // The whole record reads.
    LibraryContext again;
    ASSERT_EQ(libOpen(1, PASSM_LIBRARY, again), 0);
    ASSERT_EQ(libFindDevice("m3", again), 1);
    drvReadDeviceRecord(again);
    EXPECT_EQ(again.device.general.arch, 3);
    libClose(again);
    errReset();
}

}  // namespace
}  // namespace passm
