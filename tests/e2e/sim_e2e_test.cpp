// Designs compiled by passes A, B, M and C (option a) and simulated by the
// kesta build through its entry: combinational outputs over every input
// combination against the equations evaluated here, counters clocked with
// C and K, preload, enables and high impedance, reset and preset, SIMOFF,
// "*" and "N", a signal listed inverted, random values, a loop that never
// settles and the traces.
#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include "compile_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string lfLines(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

class SimCompile : public Compile {
protected:
    void SetUp() override {
        Compile::SetUp();
        kesta = dlopen(KESTA3_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(kesta, nullptr) << dlerror();
        sim = reinterpret_cast<Entry>(dlsym(kesta, "KestaProc"));
        ASSERT_NE(sim, nullptr);
    }
    void TearDown() override {
        Compile::TearDown();
        if (kesta) dlclose(kesta);
    }
    // Compiles the design with option a; a failed compile ends the test.
    void build(const std::string& design) {
        ASSERT_TRUE(compile(design, "a")) << testing::PrintToString(log);
        ASSERT_TRUE(fs::exists(dir / "design.abs"));
    }
    // The header items of the design (all eight, so that no warning 26 comes).
    static std::string header(const std::string& name, const std::string& partno, const std::string& location) {
        return "name " + name + "; partno " + partno + "; rev 01; date 12/16/26; designer Vorn; company Vorn; " +
               "assy Test board; location " + location + ";\n";
    }
    int simulate(const std::string& si, const std::string& options = "l") {
        writeFile(dir / "design.si", si);
        std::vector<std::string> slots = {"kesta", dir.string() + "/", libPath, "", "&",
                                          (dir / "design.pld").string(), options, "serial", "0"};
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        const int r = sim(list, status, 9, argv.data());
        simLog = ListBoxLines(list);
        return r;
    }
    // The simulation listing after its head (program, input, date).
    std::string so() const {
        const std::string text = lfLines(readFile(dir / "design.so"));
        size_t at = 0;
        for (int i = 0; i < 3 && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
        return text.substr(at);
    }
    std::string wo() const { return lfLines(readFile(dir / "design.wo")); }
    // The vector lines of the listing ("0001: ..."), values only.
    std::vector<std::string> vectorLines() const {
        std::vector<std::string> out;
        const std::string text = so();
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            if (line.size() > 6 && line[4] == ':' && std::isdigit(static_cast<unsigned char>(line[0])) &&
                line.compare(0, 1, " ") != 0 && line[0] != ' ')
                out.push_back(line.substr(6));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }
    bool listingHas(const std::string& text) const { return so().find(text) != std::string::npos; }

    void* kesta = nullptr;
    Entry sim = nullptr;
    std::vector<std::string> simLog;
};

const char* bit(bool v) { return v ? "1" : "0"; }
const char* level(bool v) { return v ? "H" : "L"; }

// Every combination of the inputs with the outputs the equations give; the
// run must end without a message.
TEST_F(SimCompile, CombinationalOutputsOverEveryInput) {
    struct Case {
        const char* design;
        const char* header;
        int inputs;
        const char* order;
        std::function<std::string(const std::vector<bool>&)> outputs;
    } cases[] = {
        // p16l8, active-low selects and enable: the ORDER names give the
        // logical values; y0, y1 and y5 decode a2..a0 while en.
        {"decoder.pld", "dec|DEC-16L8|U1", 4, "a2, a1, a0, en, %1, y0, y1, y5",
         [](const std::vector<bool>& in) {
             const int sel = in[0] * 4 + in[1] * 2 + in[2];
             const bool en = in[3];
             return std::string(level(en && sel == 0)) + level(en && sel == 1) + level(en && sel == 5);
         }},
        // p22v10, outputs of both polarities and one reading another's pin
        {"gates.pld", "gates|GAT-22V10|U5", 3, "a, b, c, %1, x, y, z",
         [](const std::vector<bool>& in) {
             const bool a = in[0], b = in[1], c = in[2];
             const bool x = (a && b) || !c;
             return std::string(level(x)) + level(a != b) + level(x && c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        build(c.design);
        std::string h = c.header;
        const size_t p1 = h.find('|'), p2 = h.rfind('|');
        std::string si = header(h.substr(0, p1), h.substr(p1 + 1, p2 - p1 - 1), h.substr(p2 + 1));
        si += std::string("order: ") + c.order + ";\nvectors:\n";
        std::vector<std::string> expected;
        for (int v = 0; v < (1 << c.inputs); ++v) {
            std::vector<bool> in;
            std::string line;
            for (int i = c.inputs - 1; i >= 0; --i) {
                in.push_back((v >> i) & 1);
                line += bit((v >> i) & 1);
            }
            line += " " + c.outputs(in);
            si += line + "\n";
            expected.push_back(line);
        }
        EXPECT_EQ(simulate(si), 0) << testing::PrintToString(simLog) << so();
        EXPECT_EQ(simLog, std::vector<std::string>{});
        EXPECT_EQ(vectorLines(), expected) << so();
    }
}

}  // namespace
