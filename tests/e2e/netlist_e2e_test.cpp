// The schematic symbol (option p) and the netlist (option t) of designs
// compiled by passes A, B, M and C on the bundled parts and the
// device-independent target: the whole file (its date and the source's
// directory masked) as expected, written in text mode; the symbol's braces
// and brackets balance, the netlist reads as S-expressions whose references
// name its instances and the library's cells, with as many gates and nets
// as the outputs' terms give.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "jedutil.h"
#include "partmodel.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every newline is CR LF; the text comes back with LF alone.
std::string fromTextMode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ADD_FAILURE() << "a newline without CR at " << i;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// Braces and brackets outside quoted texts nest and close.
bool balanced(const std::string& text, const std::string& open, const std::string& close) {
    std::string stack;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (open.find(c) != std::string::npos) stack += c;
        const size_t k = close.find(c);
        if (k == std::string::npos) continue;
        if (stack.empty() || stack.back() != open[k]) return false;
        stack.pop_back();
    }
    return stack.empty() && !quoted;
}

// A netlist read as S-expressions: lists of atoms and quoted strings.
struct Sexp {
    std::string atom;  // empty for a list
    std::vector<Sexp> items;
};

// The whole text as one list of its top-level expressions; false when a
// parenthesis or a quote is left open or closes nothing.
bool readSexp(const std::string& text, Sexp* out) {
    std::vector<Sexp> stack(1);
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '(') {
            stack.emplace_back();
            ++i;
        } else if (c == ')') {
            if (stack.size() < 2) return false;
            Sexp done = std::move(stack.back());
            stack.pop_back();
            stack.back().items.push_back(std::move(done));
            ++i;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return false;
            stack.back().items.push_back(Sexp{text.substr(i, end + 1 - i), {}});
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '(' &&
                   text[end] != ')' && text[end] != '"')
                ++end;
            stack.back().items.push_back(Sexp{text.substr(i, end - i), {}});
            i = end;
        }
    }
    if (stack.size() != 1) return false;
    *out = std::move(stack[0]);
    return true;
}

// The second atom of every list headed by the keyword, in file order.
void named(const Sexp& e, const std::string& keyword, std::vector<std::string>& out) {
    if (e.items.size() >= 2 && e.items[0].atom == keyword) out.push_back(e.items[1].atom);
    for (const Sexp& item : e.items) named(item, keyword, out);
}

int countMatching(const std::vector<std::string>& names, const char* pattern) {
    const std::regex re(pattern);
    return int(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return std::regex_match(n, re); }));
}

// ---- the netlist read back ----

bool keywordIs(const Sexp& e, const char* keyword) {
    if (e.items.empty() || !e.items[0].atom.size()) return false;
    std::string head = e.items[0].atom;
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string want = keyword;
    for (char& c : want) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == want;
}
const Sexp* child(const Sexp& e, const char* keyword) {
    for (const Sexp& i : e.items)
        if (keywordIs(i, keyword)) return &i;
    return nullptr;
}
std::vector<const Sexp*> children(const Sexp& e, const char* keyword) {
    std::vector<const Sexp*> out;
    for (const Sexp& i : e.items)
        if (keywordIs(i, keyword)) out.push_back(&i);
    return out;
}
bool anywhere(const Sexp& e, const char* keyword) {
    if (keywordIs(e, keyword)) return true;
    for (const Sexp& i : e.items)
        if (anywhere(i, keyword)) return true;
    return false;
}

