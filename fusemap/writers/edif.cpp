// The EDIF netlist. A pin's macrocell code adds up its configuration: the
// kind of its cell in the hundreds, an enable, feedback or bypass extension
// in the tens, the cell's inversion in the ones, and 5 when another output
// reads the cell back; the code names the library symbol of the pin's pad.
// The gates, registers and pads are joined so that a reader rebuilds the
// function the part has; gate and net numbers run on through a call.
#include "edif.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <tuple>

#include "errors.h"
#include "paths.h"
#include "road/jedec.h"
#include "road/outfile.h"
#include "routing/routing.h"

namespace {

constexpr int codeNone = -1;
constexpr int fromCellAdd = 5;

struct MacrocellName {
    int code;
    const char* cell;
};
// First match wins: the zero entries after M0 never match.
constexpr MacrocellName macrocells[] = {
    {0, "M0"},     {101, "M1"},   {100, "M2"},   {131, "M3"},   {121, "M4"},   {130, "M5"},   {120, "M6"},
    {226, "M7"},   {221, "M8"},   {225, "M9"},   {220, "M10"},  {326, "M11"},  {321, "M12"},  {325, "M13"},
    {320, "M14"},  {505, "M15"},  {111, "M16"},  {110, "M17"},  {305, "M18"},  {300, "M19"},  {600, "M20"},
    {700, "M21"},  {801, "M22"},  {236, "M23"},  {235, "M24"},  {405, "M25"},  {0, "M26"},    {0, "M27"},
    {0, "M28"},    {0, "M29"},    {0, "M30"},    {0, "M31"},    {0, "M32"},    {0, "M33"},    {1, "M34"},
    {286, "M35"},  {285, "M36"},  {276, "M35"},  {275, "M36"},  {271, "M35"},  {270, "M36"},  {266, "M37"},
    {265, "M38"},  {256, "M39"},  {255, "M40"},  {0, "M41"},    {0, "M42"},    {0, "M43"},
};

// The codes whose pins are read in the inverted sense.
constexpr int invertedCodes[] = {221, 226, 225, 220};

struct ExtensionAdd {
    const char* ext;
    int add;
};
constexpr ExtensionAdd extensionAdds[] = {{"oe", 20}, {"io", 10}, {"dfb", 40}, {"int", 30}, {"byp", 50}};

struct EdifPin {
    std::string name;
    int code = codeNone;
    bool fromCell = false;  // a symbol with a cell on this pin is read as a literal
    bool readInverted = false;  // read in the sense its code marks (an input-only pin of PORTLIN)
};

struct EdifState {
    std::vector<EdifPin> pins;  // 1 to npins + nbregs, 0 unused
    int running = 1;            // gate numbers of the call
    int net = 1;                // net numbers of the call
};
EdifState edif;

const char* cellName(int code) {
    for (const MacrocellName& m : macrocells)
        if (m.code == code) return m.cell;
    return nullptr;
}

bool invertedSense(int code) {
    for (int c : invertedCodes)
        if (c == code) return true;
    return false;
}

EdifPin* pinRecord(int pin) {
    return pin >= 1 && size_t(pin) < edif.pins.size() ? &edif.pins[size_t(pin)] : nullptr;
}

const CellRecord* cellOf(const DeviceRecord& d, const SymbolEntry& e) {
    return e.lcell >= 0 && size_t(e.lcell) < d.cells.size() ? &d.cells[size_t(e.lcell)] : nullptr;
}

const InputRecord* inputOf(const DeviceRecord& d, const SymbolEntry& e) {
    return e.lin >= 0 && size_t(e.lin) < d.inputs.size() ? &d.inputs[size_t(e.lin)] : nullptr;
}

void macrocellCodes(const SectionContext& sec, const DeviceRecord& d) {
    const int oe = sec.enablePin(d);
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        EdifPin* p = pinRecord(e.pin);
        if (e.name[0] == '.' || !p) continue;
        bool extension = false;
        for (const ExtensionAdd& x : extensionAdds)
            if (std::strcmp(e.ext, x.ext) == 0) {
                p->code += x.add;
                extension = true;
            }
        if (extension || !anyOf(symKind(e), {2, 9})) continue;
        p->name = e.name;
        if (e.lcell == -1) {
            p->code = (e.flags & tfDpol) ? 1 : 0;
            continue;
        }
        const CellRecord* cell = cellOf(d, e);
        const int type = cell ? cell->type : -1;
        if (symKind(e) == 9) {
            if (type == 0) p->code = 600;
            if (type == 1) p->code = 400;
        } else {
            if (type == 0) p->code = 100;
            if (type == 1) p->code = 200;
            if (type == 11 || type == 8) p->code = 300;
        }
        if (cell && (cell->pol == 1 || cell->pol == 6)) p->code += 1;
        if (oe >= 0 && e.pin <= d.general.npins && !sec.hasSymbol(e.name, "oe") &&
            libFindSymbolConnection(d, &e, sec.entries[size_t(oe)].pin, 17) >= 0)
            p->code += 20;
    }
}

