// When ORDER runs the engine's reset of the simulation state: kesta once,
// at the first signal of the run's first ORDER; the virtual build at every
// ORDER after the run's first, with its JEDEC pin marks made again.
#include "abswriter.h"
#include "driver.h"
#include "files/absfile.h"
#include "front/order.h"
#include "front/parse.h"
#include "model/engine.h"
#include "pass.h"
#include "sim_unit.h"
#include "testfiles.h"

namespace {

const std::string design = absHead("p16l8") + R"(
symbol a pin=2 type=2 flags=0x80
symbol b pin=3 type=2 flags=0x80
end
)";

int resets = 0;
int ordersAtReset = 0;  // the columns ORDER had entered at the last reset

class StateReset : public SimDesignUnit {
protected:
    StateReset() : SimDesignUnit(design) {}
    void TearDown() override {
        simSelectBuild(false);
        SimDesignUnit::TearDown();
    }

    // The resets a run of the input makes in one build.
    int run(bool virtualBuild, const std::string& si) {
        passReset();
        simSelectBuild(virtualBuild);
        resets = 0;
        writeFile("design.si", si);
        EXPECT_FALSE(fatal([&] {
            takeArgs();
            loadDesign();
            ordState().stateReset = [] {
                ++resets;
                ordersAtReset = ordCount();
            };
            simParse();
        }));
        return resets;
    }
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
        if (c.kesta) {  // right after the first signal
            EXPECT_EQ(ordersAtReset, 1);
        }
        EXPECT_EQ(run(true, c.si), c.pirla);
        if (c.pirla) {  // before the layout's signals
            EXPECT_EQ(ordersAtReset, 0);
        }
    }
}

}  // namespace