// An EDIF name: an identifier, or the identifier of a rename; "" when it
// is neither (a character EDIF does not allow).
std::string nameOf(const Sexp& e) {
    const Sexp* id = &e;
    if (keywordIs(e, "rename")) {
        if (e.items.size() != 3 || e.items[2].atom.empty() || e.items[2].atom[0] != '"') return "";
        id = &e.items[1];
    }
    const std::string& a = id->atom;
    static const std::regex identifier("&[A-Za-z0-9_]+|[A-Za-z][A-Za-z0-9_]*");
    if (!std::regex_match(a, identifier)) return "";
    std::string out = a[0] == '&' ? a.substr(1) : a;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct PortAt {
    std::string port, instance;  // no instance: a port of the design
};

// The netlist as a reader rebuilds it, or what it could not read.
struct ReadNetlist {
    std::map<std::string, std::map<std::string, std::string>> cells;  // cell -> port -> direction
    std::map<std::string, std::string> instances;                    // instance -> cell
    std::map<std::string, std::string> ports;                        // design port -> direction
    std::vector<std::vector<PortAt>> nets;
    std::map<std::pair<std::string, std::string>, int> netOf;        // (instance, port) -> net
    std::map<std::string, int> portNet;                              // design port -> net
    std::string error;
};

std::map<std::string, std::string> portsOf(const Sexp& view, std::string& error) {
    std::map<std::string, std::string> out;
    const Sexp* iface = child(view, "interface");
    if (!iface) {
        error += "a view without interface; ";
        return out;
    }
    for (const Sexp* port : children(*iface, "port")) {
        const Sexp* dir = port->items.size() > 2 ? child(*port, "direction") : nullptr;
        const std::string name = port->items.size() > 1 ? nameOf(port->items[1]) : "";
        if (name.empty() || !dir || dir->items.size() != 2) {
            error += "a port; ";
            continue;
        }
        out[name] = dir->items[1].atom;
    }
    return out;
}

ReadNetlist readNetlist(const std::string& text) {
    ReadNetlist n;
    Sexp file;
    if (!readSexp(text, &file) || file.items.size() != 1 || !keywordIs(file.items[0], "edif")) {
        n.error = "not one (edif ...) expression";
        return n;
    }
    const Sexp& edif = file.items[0];
    const Sexp* version = child(edif, "edifVersion");
    if (!version || version->items.size() != 4 || version->items[1].atom != "2" || version->items[2].atom != "0" ||
        version->items[3].atom != "0")
        n.error += "edifVersion; ";
    const Sexp* status = child(edif, "status");
    const Sexp* written = status ? child(*status, "written") : nullptr;
    const Sexp* stamp = written ? child(*written, "timeStamp") : nullptr;
    if (!stamp || stamp->items.size() != 7 ||
        !std::all_of(stamp->items.begin() + 1, stamp->items.end(),
                     [](const Sexp& i) { return std::regex_match(i.atom, std::regex("[0-9]+")); }))
        n.error += "timeStamp of six integers; ";
    if (anywhere(edif, "qualify")) n.error += "qualify; ";
    // The libraries, external or not, and their cells.
    std::map<std::string, std::map<std::string, const Sexp*>> libraries;
    for (const char* kind : {"external", "library"})
        for (const Sexp* lib : children(edif, kind)) {
            const std::string name = lib->items.size() > 1 ? nameOf(lib->items[1]) : "";
            for (const Sexp* cell : children(*lib, "cell"))
                libraries[name][cell->items.size() > 1 ? nameOf(cell->items[1]) : ""] = cell;
        }
    const Sexp* design = child(edif, "design");
    const Sexp* top = design ? child(*design, "cellRef") : nullptr;
    const Sexp* topLib = top ? child(*top, "libraryRef") : nullptr;
    if (!top || !topLib || top->items.size() < 2 || topLib->items.size() < 2 ||
        !libraries[nameOf(topLib->items[1])].count(nameOf(top->items[1]))) {
        n.error += "the design's cell; ";
        return n;
    }
    const Sexp* view = child(*libraries[nameOf(topLib->items[1])][nameOf(top->items[1])], "view");
    const Sexp* contents = view ? child(*view, "contents") : nullptr;
    if (!contents) {
        n.error += "the design's contents; ";
        return n;
    }
    n.ports = portsOf(*view, n.error);
    for (const Sexp* inst : children(*contents, "instance")) {
        const std::string name = inst->items.size() > 1 ? nameOf(inst->items[1]) : "";
        const Sexp* viewRef = child(*inst, "viewRef");
        const Sexp* cellRef = viewRef ? child(*viewRef, "cellRef") : nullptr;
        const Sexp* libRef = cellRef ? child(*cellRef, "libraryRef") : nullptr;
        if (name.empty() || !libRef || libRef->items.size() < 2) {
            n.error += "an instance; ";
            continue;
        }
        const std::string cell = nameOf(cellRef->items[1]), lib = nameOf(libRef->items[1]);
        if (!libraries.count(lib) || !libraries[lib].count(cell)) {
            n.error += "the cell " + cell + " of no library " + lib + "; ";
            continue;
        }
        const Sexp* cellView = child(*libraries[lib][cell], "view");
        if (cellView) n.cells[cell] = portsOf(*cellView, n.error);
        if (!n.instances.emplace(name, cell).second) n.error += "instance " + name + " twice; ";
    }
    for (const Sexp* net : children(*contents, "net")) {
        const Sexp* joined = child(*net, "joined");
        if (!joined || net->items.size() < 2 || nameOf(net->items[1]).empty()) {
            n.error += "a net; ";
            continue;
        }
        std::vector<PortAt> refs;
        for (const Sexp* ref : children(*joined, "portRef")) {
            const Sexp* inst = child(*ref, "instanceRef");
            PortAt at{nameOf(ref->items[1]), inst && inst->items.size() > 1 ? nameOf(inst->items[1]) : ""};
            if (at.instance.empty() ? !n.ports.count(at.port)
                                    : !n.instances.count(at.instance) ||
                                          !n.cells[n.instances[at.instance]].count(at.port))
                n.error += "the port " + at.port + " of " + at.instance + "; ";
            if (at.instance.empty())
                n.portNet[at.port] = int(n.nets.size());
            else if (!n.netOf.emplace(std::pair{at.instance, at.port}, int(n.nets.size())).second)
                n.error += "the port " + at.port + " of " + at.instance + " on two nets; ";
            refs.push_back(at);
        }
        n.nets.push_back(refs);
    }
    return n;
}

// The netlist's function: the value of each net from the levels of the
// design's input ports and the state of the registers.
class NetlistFunction {
public:
    explicit NetlistFunction(const ReadNetlist& n) : n_(n) {}
    std::map<std::string, int> inputs;     // design port -> level
    std::map<std::string, int> state;      // register instance -> Q

    // The instances of the cells that hold a state.
    std::vector<std::string> registers() const {
        std::vector<std::string> out;
        for (const auto& [name, cell] : n_.instances)
            if (n_.cells.at(cell).count("q")) out.push_back(name);
        return out;
    }
    // The value on the input port of an instance; -1 when nothing drives it.
    int input(const std::string& instance, const std::string& port, std::string& error) {
        const auto it = n_.netOf.find({instance, port});
        if (it == n_.netOf.end()) {
            error += port + " of " + instance + " unconnected; ";
            return -1;
        }
        return net(it->second, error, 0);
    }
    // The pad joined to the design's port.
    std::string padOf(const std::string& port) const {
        const auto it = n_.portNet.find(port);
        if (it == n_.portNet.end()) return "";
        for (const PortAt& r : n_.nets[size_t(it->second)])
            if (!r.instance.empty() && r.port == "pad") return r.instance;
        return "";
    }

private:
    int net(int k, std::string& error, int depth) {
        if (depth > 200) {
            error += "a loop; ";
            return -1;
        }
        const PortAt* driver = nullptr;
        int drivers = 0;
        for (const PortAt& r : n_.nets[size_t(k)]) {
            const std::string dir = r.instance.empty() ? n_.ports.at(r.port)
                                                       : n_.cells.at(n_.instances.at(r.instance)).at(r.port);
            if (r.instance.empty() ? dir == "INPUT" : dir == "OUTPUT") {
                driver = &r;
                ++drivers;
            }
        }
        if (drivers != 1) {
            error += "a net of " + std::to_string(drivers) + " drivers; ";
            return -1;
        }
        if (driver->instance.empty()) {
            if (driver->port == "vcc") return 1;
            if (driver->port == "gnd") return 0;
            if (!inputs.count(driver->port)) error += "no level for " + driver->port + "; ";
            return inputs.count(driver->port) ? inputs.at(driver->port) : -1;
        }
        const std::string& inst = driver->instance;
        const std::string& cell = n_.instances.at(inst);
        if (driver->port == "q") return state.count(inst) ? state.at(inst) : -1;
        if (driver->port == "y") {  // a pad: the level of its design port
            for (const auto& [port, netIndex] : n_.portNet)
                if (padOf(port) == inst) return inputs.count(port) ? inputs.at(port) : -1;
            error += "a pad without port; ";
            return -1;
        }
        std::vector<int> in;
        for (const auto& [port, dir] : n_.cells.at(cell)) {
            if (dir != "INPUT") continue;
            const auto it = n_.netOf.find({inst, port});
            if (it == n_.netOf.end()) {
                error += port + " of " + inst + " unconnected; ";
                return -1;
            }
            in.push_back(net(it->second, error, depth + 1));
        }
        if (std::count(in.begin(), in.end(), -1)) return -1;
        if (cell.rfind("and", 0) == 0) return std::count(in.begin(), in.end(), 0) == 0;
        if (cell.rfind("or", 0) == 0) return std::count(in.begin(), in.end(), 1) > 0;
        if (cell.rfind("xor", 0) == 0) return std::count(in.begin(), in.end(), 1) % 2;
        if (cell == "inv") return !in[0];
        if (cell == "buf") return in[0];
        error += "a gate of cell " + cell + "; ";
        return -1;
    }
    const ReadNetlist& n_;
};

// The netlist against the part as jedutil decodes it, at every level of
// the design's inputs and every value of its registers: the level each
// output's pad takes (a combinational pin now, a register after the
// clock), its enable, the registers' reset and preset, and each port's
// direction. The first difference, or "".
std::string netlistDifference(const partmodel::Design& g, const partmodel::Decoded& dec,
                              const partmodel::Part& part, const ReadNetlist& n) {
    using partmodel::Pin;
    if (!n.error.empty()) return n.error;
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const Pin& p : g.inputs)
        if (!n.ports.count(lower(p.name)) || n.ports.at(lower(p.name)) != "INPUT") return p.name + ": no input port";
    for (const Pin& o : g.outputs) {
        const auto it = n.ports.find(lower(o.name));
        if (it == n.ports.end() || (it->second != "OUTPUT" && it->second != "INOUT")) return o.name + ": no output port";
    }
    NetlistFunction fn(n);
    const std::vector<std::string> regs = fn.registers();
    std::vector<const Pin*> free;
    for (const Pin& p : g.inputs) free.push_back(&p);
    for (const Pin& o : g.outputs)
        if (o.reg) free.push_back(&o);
    for (unsigned at = 0; at < (1u << free.size()); ++at) {
        partmodel::PartModel model(dec, 0, part.pinFeedback);
        fn.inputs.clear();
        if (g.hasClock) fn.inputs["clk"] = 0;
        if (g.hasEnablePin) fn.inputs[lower(g.enableName)] = 0;
        std::string where, error;
        for (size_t k = 0; k < free.size(); ++k) {
            const Pin& p = *free[k];
            const int level = int((at >> k) & 1) ^ p.low;
            if (p.reg)
                model.preload(p.pin, level);
            else {
                model.setInput(p.pin, level);
                fn.inputs[lower(p.name)] = level;
            }
            where += " " + p.name + "=" + std::to_string(level);
        }
        model.settleSums();
        // The registers' states that show the preloaded levels at their pins.
        bool found = false;
        for (unsigned q = 0; q < (1u << regs.size()) && !found; ++q) {
            for (size_t r = 0; r < regs.size(); ++r) fn.state[regs[r]] = (q >> r) & 1;
            found = true;
            for (size_t k = 0; k < free.size(); ++k)
                if (free[k]->reg)
                    found = found && fn.input(fn.padOf(lower(free[k]->name)), "a", error) ==
                                         (int((at >> k) & 1) ^ int(free[k]->low));
        }
        if (!found) return "no register state shows the levels" + where + ": " + error;
        std::map<std::string, int> next;
        for (const std::string& r : regs) {
            next[r] = fn.input(r, "d", error);
            if (fn.input(r, "ar", error) != model.resetOn()) return "the reset of " + r + " at" + where + error;
            if (fn.input(r, "sp", error) != model.presetOn()) return "the preset of " + r + " at" + where + error;
        }
        for (const Pin& o : g.outputs) {
            const std::string pad = fn.padOf(lower(o.name));
            if (!o.reg && fn.input(pad, "a", error) != model.sumLevel(o.pin)) return o.name + " at" + where + " " + error;
            if (!(o.reg && g.hasEnablePin) && fn.input(pad, "oe", error) != model.enableOn(o.pin))
                return o.name + ".oe at" + where + " " + error;
        }
        fn.state = next;
        for (const Pin& o : g.outputs) {
            if (!o.reg) continue;
            const std::string pad = fn.padOf(lower(o.name));
            if (fn.input(pad, "a", error) != model.sumLevel(o.pin)) return o.name + ".d at" + where + " " + error;
            for (int level : {0, 1}) {
                if (!g.hasEnablePin) break;
                fn.inputs[lower(g.enableName)] = level;
                if (fn.input(pad, "oe", error) != (level == 0))
                    return o.name + ".oe with the enable pin at " + std::to_string(level);
            }
        }
    }
    return "";
}

