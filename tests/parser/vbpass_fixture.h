// Pass A through VornaProc with the intermediate file read back: the dump
// of VB<id> as text or the lines of one kind, sources with every header
// item, and the library with the register-conversion test device.
#pragma once

#include <regex>

#include "output/vbfile.h"
#include "ranges_pass_fixture.h"

class VbPass : public PassAExpect {
protected:
    // Every header item; DEVICE only when a device is named.
    static std::string header(const std::string& name, const std::string& device = "") {
        std::string h = "Name " + name +
                        ";\nPartno 01;\nRevision 01;\nDate 12/15/26;\nDesigner Vorn;\nCompany Vorn;\n"
                        "Assembly Board;\nLocation U1;\n";
        return device.empty() ? h : h + "Device " + device + ";\n";
    }

    std::string dump() const {
        VbContents contents;
        std::string error;
        EXPECT_TRUE(vbReadPath(vbName, &contents, &error)) << error;
        return vbFormatText(contents);
    }
    // The dump's lines that begin with a word: "sym", "eq", "text", ...
    std::string lines(const std::string& word) const { return vbTextLines(dump(), word); }
    // The equations without their line records.
    static std::string withoutLines(const std::string& eq) { return std::regex_replace(eq, std::regex(" @[0-9]+"), ""); }
    std::string equations() const { return withoutLines(lines("eq")); }

    // Compiles a source that must give no message at all; the VB lines of
    // one kind, the equations without their line records (@line), which
    // Equation.EachEquationNamesItsFirstLine looks at.
    std::string compiled(const std::string& source, const std::string& word = "eq", const std::string& options = "",
                         const std::string& device = "p22v10") {
        return withoutLines(compiledWithLines(source, word, options, device));
    }
    std::string compiledWithLines(const std::string& source, const std::string& word = "eq",
                                  const std::string& options = "", const std::string& device = "p22v10") {
        writeSource(source);
        EXPECT_EQ(run(options, device), 0) << ::testing::PrintToString(messages());
        EXPECT_EQ(messages(), Lines{});
        return fs::exists(vbName) ? lines(word) : std::string();
    }

    // The messages of a failed run, which leaves no VB<id>.
    Lines failed(const std::string& source, const std::string& device = "p22v10") {
        writeSource(source);
        EXPECT_EQ(run("", device), 1);
        EXPECT_FALSE(fs::exists(vbName));
        return messages();
    }

    void useTestDevices() { libPath = VB_TEST_LIBRARY; }
};
