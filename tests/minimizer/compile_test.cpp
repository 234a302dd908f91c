// Passes A, B and M through their entries on one design, as the compile
// driver runs them: VM<id> from pass B becomes VC<id>, by the copy when an
// output asks for minimizing, by the rename when none does.
#include <dlfcn.h>

#include "loop/bridge.h"
#include "cubes/complement.h"
#include "cubes/memnodes.h"
#include "passlibrary.h"
#include "passm_fixture.h"
#include "cubes/tautology.h"
#include "truth.h"

namespace passm {
namespace {

// The fixture adds passes A and B to the pass M that the base fixture loads. All three run in the
// same directory `dir` and report to the same list box, and `entry` (pass M) comes from the base
// class.
class Compile : public PassLibraryTest {
protected:
    // Both libraries open with RTLD_NOW, so an unresolved symbol fails at dlopen rather than at
    // the first call, and with RTLD_LOCAL, so neither library's symbols resolve the other's. Each
    // handle is pushed before its dlsym, so TearDown closes it even when the symbol assertion ends
    // SetUp early.
    void SetUp() override {
        load(VORNM3_PATH, "VornmProc", "vorn-compile-m");
        for (auto [path, name, slot] : {std::tuple{VORNA3_PATH, "VornaProc", &entryA},
                                        std::tuple{VORNB3_PATH, "VornbProc", &entryB}}) {
            void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(lib, nullptr) << dlerror();
            libs.push_back(lib);
            *slot = reinterpret_cast<Entry>(dlsym(lib, name));
            ASSERT_NE(*slot, nullptr);
        }
    }
    // The base teardown runs first, while A and B are still mapped; the handles close afterwards.
    void TearDown() override {
        PassLibraryTest::TearDown();
        for (void* lib : libs) dlclose(lib);
    }

    // Builds the nine slots every entry takes: title, the directory with a trailing slash, library
    // path, job id, "&", the design path, options, "serial" and "0". argc 9 matches that count,
    // and argv ends with a null after them. The pointers point into `slots`, which outlives the
    // call. The list box is cleared first, so the lines printed on a failure are this call's only.
    int call(Entry e, const std::string& title, const std::string& jobId, const std::string& libPath,
             const std::string& options = "") {
        std::vector<std::string> slots = {title, dir.string() + "/", libPath, jobId, "&",
                                          (dir / "design.pld").string(), options, "serial", "0"};
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        return e(list, status, 9, argv.data());
    }

    // Passes A and B on the source; VM<id> is kept as pass B wrote it.
    Bytes passesAB(const std::string& source, const std::string& optionsA = "") {
        // The source goes in as VA023456. Pass A is called with job id 123456 and pass B with
        // 023456, and B's output is read back as VM023456.
        writeFile("VA023456", source);
        EXPECT_EQ(call(entryA, "VORNA", "123456", VORN_LIBRARY_PATH, optionsA), 0)
            << testing::PrintToString(ListBoxLines(list));
        EXPECT_EQ(call(entryB, "VORNB", "023456", VORN_LIBRARY_PATH), 0) << testing::PrintToString(ListBoxLines(list));
        return readBytes("VM023456");
    }

