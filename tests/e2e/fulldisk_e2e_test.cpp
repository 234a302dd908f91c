// A compile whose outputs land on a full disk: passes A, B, M and C through
// their entries on a source in a small tmpfs that is filled after a first,
// good compile. The second compile fails with a disk write error naming the
// output that could not be written, every file of the first compile stays
// as it was, and no temporary of the failed one is left. One case for each
// writer whose output is staged (the fitter PLA's .tt2 copy, on a test part
// no source reaches, is a case of tests/fusemap/writers/fitter_pass_test).
#include <cerrno>
#include <cstring>
#include <functional>

#include "compile_fixture.h"
#include "tmpfs.h"

namespace {

namespace fs = std::filesystem;

class FullDisk : public Compile {
protected:
    // The four passes on source, passes A, B and M with the options early;
    // pass C runs in passCDir, its input moved there, after beforePassC.
    // "Success." or the last message.
    std::string compileAt(const fs::path& source, const std::string& early, const std::string& options,
                          const fs::path& passCDir, const std::function<void()>& beforePassC = {}) {
        log.clear();
        writeFile(dir / "VA023456", readFile(source));
        auto slots = [&](const char* title, const std::string& opts, const char* id) {
            return std::vector<std::string>{title, dir.string() + "/", libPath, id,  "&",
                                            source.string(), opts, "serial", "0"};
        };
        int failed = callEntry(entries[0], slots("VORNA", early, "123456")) ||
                     callEntry(entries[1], slots("VORNB", early, "023456")) ||
                     callEntry(entries[2], slots("VORNM", early, "023456"));
        if (!failed) {
            if (passCDir != dir) {
                fs::copy_file(dir / "VC023456", passCDir / "VC023456");
                fs::remove(dir / "VC023456");
                fs::current_path(passCDir);
            }
            if (beforePassC) beforePassC();
            failed = callEntry(entry, slots("VORNC", options, "023456"));
            fs::current_path(dir);
        }
        const std::vector<std::string> lines = ListBoxLines(list);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        return failed ? (lines.empty() ? std::string("failed") : lines.back()) : "Success.";
    }
};

TEST_F(FullDisk, EveryStagedOutputKeepsTheLastGoodFile) {
    libPath = VORN_TEST_LIBRARY_PATH;
    Tmpfs disk(dir / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root): " << std::strerror(errno);
    const std::string header =
        "Name full; Partno P; Revision 1; Date 1/1/1; Designer D; Company C; Assembly A; Location L;\n";
    const std::string hlDesign = header + "Device fpla-test;\nPIN 1 = a; PIN 2 = b; PIN 12 = x;\nx = a & b;\n";
    struct Case {
        const char* what;
        std::string source;   // a design of tests/e2e/designs, or the text itself
        std::string early;    // options of passes A, B and M
        std::string options;  // of pass C
        std::string failing;  // the file the message names
        bool passCOnDisk = false;  // and the disk filled just before pass C
        std::string code = "vc";
    } cases[] = {
        {"JEDEC", "counter.pld", "", "j", "count2.jed"},
        {"documentation", "counter.pld", "", "x", "design.doc"},
        {"fuse plot", "counter.pld", "", "f", "design.doc"},
        {"absolute", "counter.pld", "", "a", "design.abs"},
        {"Berkeley PLA", "counter.pld", "", "b", "design.pla"},
        {"PALASM", "counter.pld", "", "c", "design.pds"},
        {"EDIF", "counter.pld", "", "t", "design.edf"},
        {"PDIF", "counter.pld", "", "p", "design.pdf"},
        {"ASCII-hex", "segments.pld", "", "h", "segments.hex"},
        {"POF", "max5wide.pld", "", "j", "design.pof"},
        {"HL", hlDesign, "", "i", "full.hl"},
        {"fitter PLA", "virtual.pld", "", "b", "design.pla"},
        {"fitter command file", "counter.pld", "", "j", "runfit.$$$", true},
        {"listing", "counter.pld", "l", "l", "design.lst", false, "va"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir / "disk")) fs::remove_all(e.path());
        const fs::path source = dir / "disk" / "design.pld";
        const bool file = c.source.find('\n') == std::string::npos;
        writeFile(source, file ? readFile(std::string(E2E_DESIGNS) + "/" + c.source) : c.source);
        const fs::path passC = c.passCOnDisk ? dir / "disk" : dir;
        ASSERT_EQ(compileAt(source, c.early, c.options, passC), "Success.");
        const auto good = disk.contents();
        ASSERT_EQ(good.count(c.failing), 1u) << testing::PrintToString(good);
        auto fill = [&] { disk.fill(); };
        if (!c.passCOnDisk) fill();
        const std::string path = c.passCOnDisk ? c.failing : (dir / "disk" / c.failing).string();
        const std::string number = c.code == "va" ? "0017" : "0010";
        EXPECT_EQ(compileAt(source, c.early, c.options, passC, c.passCOnDisk ? std::function<void()>(fill) : nullptr),
                  "[" + number + c.code + "] disk write error:  " + path);
        EXPECT_EQ(disk.contents(), good);
        EXPECT_EQ(filesStartingWith(dir, ".vorn"), std::vector<std::string>{});
        EXPECT_EQ(filesStartingWith(dir, "V"), std::vector<std::string>{});
    }
}

// Pass C failing on a full disk still publishes the listing with its
// failure: the outputs it staged go first, and the space they held takes
// the listing. The disk keeps room for the listing but not for the
// documentation file (with its fuse plot) as well: the listing cannot be
// published while the outputs hold the room, and is once they are gone.
TEST_F(FullDisk, TheListingTellsOfPassCsFailure) {
    libPath = VORN_TEST_LIBRARY_PATH;
    Tmpfs disk(dir / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (it needs root): " << std::strerror(errno);
    const fs::path source = dir / "disk" / "design.pld";
    writeFile(source, readFile(std::string(E2E_DESIGNS) + "/counter.pld"));
    ASSERT_EQ(compileAt(source, "l", "lxf", dir), "Success.");
    const uintmax_t page = 4096, listing = fs::file_size(dir / "disk" / "design.lst");
    const int room = int((listing + page - 1) / page) + 1;
    const std::string doc = readFile(dir / "disk" / "design.doc");
    ASSERT_GT(doc.size(), room * page);
    disk.fill(room);
    const std::string failed = "[0010vc] disk write error:  " + (dir / "disk" / "design.lst").string();
    EXPECT_EQ(compileAt(source, "l", "lxf", dir), failed);
    const std::string text = lfLines(readFile(dir / "disk" / "design.lst"));
    EXPECT_EQ(text.substr(text.rfind("[00")), failed + "\n");
    EXPECT_EQ(filesStartingWith(dir / "disk", ".vorn"), std::vector<std::string>{});
    EXPECT_EQ(readFile(dir / "disk" / "design.doc"), doc);
}

}  // namespace