// The pins the live rows read: whether a symbol with a cell is read on
// the pin, and whether it is read in the sense its code marks.
void markReadPins(const SectionContext& sec) {
    for (int s = 0; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        const FrameRecord* f = sec.frameOf(s);
        if (!f || e.name[0] == '.' || symKind(e) == 3) continue;
        const int limit = std::min<int>(sec.nsym, int(16 * (f->ptbase - 1)));
        for (int r = 0; r < f->count(); ++r) {
            if (f->kind(size_t(r)) & ptTermDeleted) continue;
            const FrameTerm& bits = f->term(size_t(r));
            bits.forEach(TermVector::dat, limit, [&](int c) {
                const SymbolEntry& col = sec.entries[size_t(c)];
                EdifPin* p = pinRecord(col.pin);
                if (p && anyOf(symKind(col), {2, 5, 9, 10})) {
                    if (bits.test(TermVector::pol, unsigned(c)) == invertedSense(p->code)) p->readInverted = true;
                    if (col.lcell != -1) p->fromCell = true;
                }
                return c != tfColFalse;
            });
        }
    }
}

// ---- the netlist ----
//
// Every gate is an instance of a cell of the external library COMPONENTS,
// declared with its ports: each pin a pad (PAD to the outside, A the level
// the part drives, OE its enable, Y the level it shows the array), AND, OR,
// XOR and INV gates (inputs I1..In or I, output O), and registers (their
// data inputs, CK, the asynchronous and synchronous set and reset, Q). The
// array reads a signal at the level of its pin, the complement through an
// INV; a pin driven by the part shows its register or sum, through an INV
// where the cell inverts.

// An EDIF identifier: letters, digits and '_' after '&'.
std::string edifId(const std::string& name) {
    std::string id = "&";
    for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
    return id;
}
// The name where it is defined: renamed when EDIF could not spell it.
std::string edifDefinition(const std::string& name) {
    const std::string id = edifId(name);
    if (id.substr(1) == name) return id;
    std::string quoted;
    for (char c : name) {
        if (c == '"' || c == '%') quoted += "%" + std::to_string(int(static_cast<unsigned char>(c))) + "%";
        else quoted += c;
    }
    return "(rename " + id + " \"" + quoted + "\")";
}

struct PortRef {
    std::string port, instance;  // no instance: a port of the design
};

struct Cell {
    std::vector<std::pair<std::string, const char*>> ports;  // name, direction
};

struct Netlist {
    std::map<std::string, Cell> cells;                         // the library's cells used
    std::vector<std::tuple<std::string, std::string, std::string>> instances;  // name, cell, value
    std::vector<std::vector<PortRef>> nets;                    // each net's ports, the driver first
    std::vector<std::string> interfaceLines;                   // the design's ports of the pins
};

Netlist net;

int newNet(PortRef driver) {
    net.nets.push_back({std::move(driver)});
    return int(net.nets.size()) - 1;
}
void join(int n, PortRef r) { net.nets[size_t(n)].push_back(std::move(r)); }

void useCell(const std::string& name, std::vector<std::pair<std::string, const char*>> ports) {
    net.cells.emplace(name, Cell{std::move(ports)});
}

// A gate of n inputs; its output's net.
int gate(const char* kind, const std::vector<int>& inputs) {
    const std::string cell = std::string(kind) + (std::strcmp(kind, "INV") == 0 ? "" : std::to_string(inputs.size()));
    std::vector<std::pair<std::string, const char*>> ports;
    const std::string name = std::string(kind) + "_GATE" + std::to_string(edif.running++);
    if (std::strcmp(kind, "INV") == 0) {
        ports.push_back({"I", "INPUT"});
        join(inputs[0], {"I", name});
    } else {
        for (size_t k = 0; k < inputs.size(); ++k) {
            ports.push_back({"I" + std::to_string(k + 1), "INPUT"});
            join(inputs[k], {"I" + std::to_string(k + 1), name});
        }
    }
    ports.push_back({"O", "OUTPUT"});
    useCell(cell, ports);
    static const std::map<std::string, std::string> values = {
        {"AND", "And Gate"}, {"OR", "Or Gate"}, {"XOR", "Xor Gate"}, {"INV", "Inverter"}};
    net.instances.emplace_back(name, cell, values.at(kind));
    return newNet({"O", name});
}

