// Model dumps of small realistic designs on the bundled parts, compared with
// the expected files of data/: registered outputs with their enables, reset
// and preset, and combinational outputs with pin feedback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_fixture.h"
#include "testfiles.h"

namespace {

class ModelDump : public ModelTest {
protected:
    void design(const char* part, std::initializer_list<const char*> lines) {
        libraryDevice(part);
        for (const char* l : lines) sym(l);
        setUp();
    }
    static std::string expected(const std::string& name) {
        return readFile(std::filesystem::path(SIM_MODEL_DATA) / name);
    }
};

TEST_F(ModelDump, RegisteredOutputsOfTheP16r8) {
    design("p16r8", {
                        "clk in=1 rhs",
                        "oe in=11 rhs",
                        "a in=2 rhs",
                        "b in=3 rhs",
                        "q0 cell=19:d lhs",
                        "q1 cell=18:d lhs",
                        "q0 in=19 rhs",   // the register's feedback: /Q
                        "q1 in=18 rhs",
                    });
    EXPECT_EQ(mdlDump(), expected("model-p16r8.txt"));
}

TEST_F(ModelDump, MacrocellsOfTheP22v10) {
    design("p22v10", {
                         "clk in=1 rhs",
                         "a in=2 rhs",
                         "b in=3 rhs",
                         "q0 cell=23:d:6 lhs",       // registered, active low
                         "q0.oe cell=23:oe lhs",
                         "q0.ar cell=23:ar lhs",
                         "q0.sp cell=23:sp lhs",      // the shared preset row: q1 takes it too
                         "q0 in=23:d rhs",           // its feedback: /Q
                         "q1 cell=22:d:7 lhs",       // registered, active high
                         "q1.oe cell=22:oe lhs",
                         "q1.ar cell=22:ar lhs",
                         "y cell=21:0:7 in=21:0 lhs rhs",   // combinational, read back at its pin
                         "y.oe cell=21:oe lhs",
                         "z cell=20:0:6 lhs",        // combinational, active low, derived enable
                         "z.oe cell=20:oe lhs",
                     });
    EXPECT_EQ(mdlDump(), expected("model-p22v10.txt"));
}

}  // namespace