    // Null until SetUp resolves them.
    Entry entryA = nullptr, entryB = nullptr;
    // Handles from dlopen, closed in TearDown.
    std::vector<void*> libs;
};

// The MIN statements come before the equations. For example "MIN x = 2;\nMIN y = 1;\n" gives x
// level 2 and y level 1, and states no level for z.
std::string design(const std::string& minStatements) {
    return "Name compile;\nPartno 01;\nRevision 01;\nDate 12/16/26;\nDesigner Vorn;\nCompany Vorn;\n"
           "Assembly Board;\nLocation U1;\nDevice p22v10;\n"
           "PIN 2 = a;\nPIN 3 = b;\nPIN 4 = c;\nPIN 23 = x;\nPIN 22 = y;\nPIN 21 = z;\n" +
           minStatements + "x = a & b # a & !b;\ny = a # b & c;\nz = !a & c;\n";
}

// A level-2 output makes pass B mark VM's header with '.', and pass M then consumes VM and writes
// VC by the copy. Frames are matched by index k in VM and VC, so the test relies on VC keeping
// VM's frame order.
TEST_F(Compile, ALevelTwoOutputTakesTheCopy) {
    const Bytes vm = passesAB(design("MIN x = 2;\nMIN y = 1;\n"));
    ASSERT_FALSE(vm.empty());
    const TfContents in = parse(vm);
    ASSERT_EQ(in.sections.size(), 1u);
    EXPECT_EQ(in.sections[0].header.fmt[0], '.');
    EXPECT_EQ(call(entry, "VORNM", "023456", VORN_LIBRARY_PATH), 0) << testing::PrintToString(ListBoxLines(list));
    EXPECT_FALSE(fs::exists("VM023456"));
    ASSERT_TRUE(fs::exists("VC023456"));
    const Bytes vc = readBytes("VC023456");
    expectCopied(vm, vc);
    // The records of levels 0 and 1 go over as their bytes.
    int kept = 0;
    const TfContents out = parse(vc);
    for (size_t k = 0; k < in.sections[0].frames.size(); ++k)
        if ((in.sections[0].frames[k].header.fflags & tfMinMask) <= 1) {
            EXPECT_EQ(in.sections[0].frames[k].body, out.sections[0].frames[k].body) << k;
            ++kept;
        }
    // Guards against the loop passing with no level-0 or level-1 frame to compare.
    EXPECT_GT(kept, 0);
}

// Every output is at level 1 or below, so the header starts with ':'. VC must then equal VM byte
// for byte, even when the library path does not exist or VC is already an empty directory.
TEST_F(Compile, OnlyLevelsZeroAndOneTakeTheRename) {
    const struct {
        const char* name;
        const char* libPath;
        bool vcIsEmptyDirectory;
    } cases[] = {
        {"plain", VORN_LIBRARY_PATH, false},
        {"no library at the path", "/nonexistent/vorn.dl", false},
        {"VC an empty directory", VORN_LIBRARY_PATH, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes vm = passesAB(design("MIN x = 1;\n"));
        ASSERT_FALSE(vm.empty());
        EXPECT_EQ(parse(vm).sections[0].header.fmt[0], ':');
        // The empty directory occupies VC's name before pass M runs, and the rename must still
        // produce a file with VM's bytes.
        if (c.vcIsEmptyDirectory) fs::create_directory("VC023456");
        EXPECT_EQ(call(entry, "VORNM", "023456", c.libPath), 0) << testing::PrintToString(ListBoxLines(list));
        EXPECT_FALSE(fs::exists("VM023456"));
        EXPECT_EQ(readBytes("VC023456"), vm);
        // Removed at the end of each case, so the next case starts without VC.
        fs::remove("VC023456");
    }
}

// x, y and z get levels 4, 3 and 2. Each record must keep its function under both option strings,
// and only the run with empty options is held to the row-count bound.
TEST_F(Compile, MinimizedRecordsKeepTheirFunctions) {
    // Levels 4, 3 and 2 on the record path and jointly.
    for (const char* options : {"", "ks"}) {
        SCOPED_TRACE(options);
        const Bytes vm = passesAB(design("MIN x = 4;\nMIN y = 3;\nMIN z = 2;\n"));
        ASSERT_FALSE(vm.empty());
        ASSERT_EQ(call(entry, "VORNM", "023456", VORN_LIBRARY_PATH, options), 0)
            << testing::PrintToString(ListBoxLines(list));
        const Bytes vc = readBytes("VC023456");
        expectCopied(vm, vc);
        const TfContents in = parse(vm), out = parse(vc);
        size_t minimized = 0;
        for (size_t k = 0; k < in.sections[0].frames.size(); ++k) {
            const TermFrame &a = in.sections[0].frames[k], &b = out.sections[0].frames[k];
            EXPECT_TRUE(sameFunction(a, b)) << "record " << k;
            const int level = a.header.fflags & tfMinMask;
            // The bool counts 1 for each record at level 2 or above.
            minimized += level >= 2;
            // One record at a time, levels 3 and 4 never add rows.
            if (std::string(options).empty() && level >= 3) {
                EXPECT_LE(b.header.cnt, a.header.cnt) << "record " << k;
            }
        }
        EXPECT_GE(minimized, 3u);
        fs::remove("VC023456");
    }
}

// The off-set of every level-4 record of the examples, compiled with that
// level as the default: with F and D it fills the space (tautology), and no
// row of it meets a row of F or D (the evaluator of truth.h).
TEST_F(Compile, TheOffSetsOfTheExamplesLevelFourRecordsComplementThem) {
    // Counts the records checked, so an examples directory without any level-4 record fails the
    // test.
    int records = 0;
    for (const auto& e : fs::directory_iterator(VORN_EXAMPLES)) {
        if (e.path().extension() != ".pld") continue;
        SCOPED_TRACE(e.path().filename().string());
        // "m4" goes to pass A as its options, and the level-4 frames are then picked by their
        // min-level bits.
        TfContents vm = parse(passesAB(readFile(e.path()), "m4"));
        for (TfSection& s : vm.sections) {
            for (TermFrame& f : s.frames) {
                // Records at other levels and records with no rows are skipped.
                if ((f.header.fflags & tfMinMask) != 4 || f.header.cnt == 0) continue;
                // Memory, cube and bridge state are reset before each record, so each PLA is built
                // from a clean state.
                memInit();
                cubeReset();
                bridgeReset();
                TermFrame* one[] = {&f};
                // The PLA of type F|D is built from this one frame, and plaFinish derives the
                // off-set R.
                Pla* pla = plaNew(plaTypeF | plaTypeD);
                ASSERT_TRUE(plaBuild(pla, 4, one));
                ASSERT_TRUE(plaFinish(pla, 4, one));
                const int n = cubeInfo.numBinary;
                // Both tables have numBinary inputs and numBinary outputs, and each row is entered
                // with its printed cube and "1".
                PackedRows fd(n, n), r(n, n);
                for (const Cover* A : {pla->F, pla->D})
                    for (int i = 0; i < A->count; ++i) fd.addText(cubePrint(coverCube(A, i)) + "\n", "1");
                for (int i = 0; i < pla->R->count; ++i) r.addText(cubePrint(coverCube(pla->R, i)) + "\n", "1");
                EXPECT_FALSE(r.meets(fd)) << f.header.ptmax;
                EXPECT_TRUE(tautology(cubeListOf(pla->F, pla->D, pla->R))) << f.header.ptmax;
                // Frees every block and resets the cube state before the next record's memInit.
                memFreeAll();
                cubeReset();
                ++records;
            }
        }
        // VM is removed, so the next example starts without it.
        fs::remove("VM023456");
    }
    EXPECT_GT(records, 0);
}

}  // namespace
}  // namespace passm