struct Builder {
    const SectionContext& sec;
    const DeviceRecord& d;
    int vcc = -1, gnd = -1;
    std::map<std::string, int> inverted;                 // the INV of a net, by the net
    std::map<std::string, bool> driven;                  // pin key -> the part drives it
    std::map<std::string, bool> read;                    // pin key -> the array reads it
    std::map<std::string, int> levels;                   // pin key -> the net of its level
    std::map<int, int> sums;                             // symbol -> its sum's net

    Builder(const SectionContext& section, const DeviceRecord& device) : sec(section), d(device) {}

    const CellRecord* cell(const SymbolEntry& e) const { return cellOf(d, e); }
    std::string key(const SymbolEntry& e) const {
        const EdifPin* p = pinRecord(e.pin);
        return p ? "#" + std::to_string(e.pin) : std::string(e.name);
    }
    int invert(int n) {
        const std::string k = std::to_string(n);
        if (auto it = inverted.find(k); it != inverted.end()) return it->second;
        return inverted[k] = gate("INV", {n});
    }

    // The level of a pin: its driver's net, made on first use.
    int level(const std::string& k) {
        if (auto it = levels.find(k); it != levels.end()) return it->second;
        return levels[k] = newNet({"", ""});  // its driver joins later
    }
    // The net of a literal: the level of its pin, through its declared
    // polarity and the literal's sense.
    int literal(int column, bool positive) {
        const SymbolEntry& e = sec.entries[size_t(column)];
        const std::string k = key(e);
        read[k] = true;
        const int n = level(k);
        return positive != ((e.flags & tfDpol) != 0) ? n : invert(n);
    }

    // The sum of products of a symbol's frame, XOR groups joined by XOR.
    int sum(int s) {
        if (auto it = sums.find(s); it != sums.end()) return it->second;
        const FrameRecord* f = sec.frameOf(s);
        if (!f) return gnd;
        std::vector<std::vector<int>> groups(1);
        for (int r = 0; r < f->count(); ++r) {
            const uint16_t control = f->kind(size_t(r));
            if (control & ptTermDeleted) continue;
            const FrameTerm& bits = f->term(size_t(r));
            const int limit = std::min<int>(sec.nsym, int(16 * (f->ptbase - 1)));
            std::vector<int> ins;
            bool never = false;
            bits.forEach(TermVector::dat, limit, [&](int c) {
                const bool positive = bits.test(TermVector::pol, unsigned(c));
                const int kind = symKind(sec.entries[size_t(c)]);
                if (kind == 6 || kind == 7) {
                    if ((kind == 7) != positive) never = true;
                } else if (anyOf(kind, {2, 5, 9, 10})) {
                    ins.push_back(literal(c, positive));
                }
                return c != tfColFalse;
            });
            if (!never) groups.back().push_back(ins.empty() ? vcc : ins.size() == 1 ? ins[0] : gate("AND", ins));
            if (control & ptTermGroupEnd) groups.emplace_back();
        }
        std::vector<int> parts;
        for (const std::vector<int>& g : groups) {
            if (std::find(g.begin(), g.end(), vcc) != g.end())
                parts.push_back(vcc);
            else
                parts.push_back(g.empty() ? gnd : g.size() == 1 ? g[0] : gate("OR", g));
        }
        const int out = parts.size() == 1 ? parts[0] : gate("XOR", parts);
        return sums[s] = out;
    }

    // The sum of the symbol of that name and extension, or none.
    int sumOf(const char* name, const char* ext) {
        const int s = sec.findSymbol(name, ext);
        return s >= 0 && sec.frameOf(s) ? sum(s) : -1;
    }
};

