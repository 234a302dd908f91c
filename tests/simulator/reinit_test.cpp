// When ORDER runs the engine's reset of the simulation state: kesta once,
// at the first signal of the run's first ORDER; the virtual build at every
// ORDER after the run's first, with its JEDEC pin marks made again.
#include <unistd.h>

#include <filesystem>

#include "abswriter.h"
#include "absfile.h"
#include "driver.h"
#include "engine.h"
#include "order.h"
#include "parse.h"
#include "pass.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

const char* const design = R"(
header part=p16l8 design=demo
pseudo
symbol a pin=2 type=2 flags=0x80
symbol b pin=3 type=2 flags=0x80
end
)";

int resets = 0;
int ordersAtReset = 0;  // the columns ORDER had entered at the last reset

class StateReset : public SimUnit {
protected:
    void SetUp() override {
        SimUnit::SetUp();
        old = fs::current_path();
        fs::current_path(dir.path());
        absWriteFile("design.abs", design);
    }
    void TearDown() override {
        simSelectBuild(false);
        fs::current_path(old);
        SimUnit::TearDown();
    }

    // The resets a run of the input makes in one build.
    int run(bool virtualBuild, const std::string& si) {
        passReset();
        simSelectBuild(virtualBuild);
        resets = 0;
        writeFile("design.si", si);
        slots = {"kesta", "", VORN_TEST_LIBRARY_FILE, "", "&", dir.file("design.pld"), "", "", "0"};
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        EXPECT_FALSE(fatal([&] {
            passCopyArgs(argv.data());
            simSplitSource(slots[5].c_str());
            engLoadModel();
            absBuildFields();
            engInitModel();
            ordState().stateReset = [] {
                ++resets;
                ordersAtReset = ordCount();
            };
            simParse();
        }));
        return resets;
    }

    TempDir dir;
    fs::path old;
    std::vector<std::string> slots;
};

TEST_F(StateReset, OncePerLoadingOrAtEveryLaterOrder) {
    struct Case {
        const char* si;
        int kesta, pirla;
    };
    const Case cases[] = {
        {"msg;\n", 0, 0},
        {"order: a, b;\n", 1, 0},
        // kesta's reset came with the first run above: once per loading.
        {"order: a, b;\nvectors:\n10\norder: b;\nvectors:\n1\n$order: a;\n", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.si);
        EXPECT_EQ(run(false, c.si), c.kesta);
        if (c.kesta) EXPECT_EQ(ordersAtReset, 1);  // right after the first signal
        EXPECT_EQ(run(true, c.si), c.pirla);
        if (c.pirla) EXPECT_EQ(ordersAtReset, 0);  // before the layout's signals
    }
}

}  // namespace
