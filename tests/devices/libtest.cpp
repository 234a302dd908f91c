// The pass record of the test binary and the helpers of libtest.h.
#include "libtest.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include "errors.h"
#include "files.h"
#include "image.h"
#include "library.h"
#include "output.h"
#include "window.h"

namespace {

// These strings back the pointers in table, and they are declared first so they are built before
// table's initializer uses them.
std::array<std::string, testMessageCount> texts;
// Built once at static initialization: entry n points at "t<n> ", so the tests can recognize
// message codes in the list box output.
std::array<const char*, testMessageCount> table = [] {
    std::array<const char*, testMessageCount> t{};
    for (int i = 0; i < testMessageCount; ++i) {
        texts[i] = 't' + std::to_string(i) + " ";
        t[i] = texts[i].c_str();
    }
    return t;
}();

// This is set by runPass only for the span of passEntry, and it is run by passMain.
std::function<void()> currentBody;

}  // namespace

PassInfo thePass = {PassKind::A, "va", table.data(), testMessageCount, 3, 2, "VORNT", nullptr, nullptr, nullptr};

void passReset() { libReset(); }

int passMain(int, char** argv) {
    passCopyArgs(argv);
    if (currentBody) currentBody();
    // The pass fails, returning 1, when the body counted any error.
    return errCount() != 0;
}

PassRun runPass(PassKind kind, const std::vector<std::string>& slots, const std::function<void()>& body) {
    // The tags are indexed in the order of PassKind. Copying 3 bytes takes two letters plus the
    // terminator.
    static const char* const tags[] = {"va", "vb", "vm", "vc", "sa"};
    thePass.kind = kind;
    std::memcpy(thePass.tag, tags[static_cast<int>(kind)], 3);
    std::vector<std::string> args = {"VORNT"};
    args.insert(args.end(), slots.begin(), slots.end());
    // The program name plus 8 slots: missing slots become empty strings, and any extra slots are
    // dropped.
    args.resize(9);
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    // Pass messages land in this list box. Its lines are read out before it is destroyed.
    HWND list = CreateListBox();
    currentBody = body;
    PassRun run;
    run.result = passEntry(list, nullptr, 9, argv.data(), true, fileCloseAll);
    currentBody = nullptr;
    run.lines = ListBoxLines(list);
    DestroyWindow(list);
    return run;
}

std::vector<std::string> slotsFor(const std::string& lib, const std::string& device, const std::string& mode) {
    // The job id and source name are fixed, and the options and serial slots are left empty.
    return {"tools/", lib, "123456", device, "x.pld", "", "", mode};
}

void LibTest::SetUp() {
    // The process id and test name keep each test's directory apart from the others.
    dir = std::filesystem::temp_directory_path() /
          ("vorn-devices-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
}

void LibTest::TearDown() { std::filesystem::remove_all(dir); }

std::string LibTest::build(const std::string& text, const std::string& name) {
    DescLibrary lib;
    std::vector<uint8_t> bytes;
    std::string error;
    // The stages stop at the first failure, and error holds that stage's message. The file is
    // still written, possibly empty.
    bool ok = descParse(text, "inline", lib, error) && descResolve(lib, error) && imgBuild(lib, bytes, error);
    EXPECT_TRUE(ok) << error;
    std::string path = (dir / name).string();
    writeBytes(path, bytes);
    return path;
}

std::vector<uint8_t> LibTest::readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

void LibTest::writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