// The register of an output: its cell by the extension of its data input.
struct RegisterKind {
    const char* ext;
    const char* cell;
    const char* inputs[2];
    const char* others[2];  // the second input's extension, of the same name
};
constexpr RegisterKind registerKinds[] = {
    {"d", "DFF", {"D", nullptr}, {nullptr, nullptr}},   {"t", "TFF", {"T", nullptr}, {nullptr, nullptr}},
    {"l", "LATCH", {"D", nullptr}, {nullptr, nullptr}}, {"k", "JKFF", {"K", "J"}, {nullptr, "j"}},
    {"r", "SRFF", {"R", "S"}, {nullptr, "s"}},
};

// The register controls: its own equations by extension, else the rows a
// connection of its pin gives (the part's shared set and reset rows).
struct ControlPort {
    const char* ext;
    const char* port;
    int connection;
};
constexpr ControlPort controlPorts[] = {{"ar", "AR", 7}, {"ap", "AP", 5}, {"sr", "SR", 6}, {"sp", "SP", 3}};

void buildNetlist(const SectionContext& sec, const DeviceRecord& d) {
    net = Netlist{};
    std::vector<std::string>& interfaceLines = net.interfaceLines;
    Builder b(sec, d);
    b.vcc = newNet({"&VCC", ""});
    b.gnd = newNet({"&GND", ""});

    // The outputs: each driven pin's level, from its register or its sum.
    std::map<std::string, int> enables;  // pin key -> the net of its enable
    std::vector<int> clocks;
    for (int s = 0; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        const InputRecord* in = inputOf(d, e);
        if (in && (in->itype == 5 || in->itype == 12) && std::strcmp(e.ext, "ck") != 0 && clocks.size() < 5)
            clocks.push_back(s);
    }
    const int enablePin = sec.enablePin(d);
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        // An output enabled without an equation drives its empty sum; an
        // enable without a row keeps its pin an input.
        bool bare = !sec.frameOf(s) && symKind(e) == 2 && e.lcell >= 0;
        if (bare) {
            const int oe = b.sumOf(e.name, "oe");
            bare = oe >= 0 && oe != b.gnd;
        }
        for (const RegisterKind& r : registerKinds) bare = bare && !sec.hasSymbol(e.name, r.ext);
        if (e.name[0] == '.' || !(sec.frameOf(s) || bare) || !anyOf(symKind(e), {2, 5, 8, 9, 10})) continue;
        const CellRecord* c = b.cell(e);
        const bool inverts = c && (c->pol == 1 || c->pol == 5 || c->pol == 6);
        const std::string k = b.key(e);
        const RegisterKind* reg = nullptr;
        for (const RegisterKind& r : registerKinds)
            if (std::strcmp(e.ext, r.ext) == 0) reg = &r;
        if ((reg || !e.ext[0]) && b.driven.count(k)) continue;  // one driver a pin
        int value = -1;
        if (reg) {
            const std::string name = "REG_" + std::string(e.name);
            std::vector<std::pair<std::string, const char*>> ports;
            for (int i = 0; i < 2; ++i) {
                if (!reg->inputs[i]) continue;
                ports.push_back({reg->inputs[i], "INPUT"});
                const int in = i == 0 ? b.sum(s) : b.sumOf(e.name, reg->others[i]);
                join(in >= 0 ? in : b.gnd, {reg->inputs[i], name});
            }
            ports.push_back({"CK", "INPUT"});
            int clock = b.sumOf(e.name, "ck");
            if (clock < 0)
                for (int cs : clocks)
                    if (libFindSymbolConnection(d, &e, sec.entries[size_t(cs)].pin, 15) >= 0) {
                        clock = b.literal(cs, (sec.entries[size_t(cs)].flags & tfDpol) == 0);
                        break;
                    }
            if (clock >= 0) join(clock, {"CK", name});
            for (const ControlPort& cp : controlPorts) {
                ports.push_back({cp.port, "INPUT"});
                int ctl = b.sumOf(e.name, cp.ext);
                if (ctl < 0) {
                    const int rec = libFindSymbolConnection(d, &e, e.pin, cp.connection);
                    for (int o = 0; rec >= 0 && o < sec.nsym && ctl < 0; ++o) {
                        const SymbolEntry& owner = sec.entries[size_t(o)];
                        const CellRecord* oc = b.cell(owner);
                        if (oc && oc->cid == d.connections[size_t(rec)].owner && sec.frameOf(o)) ctl = b.sum(o);
                    }
                }
                join(ctl >= 0 ? ctl : b.gnd, {cp.port, name});
            }
            ports.push_back({"Q", "OUTPUT"});
            useCell(reg->cell, ports);
            net.instances.emplace_back(name, reg->cell, "Register");
            value = newNet({"Q", name});
        } else if (e.ext[0] == 0) {
            value = b.sum(s);
        } else {
            if (std::strcmp(e.ext, "oe") == 0) enables[k] = b.sum(s);
            continue;
        }
        if (inverts) value = b.invert(value);
        // The level's net: this driver, or a buffer from it where a reader
        // came first.
        if (auto it = b.levels.find(k); it == b.levels.end()) {
            b.levels[k] = value;
        } else {
            const std::string buf = "BUF_" + std::string(e.name);
            net.nets[size_t(it->second)][0] = {"O", buf};
            useCell("BUF", {{"I", "INPUT"}, {"O", "OUTPUT"}});
            net.instances.emplace_back(buf, "BUF", "Buffer");
            join(value, {"I", buf});
        }
        b.driven[k] = true;
        if (!enables.count(k) && !sec.hasSymbol(e.name, "oe") && enablePin >= 0 && c &&
            e.pin <= d.general.npins &&
            libFindSymbolConnection(d, &e, sec.entries[size_t(enablePin)].pin, 17) >= 0) {
            // the device's enable pin: its outputs on while it is low
            const SymbolEntry& pin = sec.entries[size_t(enablePin)];
            enables[k] = b.literal(enablePin, (pin.flags & tfDpol) != 0);
        }
    }
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        if (std::strcmp(e.ext, "oe") == 0 && sec.frameOf(s) && !enables.count(b.key(e))) enables[b.key(e)] = b.sum(s);
    }

    // The pads: one per pin record in use, joined to the design's port.
    const std::vector<std::pair<std::string, const char*>> padPorts = {
        {"PAD", "INOUT"}, {"A", "INPUT"}, {"OE", "INPUT"}, {"Y", "OUTPUT"}};
    std::map<std::string, std::string> padName;  // pin key -> pad instance
    for (size_t n = 1; n < edif.pins.size(); ++n) {
        const EdifPin& p = edif.pins[n];
        const int code = p.code + (p.fromCell ? fromCellAdd : 0);
        if (code == codeNone) continue;
        const char* cell = cellName(code);
        const std::string cellText = cell ? cell : p.readInverted ? "PORTLIN" : "PORTIN";
        const std::string name = "PIN_" + p.name;
        useCell(cellText, padPorts);
        net.instances.emplace_back(name, cellText, cell ? cell : "Input only pin");
        padName["#" + std::to_string(n)] = name;
    }
    auto padFor = [&](const std::string& k, const std::string& name) {
        if (auto it = padName.find(k); it != padName.end()) return it->second;
        const std::string pad = "PIN_" + name;
        useCell("PORTIN", padPorts);
        net.instances.emplace_back(pad, "PORTIN", "Input only pin");
        return padName[k] = pad;
    };
    std::map<std::string, bool> done;
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        const std::string k = b.key(e);
        if (symKind(e) != 2 || done[k]) continue;
        done[k] = true;
        const std::string pad = padFor(k, e.name);
        const bool isDriven = b.driven.count(k) > 0, isRead = b.read.count(k) > 0;
        // A register is read back through its feedback, not at the pin.
        bool registered = false;
        for (const RegisterKind& r : registerKinds) registered = registered || sec.hasSymbol(e.name, r.ext);
        const char* direction = !isDriven ? "INPUT" : isRead && !registered ? "INOUT" : "OUTPUT";
        interfaceLines.push_back("     (port " + edifDefinition(e.name) + " (direction " + direction + "))\n");
        const int outside = newNet({edifId(e.name), ""});
        join(outside, {"PAD", pad});
        if (isDriven) {
            join(b.level(k), {"A", pad});
            join(enables.count(k) ? enables[k] : b.vcc, {"OE", pad});
        } else {
            // the level the array reads: the pin's, as the pad shows it
            const int lvl = b.level(k);
            net.nets[size_t(lvl)][0] = {"Y", pad};
        }
    }
    // Driven pads without a port of the design: buried cells.
    for (const auto& [k, on] : b.driven) {
        if (done.count(k) || !padName.count(k)) continue;
        done[k] = true;
        join(b.level(k), {"A", padName[k]});
        join(enables.count(k) ? enables[k] : b.vcc, {"OE", padName[k]});
    }
    // Levels read of signals without a pin (a device without fixed pins):
    // the design's inputs.
    for (auto& [k, lvl] : b.levels) {
        if (!net.nets[size_t(lvl)][0].port.empty() || done.count(k)) continue;
        const std::string name = k[0] == '#' ? "PIN" + k.substr(1) : k;
        const std::string pad = padFor(k, name);
        interfaceLines.push_back("     (port " + edifDefinition(name) + " (direction INPUT))\n");
        join(newNet({edifId(name), ""}), {"PAD", pad});
        net.nets[size_t(lvl)][0] = {"Y", pad};
    }
}