class NetlistCompile : public Compile {
protected:
    // The output file after a compile, its date line and directory masked.
    std::string output(const std::string& name) {
        std::string text = fromTextMode(readFile(dir / name));
        text = std::regex_replace(text, std::regex(R"(\{DBtime "[^"]*"\})"), "{DBtime \"<date>\"}");
        text = std::regex_replace(text, std::regex(R"(\(timeStamp [^)]*\))"), "(timeStamp <date>)");
        const std::string where = upper((dir / "").string());
        for (size_t at; (at = text.find(where)) != std::string::npos;) text.replace(at, where.size(), "<DIR>/");
        return text;
    }
    // The design compiled with the options, and the file it gave.
    std::string compiled(const char* design, const char* options, const std::string& name) {
        log.clear();
        fs::remove(dir / name);
        EXPECT_TRUE(compile(design, options)) << testing::PrintToString(log);
        return output(name);
    }
};

TEST_F(NetlistCompile, SchematicSymbolOfEachDesign) {
    struct Case {
        const char* design;
        const char* expected;
        const char* what;
    } cases[] = {
        // clock wedge on pin 1, the gap before the plain input, registers
        // as outputs and the combinational carry as I/O; clr, a macrocell
        // pin the design only reads, an input after the gap
        {"counter.pld", "counter.pdf", "p22v10 counter"},
        // active-low inputs and outputs: apostrophes, bubbles, short lines
        {"decoder.pld", "decoder.pdf", "p16l8 decoder"},
        // COUNTER12 becomes COUNTE12; COUNTER12A finds COUNTER1 taken by a
        // short name and becomes COUNTER; enable_in is cut to ENABLE_I
        {"longnames.pld", "longnames.pdf", "long names"},
        // no left pins and no left headings; the width stays at 120
        {"outonly.pld", "outonly.pdf", "outputs only"},
        // no fixed pins: an empty rectangle
        {"virtualdev.pld", "virtualdev.pdf", "virtual"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pdf = compiled(c.design, "p", "design.pdf");
        EXPECT_TRUE(balanced(pdf, "{[", "}]")) << pdf;
        expectFile(pdf, fs::path(E2E_EXPECTED) / c.expected);
    }
}

// Each section rewrites the file: the second design block's symbol stays.
TEST_F(NetlistCompile, SchematicSymbolOfTheLastSection) {
    const std::string pdf = compiled("twoblocks.pld", "p", "design.pdf");
    EXPECT_EQ(pdf.find("{COMPONENT"), pdf.rfind("{COMPONENT")) << pdf;
    EXPECT_NE(pdf.find("{T \"P22V10\""), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("{P Z {Pt \"I/O\"}"), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("{N Y'"), std::string::npos) << pdf;
}

TEST_F(NetlistCompile, NetlistOfEachDesign) {
    struct Case {
        const char* design;
        const char* expected;
        int orGates, andGates;  // the sums of more than one product, the products of more than one literal
        const char* what;
    } cases[] = {
        // q0.d of 2 products, q1.d of 3, carry of one: each an AND gate; the
        // enables' lone 1 is VCC; the registers clocked by pin 1; clr, a
        // macrocell pin read complemented: an input-only pin (PORTLIN)
        {"counter.pld", "counter.edf", 2, 6, "p22v10 counter"},
        // registers clocked by pin 1 and enabled while pin 11 is low
        {"shifter.pld", "shifter.edf", 2, 6, "p16r8 shifter"},
        // single-product outputs: an AND gate each and no OR gate; the
        // field of the selects computes nothing and has none
        {"decoder.pld", "decoder.edf", 0, 3, "p16l8 decoder"},
        // the outputs' inverted sums read back: products of one literal
        // join their OR gates straight
        {"feedback.pld", "feedback.edf", 2, 1, "p16l8 feedback"},
        // no fixed pins: a pad per signal, the register without a clock
        // the device could name
        {"virtualdev.pld", "virtualdev.edf", 2, 2, "virtual"},
    };
    const char* const cells =
        "&(M([0-9]|[1-3][0-9]|4[0-3])|OR[0-9]+|AND[0-9]+|XOR[0-9]+|INV|BUF|DFF|TFF|JKFF|SRFF|LATCH|PORTIN|PORTLIN)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edf = compiled(c.design, "t", "design.edf");
        Sexp file;
        ASSERT_TRUE(readSexp(edf, &file)) << edf;
        ASSERT_EQ(file.items.size(), 1u) << edf;
        EXPECT_EQ(file.items[0].items[0].atom, "edif");
        std::vector<std::string> instances, refs, cellRefs, nets;
        named(file, "instance", instances);
        named(file, "instanceRef", refs);
        named(file, "cellRef", cellRefs);
        named(file, "net", nets);
        for (const std::string& r : refs)
            EXPECT_NE(std::find(instances.begin(), instances.end(), r), instances.end()) << r;
        // every cell the library's, the design's own aside
        EXPECT_EQ(countMatching(cellRefs, cells), int(cellRefs.size()) - 1) << edf;
        EXPECT_EQ(countMatching(cellRefs, "&OR[0-9]+"), c.orGates);
        EXPECT_EQ(countMatching(cellRefs, "&AND[0-9]+"), c.andGates);
        // Every net joins a driver to what reads it.
        std::vector<const Sexp*> joined;
        std::function<void(const Sexp&)> collect = [&](const Sexp& e) {
            if (keywordIs(e, "joined")) joined.push_back(&e);
            for (const Sexp& i : e.items) collect(i);
        };
        collect(file);
        EXPECT_EQ(joined.size(), nets.size());
        for (const Sexp* j : joined) EXPECT_GE(j->items.size(), 3u) << edf;
        expectFile(edf, fs::path(E2E_EXPECTED) / c.expected);
    }
}

// The pins of the symbol: name (apostrophe of an active-low pin left out)
// -> its direction; the pin numbers of its Sd list; its nets.
struct SymbolPins {
    std::map<std::string, std::vector<std::string>> directions;
    std::vector<int> numbers;
    std::vector<std::string> nets;
};

SymbolPins symbolPins(const std::string& pdf) {
    SymbolPins out;
    const std::regex pin(R"re(\{P ([^ ']+)'? \{Pt "([^"]+)"\})re"), net(R"(\{N ([^ '\n]+)'?\n)");
    for (std::sregex_iterator i(pdf.begin(), pdf.end(), pin), e; i != e; ++i)
        out.directions[(*i)[1]].push_back((*i)[2]);
    for (std::sregex_iterator i(pdf.begin(), pdf.end(), net), e; i != e; ++i) out.nets.push_back((*i)[1]);
    std::smatch sd;
    if (std::regex_search(pdf, sd, std::regex(R"(\{Sd A([ 0-9]*)\})"))) {
        std::istringstream numbers(sd[1].str());
        for (int n; numbers >> n;) out.numbers.push_back(n);
    }
    return out;
}

// Every pin the design declares is on the symbol once, with its net and its
// number: an input (clock and enable pins too) on the left where the JEDEC
// file leaves the pin undriven, an output on the right where the part
// drives it (a macrocell whose enable is ever on). Designs with an I/O pin only read, outputs on pins that are
// inputs in another mode, and random designs of each device.
TEST_F(NetlistCompile, SchematicSymbolHoldsEveryDeclaredPin) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    struct Row {
        const char* jedutilName;
        std::string text;
        std::map<int, std::string> pins;  // pin -> name
        std::set<int> outputs;
    };
    const std::string header = "Name t; Partno T; Revision 01; Date 12/18/26; Designer Vorn; Company Vorn;\n"
                               "Assembly Test board; Location U1;\n";
    std::vector<Row> rows = {
        // pin 20, an I/O pin, only read
        {"PAL22V10", header + "Device p22v10; PIN 2 = a; PIN 20 = b; PIN 23 = y; y = a & b;",
         {{2, "A"}, {20, "B"}, {23, "Y"}}, {23}},
        // pin 13 an output in the mode the device comes to
        {"GAL16V8", header + "Device g16v8; PIN [2, 3] = [a, !b]; PIN 13 = y; PIN 15 = z; y = a & b; z = a # b;",
         {{2, "A"}, {3, "B"}, {13, "Y"}, {15, "Z"}}, {13, 15}},
    };
    partmodel::Draw d{20261222}, nots{20261223}, bare{20261224}, reads{20261225};
    std::vector<const partmodel::Part*> drawnFor;
    const std::vector<partmodel::Design> drawn = partmodel::randomDesigns(3, d, nots, bare, reads, drawnFor);
    for (size_t k = 0; k < drawn.size(); ++k) {
        const partmodel::Design& g = drawn[k];
        const partmodel::Part& p = *drawnFor[k];
        Row row{p.jedutilName, g.text, {}, {}};
        if (g.hasClock) row.pins[p.clock] = "CLK";
        if (g.hasEnablePin) row.pins[p.enablePin] = "OE";
        for (const partmodel::Pin& i : g.inputs) row.pins[i.pin] = upper(i.name);
        for (const partmodel::Pin& o : g.outputs) {
            row.pins[o.pin] = upper(o.name);
            row.outputs.insert(o.pin);
        }
        rows.push_back(row);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        log.clear();
        ASSERT_TRUE(compileText(row.text, "jp")) << testing::PrintToString(log);
        const JedutilView view = jedutilView((dir / partmodel::jedecName(row.text)).string(), row.jedutilName);
        ASSERT_EQ(view.status, 0) << view.err;
        // the pins the part drives: macrocells with an enable that is ever on
        const partmodel::Decoded dec = partmodel::decode(view.out);
        ASSERT_EQ(dec.error, "") << view.out;
        auto drives = [&](int pin) { return dec.cells.count(pin) && !dec.cells.at(pin).enable.empty(); };
        const std::string pdf = output("design.pdf");
        const SymbolPins got = symbolPins(pdf);
        std::vector<int> numbers;
        for (const auto& [pin, name] : row.pins) {
            SCOPED_TRACE(name);
            numbers.push_back(pin);
            ASSERT_EQ(got.directions.count(name), 1u) << pdf;
            ASSERT_EQ(got.directions.at(name).size(), 1u) << pdf;
            const std::string& direction = got.directions.at(name)[0];
            EXPECT_EQ(std::count(got.nets.begin(), got.nets.end(), name), 1) << pdf;
            const bool output = row.outputs.count(pin) > 0;
            EXPECT_EQ(output, drives(pin)) << view.out;
            if (output)
                EXPECT_TRUE(direction == "OUTPUT" || direction == "I/O") << pdf;
            else
                EXPECT_EQ(direction, "INPUT") << pdf;
        }
        std::vector<int> listed = got.numbers;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, numbers) << pdf;
        EXPECT_EQ(got.directions.size(), row.pins.size()) << pdf;
    }
}

// The netlist read back by a reader of EDIF 2 0 0 is the JEDEC file's
// function: designs with fields and groups, a source name EDIF cannot spell,
// the registers' enable pin declared active high, outputs enabled without
// an equation, and random designs of each device at minimization levels 0
// and 2.
TEST_F(NetlistCompile, NetlistReadBackIsThePartsFunction) {
    if (!jedutilPresent()) GTEST_SKIP() << "jedutil (mame-tools) not found";
    using partmodel::handDesign;
    using partmodel::Pin;
    struct Row {
        const partmodel::Part* part;
        std::string source;
        partmodel::Design design;
    };
    auto part = [](const char* device) { return &partmodel::partNamed(device); };
    const Pin a{2, "a"}, b{3, "b"}, c{4, "c"};
    std::vector<Row> rows = {
        // a field and a group declared: no gates of their own
        {part("p22v10"), "design.pld",
         handDesign("p22v10", "PIN [2, 3, 4] = [a, b, c]; PIN [23, 22] = [y, z]; FIELD sel = [a, b];\n"
                              "GROUP both = [b, c];\n"
                              "y = sel:2 # c; z = !(a & b) # !c;",
                    {a, b, c}, {Pin{23, "y"}, Pin{22, "z"}})},
        // a source name with hyphens; a register on a NOT at the root
        {part("g22v10"), "real-ct-logic.pld",
         handDesign("g22v10", "PIN 1 = clk; PIN [2, 3] = [a, b]; PIN 23 = q; PIN 22 = !z; q.d = !(a & b); z = q # a;",
                    {a, b}, {Pin{23, "q", false, true}, Pin{22, "z", true}}, "", false, true)},
        // the registers' enable pin declared active high
        {part("p16r8"), "design.pld",
         handDesign("p16r8", "PIN 1 = clk; PIN 11 = oen; PIN [2, 3] = [a, b]; PIN [19, 18] = [q, !r];\n"
                             "q.d = a & !b; r.d = q # b;",
                    {a, b}, {Pin{19, "q", false, true}, Pin{18, "r", true, true}}, "oen", false, true)},
    };
    partmodel::Draw d{20261226}, nots{20261227}, bare{20261228}, reads{20261229};
    std::vector<const partmodel::Part*> drawnFor;
    const std::vector<partmodel::Design> drawn = partmodel::randomDesigns(3, d, nots, bare, reads, drawnFor);
    for (size_t k = 0; k < drawn.size(); ++k) rows.push_back({drawnFor[k], "design.pld", drawn[k]});
    for (const Row& row : rows) {
        for (int level : {0, 2}) {
            const std::string text = partmodel::atLevel(row.design, level);
            SCOPED_TRACE(text);
            log.clear();
            sourceFile = row.source;
            const bool compiled = compileText(text, "jt");
            // a random sum that the cell complements may not fit it
            if (!compiled && !log.empty() && std::all_of(log.begin(), log.end(), [](const std::string& m) {
                    return m.find("excessive number of product terms") != std::string::npos;
                }))
                continue;
            ASSERT_TRUE(compiled) << testing::PrintToString(log);
            partmodel::Decoded dec;
            std::string view;
            ASSERT_EQ(partmodel::decodeJedec(dir, row.design, *row.part, dec, view), "") << view;
            const std::string edf = readFile(dir / (fs::path(row.source).stem().string() + ".edf"));
            EXPECT_EQ(netlistDifference(row.design, dec, *row.part, readNetlist(edf)), "")
                << edf << jedutilEquations(view);
        }
    }
}

}  // namespace