void putLines(FILE* out, std::initializer_list<const char*> lines) {
    for (const char* line : lines) std::fputs(line, out);
}

std::string timeStamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %d %d %d %d %d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return buf;
}

std::string portRef(const PortRef& r) {
    if (r.instance.empty()) return "(portRef " + r.port + ")";
    return "(portRef " + r.port + " (instanceRef " + edifId(r.instance) + "))";
}

void writeFile(FILE* out, const WriterView& v, const std::string& base) {
    const std::string design = edifDefinition(base), id = edifId(base);
    std::fprintf(out, "(edif %s\n", design.c_str());
    putLines(out, {"  (edifVersion 2 0 0)\n", "  (edifLevel 0)\n", "  (keywordMap (keywordLevel 0))\n",
                   "  (status\n", "   (written\n"});
    std::fprintf(out, "    (timeStamp %s)\n", timeStamp(v.started).c_str());
    putLines(out, {"    (dataOrigin \"Vorn\")\n", "   )\n", "  )\n"});
    // The library of the gates, pads and registers, declared by their ports.
    putLines(out, {" (external COMPONENTS\n", "   (edifLevel 0)\n", "   (technology (numberDefinition))\n"});
    for (const auto& [name, cell] : net.cells) {
        std::fprintf(out, "  (cell %s\n   (cellType generic)\n   (view netListView\n    (viewType netlist)\n"
                          "    (interface\n", edifId(name).c_str());
        for (const auto& [port, direction] : cell.ports)
            std::fprintf(out, "     (port %s (direction %s))\n", port.c_str(), direction);
        putLines(out, {"    )\n", "   )\n", "  )\n"});
    }
    putLines(out, {" )\n", " (library SHEETS\n", "   (edifLevel 0)\n", "   (technology (numberDefinition))\n"});
    std::fprintf(out, "  (cell %s\n", design.c_str());
    putLines(out, {"   (cellType generic)\n", "   (view netListView\n", "    (viewType netlist)\n",
                   "    (interface\n", "     (port &VCC (direction INPUT))\n", "     (port &GND (direction INPUT))\n"});
    for (const std::string& line : net.interfaceLines) std::fputs(line.c_str(), out);
    putLines(out, {"    )\n", "    (contents\n"});
    for (const auto& [name, cell, value] : net.instances) {
        std::fprintf(out, "     (instance %s\n", edifDefinition(name).c_str());
        std::fprintf(out, "       (viewRef netListView (cellRef %s (libraryRef COMPONENTS)))\n", edifId(cell).c_str());
        std::fprintf(out, "       (property PartValue (string \"%s\"))\n", value.c_str());
        std::fputs("     )\n", out);
    }
    for (const std::vector<PortRef>& refs : net.nets) {
        if (refs.size() < 2) continue;  // a constant or a pin's level nothing reads
        std::fprintf(out, "     (net &N%d\n       (joined", edif.net++);
        for (const PortRef& r : refs)
            if (!r.port.empty()) std::fprintf(out, "\n         %s", portRef(r).c_str());
        std::fputs(")\n     )\n", out);
    }
    putLines(out, {"    )\n", "   )\n", "  )\n", " )\n"});
    std::fprintf(out, " (design %s (cellRef %s (libraryRef SHEETS)))\n", id.c_str(), id.c_str());
    std::fputs(")\n", out);
    net = Netlist{};
}

}  // namespace

void edifReset() { edif = EdifState{}; }

void edifWrite(const WriterView& v) {
    const SectionContext& sec = v.sec;
    const DeviceRecord& d = v.device();
    try {
        edif.pins.assign(size_t(d.general.npins) + d.general.nbregs + 1, EdifPin{});
        macrocellCodes(sec, d);
        markReadPins(sec);
        buildNetlist(sec, d);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("creating edif netlist");
    }
    outWriteFile(v.besideSource(".edf"), [&](FILE* out) { writeFile(out, v, pathMakeName("", v.source, "")); });
    edif.pins.clear();
    net = Netlist{};
}
