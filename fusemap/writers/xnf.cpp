// The XNF converter. Signals come from the section's symbols, the patterns
// from the data files of the tool directory: user blocks (a primitive's
// pins), convert maps (instances and the nets between them) and rules (which
// map a signal of a kind, register, usage and enable takes). Every name and
// table is checked against its capacity; a file that exceeds one ends the
// conversion with a fatal internal error.
#include "xnf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "errors.h"
#include "files.h"
#include "fitterpla.h"
#include "oedreader.h"
#include "pass.h"
#include "road/messages.h"
#include "road/outfile.h"

namespace {

constexpr int codeNoPrimitive = 18;   // couldn't find XILINX symbol
constexpr int codeNoMap = 19;         // couldn't map Vorn symbol to XILINX symbol
constexpr int codeNoBlock = 20;       // couldn't find Vorn macro symbol
constexpr int codeBadExtension = 22;  // unsupported extension
// Fatal codes for a declared name that is not a primitive, for too many signals, and for any name
// or table over its capacity.
constexpr int codeNotPrimitive = 1030;
constexpr int codeTooManySymbols = 1031;
constexpr int codeCapacity = 1032;

constexpr int tokYes = 1;  // the keyword YES

// A signal's kind is compared with a rule's first code; a block pin's direction decides which map
// net it joins.
constexpr int kindInput = 1000, kindOutput = 2000, kindNode = 4000;
constexpr int dirInput = 1000, dirOutput = 2000;

struct Primitive {
    const char* name;
    int code;
};
// Looked up case-insensitively by xnfPrimitiveCode, and by code in xnfPrimitiveName; the first
// match wins both ways.
constexpr Primitive primitives[] = {
    {"IPAD", xnf::ipad},       {"OPAD", xnf::opad},           {"BPAD", xnf::bpad},
    {"IBUF", xnf::ibuf},       {"ACLK", xnf::aclk},           {"GCLK", xnf::gclk},
    {"BUFGS", xnf::bufgs},     {"BUFGP", xnf::bufgp},         {"TBUF", xnf::tbuf},
    {"BUF", xnf::buf},         {"INLAT", xnf::inlat},         {"OBUF", xnf::obuf},
    {"OBUFT", xnf::obuft},     {"OUTFF", xnf::outff},         {"OUTFFT", xnf::outfft},
    {"DFF", xnf::dff},         {"LFF", xnf::lff},             {"TFF", xnf::tff},
    {"AND", xnf::andGate},     {"OR", xnf::orGate},           {"INFF", xnf::inff},
    {"ROM4", xnf::rom4},       {"ROM5", xnf::rom5},           {"RAM4", xnf::ram4},
    {"RAM5", xnf::ram5},       {"FAST", xnf::fast},           {"SLOW", xnf::slow},
    {"NODELAY", xnf::nodelay}, {"INV", xnf::inv},             {"INIT_TO_S", xnf::initToS},
    {"INIT_TO_R", xnf::initToR},
};

struct ExtCode {
    const char* ext;
    int code;
};
// The register code of an extension; the register extensions are those of
// this table but "dq" and "lq".
constexpr ExtCode registerCodes[] = {{"", 1}, {"d", 2}, {"t", 3}, {"l", 4}, {"dq", 5}, {"lq", 6},
                                     {"j", 7}, {"k", 7}, {"r", 8}, {"s", 8}};
// Usage bits are ORed together in classifyUsage, and the result is compared with a rule's third
// code. For example, a literal read as "dfb" adds 1280.
constexpr ExtCode usageCodes[] = {{"dfb", 1280}, {"tfb", 1536}, {"lfb", 1792}, {"dq", 2048}, {"lq", 2304},
                                  {"int", 256},  {"iod", 11},   {"iol", 12},   {"iot", 13},  {"io", 14}};

// A pin that is not invertible can't take polarity 0 directly, so xnfConnect puts an inverter in
// front of it.
struct BlockPin {
    std::string name;
    int dir = dirOutput;
    bool invertible = false;
};
// prim is -1 when the name is no primitive. The flags come from the XILINX, BLOCKREP and PARAMETER
// keywords and choose the branch applyDeclaration takes.
struct Block {
    std::string name;
    int prim = -1;
    int flags = 0;
    std::vector<BlockPin> pins;
};

// inst indexes the map's prims, and pin indexes the pins of that primitive's block.
struct Member {
    int inst = 0, pin = 0;
};
struct MapNet {
    std::vector<Member> members;
    std::string label;  // external and input nets: an extension text
};
// prims and primNames run in parallel; member k's instance is named by memberInstance.
struct ConvertMap {
    std::string name;
    std::vector<int> prims;               // the instances' primitive codes
    std::vector<std::string> primNames;   // as written
    std::vector<MapNet> internal, external, input;
};

// The five codes must all equal a signal's kind, reg, usage, oe and fifth values. codes[2] joins
// two tokens as high << 8 | low.
struct Rule {
    int codes[5] = {};
    std::string map;
};

struct Signal {
    std::string name;
    int pin = 0;
    int kind = kindInput;
    int reg = 0, usage = 0, oe = 0, fifth = 0;
    int map = -1;  // its convert map, -1 none
};

// An empty net means the pin is unconnected and isn't written. pol 0 is written as ",,INV".
struct InstPin {
    std::string net;
    int pol = 1;
};
// block indexes x.blocks. params are written into the SYMBOL record.
struct Instance {
    std::string name;
    int prim = -1;
    int block = -1;
    std::vector<InstPin> pins;
    std::vector<std::string> params;
};

// The gates of one frame: out is its highest owner column.
struct FrameGates {
    const FrameRecord* frame = nullptr;
    int out = -1;
    std::string base;
    std::vector<int> rows;       // term t (from 1) is row rows[t - 1]
    std::vector<int> ands;       // its AND gate, -1 none
    int orGate = -1;
};

// The whole conversion state, shared by every function here and cleared by xnfReset. usage is 0
// with no gates, 1 with AND gates only, 2 with AND gates feeding an OR, and 3 with an OR only.
// nets, inverters and blockReps number the N, INVERT and _BLK names.
struct XnfState {
    std::vector<Block> blocks;
    std::vector<ConvertMap> maps;
    std::vector<Rule> rules;
    std::vector<Signal> signals;
    std::vector<Instance> instances;  // in creation order: the list is newest first
    std::vector<int> usage;           // per symbol: the output usage 0 to 3
    std::vector<FrameGates> gates;
    int nets = 0, inverters = 0, blockReps = 0;
    std::string device;
};
XnfState x;

// --- Names and lookups ---

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // tolower is applied to unsigned char, so high-bit characters don't reach it as negative
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

// Returns 0 for an unknown extension. The empty extension matches the first register entry, so a
// plain name has register code 1.
int extCode(const ExtCode (&table)[10], const std::string& ext) {
    for (const ExtCode& e : table)
        if (sameIgnoringCase(ext, e.ext)) return e.code;
    return 0;
}
bool isRegisterExt(const std::string& ext) {
    // The empty extension counts as a register extension here.
    return !sameIgnoringCase(ext, "dq") && !sameIgnoringCase(ext, "lq") && extCode(registerCodes, ext) != 0;
}

// A name longer than its field ends the conversion: it is never cut.
const std::string& checked(const std::string& name, size_t limit, const char* what) {
    // Returns the name unchanged so that callers can check and assign in one expression.
    if (name.size() > limit) errFatal(codeCapacity, (std::string(what) + " too long: " + name).c_str());
    return name;
}

bool isPad(int prim) { return prim == xnf::ipad || prim == xnf::opad || prim == xnf::bpad; }
bool isGate(int prim) { return prim == xnf::andGate || prim == xnf::orGate; }

// A negative prim never matches, so an unknown primitive always gives -1.
int findBlock(int prim) {
    for (size_t i = 0; i < x.blocks.size(); ++i)
        if (prim >= 0 && x.blocks[i].prim == prim) return int(i);
    return -1;
}
int findMap(const std::string& name) {
    for (size_t i = 0; i < x.maps.size(); ++i)
        if (sameIgnoringCase(x.maps[i].name, name)) return int(i);
    return -1;
}
// Signal names match case-sensitively, unlike map and primitive names.
int findSignal(const std::string& name) {
    for (size_t i = 0; i < x.signals.size(); ++i)
        if (x.signals[i].name == name) return int(i);
    return -1;
}
// The search runs from the newest instance, so the latest of two equal names is found.
int findInstance(const std::string& name) {
    for (size_t i = x.instances.size(); i-- > 0;)
        if (x.instances[i].name == name) return int(i);
    return -1;
}

// The block pin that stands for pin k of an instance: a gate's inputs all
// take the block's last pin.
BlockPin pinOf(const Instance& in, size_t k) {
    if (in.block < 0 || x.blocks[size_t(in.block)].pins.empty()) return BlockPin{};
    const std::vector<BlockPin>& pins = x.blocks[size_t(in.block)].pins;
    return pins[std::min(k, pins.size() - 1)];
}

// Gives N1, N2, … from one counter for the whole conversion, so net names never repeat.
std::string newNet() { return "N" + std::to_string(++x.nets); }

// A new instance of the primitive; a gate has inputs + 1 pins, any other
// instance its block's. No block for the primitive is fatal 20.
int createInstance(const std::string& name, int prim, const std::string& primName, int inputs = -1) {
    // The instance vector can grow here and move its elements, so callers take references to
    // instances only after this returns.
    const int b = findBlock(prim);
    if (b < 0) errFatal(codeNoBlock, primName.c_str());
    try {
        Instance in;
        in.name = checked(name, xnf::maxInstanceName, "instance name");
        in.prim = prim;
        in.block = b;
        // For example, an AND with three inputs gets four pins: the output and three inputs.
        in.pins.resize(isGate(prim) && inputs >= 0 ? size_t(inputs) + 1 : x.blocks[size_t(b)].pins.size());
        x.instances.push_back(std::move(in));
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, "creating edif netlist 1");
    }
    return int(x.instances.size()) - 1;
}

// The instance name of member k of a signal's map: a pad is named after the
// signal, any other instance "<signal>_<k>".
std::string memberInstance(const Signal& s, int k) {
    const ConvertMap& m = x.maps[size_t(s.map)];
    // For a signal "A", member 2 is "A_2" unless it is a pad, which is named "A".
    if (k >= 0 && size_t(k) < m.prims.size() && isPad(m.prims[size_t(k)])) return s.name;
    return s.name + "_" + std::to_string(k);
}
// The pin name of a member, from the block of its instance's primitive.
std::string memberPin(const Signal& s, const Member& mb) {
    const ConvertMap& m = x.maps[size_t(s.map)];
    // An out-of-range member gives an empty pin name, which xnfConnect then reports as code 18.
    if (mb.inst < 0 || size_t(mb.inst) >= m.prims.size()) return "";
    const int b = findBlock(m.prims[size_t(mb.inst)]);
    if (b < 0 || mb.pin < 0 || size_t(mb.pin) >= x.blocks[size_t(b)].pins.size()) return "";
    return x.blocks[size_t(b)].pins[size_t(mb.pin)].name;
}
void connectMember(const std::string& net, const Signal& s, const Member& mb, int pol) {
    xnfConnect(net, memberInstance(s, mb.inst), memberPin(s, mb), pol);
}

const MapNet* labelled(const std::vector<MapNet>& nets, const std::string& label) {
    for (const MapNet& n : nets)
        if (sameIgnoringCase(n.label, label) && !n.members.empty()) return &n;
    return nullptr;
}

// --- The token reader over the data files ---

FILE* openData(const std::string& name) {
    const char* tools = passArg(argToolDir);
    // The tool directory is put directly in front of the file name, with no separator added.
    const std::string path = std::string(tools ? tools : "") + name;
    FILE* f = fileOpen(path, "r");
    if (!f) errFatal(vcmsg::couldNotOpen, path.c_str());
    // The reader is primed with the first token, as every reader expects a current token.
    oedStart();
    oedNextToken(f);
    return f;
}

int tok() { return oedToken(); }
// The current token's text, then the next token.
std::string take(FILE* in) {
    const std::string t = oedText();
    oedNextToken(in);
    return t;
}
// A word (or any token in its place, reported), its text.
std::string word(FILE* in) {
    const std::string t = oedText();
    oedExpect(oed::word, in);
    return t;
}
int number(FILE* in) {
    long v = 0;
    if (tok() == oed::number)
        for (char c : oedText()) v = std::min(v * 10 + (c - '0'), long(INT32_MAX));
    oedExpect(oed::number, in);
    return int(v);
}

// --- Readers ---

void readBlock(FILE* in) {
    // The statement is "name : n", then an optional flag list in parentheses, then up to n pins
    // (name, direction, optional YES), then ';'. Any direction other than "input" makes an output
    // pin.
    Block b;
    b.name = word(in);
    b.prim = xnfPrimitiveCode(b.name);
    oedExpect(':', in);
    const int n = number(in);
    if (tok() == '(') {
        oedNextToken(in);
        while (tok() != ')' && tok() != oed::end) {
            if (tok() == oed::kwXilinx) b.flags |= xnf::flagXilinx;
            if (tok() == oed::kwBlockRep) b.flags |= xnf::flagBlockRep;
            if (tok() == oed::kwParameter) b.flags |= xnf::flagParameter;
            oedNextToken(in);
        }
        oedExpect(')', in);
    }
    for (int i = 0; i < n && tok() != oed::end && tok() != ';'; ++i) {
        BlockPin p;
        p.name = take(in);
        p.dir = sameIgnoringCase(take(in), "input") ? dirInput : dirOutput;
        if (tok() == tokYes) {
            p.invertible = true;
            oedNextToken(in);
        }
        b.pins.push_back(std::move(p));
    }
    oedExpect(';', in);
    x.blocks.push_back(std::move(b));
}

// Members "inst . pin" up to ';', or up to the net's label when labelled.
void readNet(FILE* in, MapNet& net, bool labelled) {
    // Members always begin with a number, so a word token is the net's label and ends the member
    // list.
    while (tok() != ';' && tok() != oed::end && !(labelled && tok() == oed::word)) {
        Member m;
        m.inst = number(in);
        oedExpect('.', in);
        m.pin = number(in);
        net.members.push_back(m);
    }
    if (labelled && tok() == oed::word) net.label = checked(take(in), xnf::maxNetLabel, "net label");
    oedExpect(';', in);
}

void readNets(FILE* in, int keyword, std::vector<MapNet>& nets, bool labelled) {
    oedExpect(keyword, in);
    // Reads the count of nets, then that many nets, stopping early at END, which must follow.
    const int n = number(in);
    for (int i = 0; i < n && tok() != oed::end && tok() != oed::kwEnd; ++i) {
        nets.emplace_back();
        readNet(in, nets.back(), labelled);
    }
    oedExpect(oed::kwEnd, in);
}

void readMap(FILE* in) {
    // Checked before reading, so the map over the limit is fatal. An instance line is "number word
    // ;", and its number is read and dropped.
    if (x.maps.size() >= xnf::maxMaps) errFatal(codeCapacity, "too many convert maps");
    ConvertMap m;
    m.name = checked(word(in), xnf::maxMapName, "convert map name");
    oedExpect(oed::kwInstance, in);
    const int n = number(in);
    for (int i = 0; i < n && tok() != oed::end && tok() != oed::kwEnd; ++i) {
        number(in);
        m.primNames.push_back(word(in));
        // An unknown primitive name stores -1, and instantiating the map later is fatal 20.
        m.prims.push_back(xnfPrimitiveCode(m.primNames.back()));
        oedExpect(';', in);
    }
    oedExpect(oed::kwEnd, in);
    readNets(in, oed::kwInternalNet, m.internal, false);
    readNets(in, oed::kwExternalNet, m.external, true);
    // Input nets are optional; the internal and external sections are not.
    if (tok() == oed::kwInputNet) readNets(in, oed::kwInputNet, m.input, true);
    x.maps.push_back(std::move(m));
}

void readRule(FILE* in) {
    if (x.rules.size() >= xnf::maxRules) errFatal(codeCapacity, "too many rules");
    Rule r;
    // Each code is a token followed by ','. The third is two tokens around '|': tokens a | b store
    // (a << 8) | b.
    for (int k = 0; k < 5; ++k) {
        r.codes[k] = tok();
        oedNextToken(in);
        if (k == 2) {
            oedExpect('|', in);
            r.codes[k] = r.codes[k] << 8 | tok();
            oedNextToken(in);
        }
        oedExpect(',', in);
    }
    r.map = checked(word(in), xnf::maxMapName, "convert map name");
    x.rules.push_back(std::move(r));
}

// Reads the file statement by statement; area names the memory a failed
// allocation was for (fatal 11).
template <class Fn>
void readDataFile(const std::string& name, const char* area, Fn statement) {
    // Each statement call must consume tokens, or the loop never reaches the end. The file is
    // closed only on a normal end.
    FILE* in = openData(name);
    try {
        while (tok() != oed::end) statement(in);
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, area);
    }
    fileClose(in);
}

// --- The XILINX declarations ---

struct Declaration {
    std::string primName;
    int prim = -1;
    int block = -1;
    std::vector<std::pair<std::string, std::string>> signals;  // name, extension
    std::vector<std::pair<int, std::string>> init;             // the INIT_TO tokens
};

// DECLARE XILINX has been read: the rest of the statement up to its ';'.
Declaration readDeclaration(FILE* in) {
    // A declaration of a non-primitive is fatal 1030, and one of a primitive without a block is
    // fatal 20. Signals are "name" or "name.ext" up to ']'. The INIT_TO tokens keep their token
    // code and text for initValue.
    Declaration d;
    d.primName = word(in);
    d.prim = xnfPrimitiveCode(d.primName);
    if (d.prim < 0) errFatal(codeNotPrimitive, d.primName.c_str());
    d.block = findBlock(d.prim);
    if (d.block < 0) errFatal(codeNoBlock, d.primName.c_str());
    oedExpect(':', in);
    oedExpect('[', in);
    while (tok() != ']' && tok() != oed::end) {
        std::string name = word(in), ext;
        if (tok() == '.') {
            oedNextToken(in);
            ext = word(in);
        }
        d.signals.emplace_back(std::move(name), std::move(ext));
    }
    oedExpect(']', in);
    if (tok() == oed::kwInitTo) {
        oedNextToken(in);
        oedExpect('(', in);
        while (tok() != ')' && tok() != oed::end) {
            const int code = tok();
            d.init.emplace_back(code, take(in));
        }
        oedExpect(')', in);
    }
    oedExpect(';', in);
    return d;
}

// Every DECLARE XILINX statement of the declarations file; the others are
// skipped up to their ';'.
template <class Fn>
void forEachDeclaration(const WriterView& v, Fn apply) {
    // Without a declarations file nothing is applied.
    FILE* in = fplaOpenOed(v);
    if (!in) return;
    oedStart();
    oedNextToken(in);
    try {
        while (tok() != oed::end) {
            // The comma operator moves past DECLARE before testing for XILINX. A DECLARE not
            // followed by XILINX falls into the skip loop from the next token.
            if (tok() == oed::kwDeclare && (oedNextToken(in), tok() == oed::kwXilinx)) {
                oedNextToken(in);
                apply(readDeclaration(in));
                continue;
            }
            while (tok() != ';' && tok() != oed::end) oedNextToken(in);
            if (tok() == ';') oedNextToken(in);
        }
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, "create parameter");
    }
    fileClose(in);
}

// The instance and pin of the first member of a signal's net, -1 none.
std::pair<int, int> memberPlace(const Signal& s, const MapNet* net) {
    if (!net) return {-1, 0};
    const Member& mb = net->members.front();
    const int i = findInstance(memberInstance(s, mb.inst));
    if (i < 0 || mb.pin < 0 || size_t(mb.pin) >= x.instances[size_t(i)].pins.size()) return {-1, 0};
    return {i, mb.pin};
}

const Signal* mappedSignal(const std::string& name) {
    const int s = findSignal(name);
    // Reports code 19 for a name that is no signal or has no map, and returns null so the caller
    // can skip it.
    if (s < 0 || x.signals[size_t(s)].map < 0) {
        errReport(codeNoMap, name.c_str());
        return nullptr;
    }
    return &x.signals[size_t(s)];
}

// A buffer of the declared primitive between the pin of the signal's
// external net and every other pin of that net.
void splitNet(const Declaration& d, const std::string& name, const std::string& ext) {
    const Signal* s = mappedSignal(name);
    if (!s) return;
    const ConvertMap& m = x.maps[size_t(s->map)];
    const auto [i, pin] = memberPlace(*s, labelled(m.external, ext));
    if (i < 0) {
        errReport(codeNoMap, (name + (ext.empty() ? "" : "." + ext)).c_str());
        return;
    }
    // On ga2000, an external pin in map M0 is retyped in place to the declared primitive instead
    // of getting a buffer.
    if (x.device == "ga2000" && m.name == "M0") {
        Instance& in = x.instances[size_t(i)];
        in.prim = d.prim;
        in.block = d.block;
        in.pins.resize(x.blocks[size_t(d.block)].pins.size());
        return;
    }
    // The old net is created when the pin was unconnected. Every other pin on it moves to a fresh
    // net, and the buffer's pins 0 and 1 join old and fresh. For example, a pin on N4 shared by
    // two others leaves those on N5, with the buffer between N4 and N5.
    std::string old = x.instances[size_t(i)].pins[size_t(pin)].net;
    if (old.empty()) x.instances[size_t(i)].pins[size_t(pin)] = {old = newNet(), 1};
    const std::string fresh = checked(newNet(), xnf::maxNetName, "net name");
    for (size_t j = 0; j < x.instances.size(); ++j)
        for (size_t q = 0; q < x.instances[j].pins.size(); ++q)
            if (x.instances[j].pins[q].net == old && !(int(j) == i && int(q) == pin))
                x.instances[j].pins[q].net = fresh;
    const int b = createInstance(fresh, d.prim, d.primName);
    Instance& buffer = x.instances[size_t(b)];
    if (buffer.pins.size() >= 2) {
        buffer.pins[0] = {old, 1};
        buffer.pins[1] = {fresh, 1};
    }
}

// The next pin of the block instance joins the signal's pin: the member of
// its external net for an output pin of the block, of its input net else.
void joinBlock(const Declaration& d, int blk, size_t pinIndex, const std::string& name, const std::string& ext) {
    const Signal* s = mappedSignal(name);
    if (!s) return;
    const Block& block = x.blocks[size_t(d.block)];
    if (pinIndex >= block.pins.size() || pinIndex >= x.instances[size_t(blk)].pins.size()) {
        errReport(codeNoPrimitive, (x.instances[size_t(blk)].name + "." + std::to_string(pinIndex)).c_str());
        return;
    }
    const ConvertMap& m = x.maps[size_t(s->map)];
    const auto [i, pin] = memberPlace(*s, labelled(block.pins[pinIndex].dir == dirOutput ? m.external : m.input, ext));
    if (i < 0) {
        errReport(codeNoMap, (name + (ext.empty() ? "" : "." + ext)).c_str());
        return;
    }
    // A member pin that is still unconnected gets a new net, and the block pin then shares it.
    InstPin& p = x.instances[size_t(i)].pins[size_t(pin)];
    if (p.net.empty()) p = {newNet(), 1};
    x.instances[size_t(blk)].pins[pinIndex] = {p.net, 1};
}

// INIT_TO of a ROM: one hexadecimal word, or items "n[..m]:v" separated by
// ',' that set the bits n to m when v is not 0.
uint32_t initValue(const std::vector<std::pair<int, std::string>>& t) {
    // One token is read as hexadecimal, so "FF00" gives 0xFF00. The tokens 3 . . 5 : 1 set bits 3
    // to 5, giving 0x38. Bits from 32 up are ignored.
    if (t.size() == 1) return uint32_t(std::strtoul(t[0].second.c_str(), nullptr, 16));
    auto num = [&](size_t k) { return k < t.size() ? std::strtoul(t[k].second.c_str(), nullptr, 10) : 0ul; };
    uint32_t v = 0;
    for (size_t k = 0; k < t.size();) {
        const unsigned long n = num(k);
        unsigned long m = n;
        size_t at = k + 1;
        if (at + 1 < t.size() && t[at].first == '.' && t[at + 1].first == '.') {
            m = num(at + 2);
            at += 3;
        }
        if (at < t.size() && t[at].first == ':') ++at;
        const bool set = at < t.size() && num(at) != 0;
        for (unsigned long b = std::min(n, m); set && b <= std::max(n, m) && b < 32; ++b) v |= uint32_t(1) << b;
        // Moves past the value, then up to the token after the next ',', or to the end.
        k = at + 1;
        while (k < t.size() && t[k - 1].first != ',') ++k;
    }
    return v;
}

void applyDeclaration(const Declaration& d) {
    // XILINX blocks come first, then BLOCKREP, then PARAMETER. A BLOCKREP declaration creates one
    // instance <prim>_BLK<n>, and its i-th signal joins pin i.
    const Block& block = x.blocks[size_t(d.block)];
    int blk = -1;
    if (block.flags & xnf::flagBlockRep)
        blk = createInstance(d.primName + "_BLK" + std::to_string(++x.blockReps), d.prim, d.primName);
    size_t nextPin = 0;
    for (const auto& [name, ext] : d.signals) {
        if (block.flags & xnf::flagXilinx) {
            splitNet(d, name, ext);
        } else if (block.flags & xnf::flagBlockRep) {
            joinBlock(d, blk, nextPin++, name, ext);
        } else if (block.flags & xnf::flagParameter) {
            const int s = findSignal(name);
            if (s < 0 || x.signals[size_t(s)].map < 0) continue;
            // A parameter goes to the instance of member 0 of the signal's map; a signal without
            // one is skipped silently.
            const int i = findInstance(memberInstance(x.signals[size_t(s)], 0));
            if (i < 0) continue;
            x.instances[size_t(i)].params.push_back(d.prim == xnf::initToS   ? "INIT=S"
                                                    : d.prim == xnf::initToR ? "INIT=R"
                                                                             : d.primName);
        }
    }
    // Only a ROM block instance with INIT_TO tokens gets an INIT parameter, its bits from
    // initValue.
    if (blk >= 0 && (d.prim == xnf::rom4 || d.prim == xnf::rom5) && !d.init.empty())
        x.instances[size_t(blk)].params.push_back(fplaFormat("INIT=%x", unsigned(initValue(d.init))));
}

// --- The netlist ---

bool isSignalSymbol(const SymbolEntry& e) {
    const int t = symKind(e);
    // Symbols whose name begins with '.' are excluded, as are four symbol kinds.
    return e.name[0] != '.' && t != 1 && t != 3 && t != 14 && t != 15;
}
bool live(const FrameRecord& f, int r) { return (f.kind(size_t(r)) & ptTermDeleted) == 0; }
int literals(const SectionContext& sec, const FrameRecord& f, int r) {
    return f.term(size_t(r)).count(TermVector::dat, sec.nsym);
}

void collectSignals(const SectionContext& sec) {
    // Scanning starts at symbol 2. Symbols sharing a name give one signal, because a found name is
    // skipped. Kinds 9 and 10 start as nodes and every other kind as an input.
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        if (!isSignalSymbol(e) || findSignal(e.name) >= 0) continue;
        if (x.signals.size() >= xnf::maxSignals) errFatal(codeTooManySymbols, "too many symbols");
        Signal sig;
        sig.name = checked(e.name, xnf::maxSignalName, "signal name");
        sig.pin = e.pin;
        sig.kind = symKind(e) == 9 || symKind(e) == 10 ? kindNode : kindInput;
        x.signals.push_back(std::move(sig));
    }
}

void classifyOutputs(const SectionContext& sec) {
    for (int s = 0; s < sec.nsym; ++s) {
        const FrameRecord* f = sec.frameOf(s);
        if (!f || f->count() == 0) continue;
        // Each frame's term 0 names the symbols it drives. A register extension makes an input
        // signal an output, but a node stays a node. Register codes OR together, and "oe" sets oe.
        f->term(0).forEach(TermVector::var, sec.nsym, [&](int c) {
            const int k = findSignal(sec.entries[size_t(c)].name);
            if (k < 0) return;
            Signal& sig = x.signals[size_t(k)];
            const std::string ext = sec.entries[size_t(c)].ext;
            if (isRegisterExt(ext) && sig.kind != kindNode) sig.kind = kindOutput;
            sig.reg |= extCode(registerCodes, ext);
            if (sameIgnoringCase(ext, "oe")) sig.oe = 1;
        });
    }
}

void classifyUsage(const SectionContext& sec) {
    // This must follow classifyOutputs, because a literal without an extension is judged by reg
    // and kind. Such a literal adds 256 when reg is nonzero and not 1, or when reg is 0 and the
    // signal is neither an input nor a node. Otherwise it adds 1.
    for (int s = 0; s < sec.nsym; ++s) {
        const FrameRecord* f = sec.frameOf(s);
        for (int r = 0; f && r < f->count(); ++r) {
            if (!live(*f, r)) continue;
            f->term(size_t(r)).forEach(TermVector::dat, sec.nsym, [&](int c) {
                const int k = findSignal(sec.entries[size_t(c)].name);
                if (k < 0) return;
                Signal& sig = x.signals[size_t(k)];
                const std::string ext = sec.entries[size_t(c)].ext;
                if (!ext.empty()) {
                    sig.reg |= extCode(registerCodes, ext);
                    sig.usage |= extCode(usageCodes, ext);
                } else if ((sig.reg != 0 || (sig.kind != kindInput && sig.kind != kindNode)) && sig.reg != 1) {
                    sig.usage |= 256;
                } else {
                    sig.usage |= 1;
                }
            });
        }
    }
}

void instantiateMaps() {
    for (Signal& sig : x.signals) {
        for (const Rule& r : x.rules) {
            // The first rule whose five codes all match gives the map. A rule naming an unknown
            // map leaves -1, which is reported like no match.
            const int v[5] = {sig.kind, sig.reg, sig.usage, sig.oe, sig.fifth};
            if (std::equal(v, v + 5, r.codes)) {
                sig.map = findMap(r.map);
                break;
            }
        }
        if (sig.map < 0) {
            errReport(codeNoMap, sig.name.c_str());
            continue;
        }
        const ConvertMap& m = x.maps[size_t(sig.map)];
        // One instance is created per map member, named as memberInstance gives it.
        for (size_t k = 0; k < m.prims.size(); ++k)
            createInstance(memberInstance(sig, int(k)), m.prims[k], m.primNames[k]);
    }
}

void buildGates(const SectionContext& sec) {
    std::vector<std::string> bases;
    for (int s = 0; s < sec.nsym; ++s) {
        const FrameRecord* f = sec.frameOf(s);
        if (!f || f->count() == 0 || !isSignalSymbol(sec.entries[size_t(s)])) continue;
        FrameGates g;
        g.frame = f;
        // forEach overwrites out, so the last column visited is kept.
        f->term(0).forEach(TermVector::var, sec.nsym, [&](int c) { g.out = c; });
        if (g.out < 0) continue;
        const SymbolEntry& out = sec.entries[size_t(g.out)];
        g.base = out.name;
        for (int r = 0; r < f->count(); ++r)
            if (live(*f, r)) g.rows.push_back(r);
        // Gates are needed for two or more live rows, or for any row with more than one literal.
        // Live rows with 2, 1 and 3 literals give base_AND1, base_AND3 and base_OR with three
        // inputs, and use 2.
        bool needsGates = g.rows.size() >= 2;
        for (int r : g.rows) needsGates = needsGates || literals(sec, *f, r) > 1;
        // Two frames of one name with gates each: the later one's gates carry
        // its extension, so that no two instances share a name.
        if (needsGates && std::find(bases.begin(), bases.end(), g.base) != bases.end())
            g.base += std::string("_") + out.ext;
        if (needsGates) bases.push_back(g.base);
        // x.usage is indexed by the output symbol; xnfConvert sizes it to nsym first.
        int& use = x.usage[size_t(g.out)];
        for (size_t t = 1; t <= g.rows.size(); ++t) {
            const int n = literals(sec, *f, g.rows[t - 1]);
            g.ands.push_back(-1);
            if (n <= 1) continue;
            g.ands.back() = createInstance(g.base + "_AND" + std::to_string(t), xnf::andGate, "AND", n);
            if (use == 0) use = 1;
        }
        // An OR on top of ANDs gives use 2, an OR alone gives 3, and any other use stays.
        if (g.rows.size() >= 2) {
            g.orGate = createInstance(g.base + "_OR", xnf::orGate, "OR", int(g.rows.size()));
            use = use == 1 ? 2 : use == 0 ? 3 : use;
        }
        x.gates.push_back(std::move(g));
    }
}

void joinInternalNets() {
    for (const Signal& sig : x.signals) {
        if (sig.map < 0) continue;
        const ConvertMap& m = x.maps[size_t(sig.map)];
        for (const MapNet& net : m.internal) {
            if (net.members.empty()) continue;
            // A net whose first member is a pad takes the signal's name; any other net gets a new
            // N name.
            const int first = net.members.front().inst;
            const bool pad = first >= 0 && size_t(first) < m.prims.size() && isPad(m.prims[size_t(first)]);
            const std::string name = pad ? sig.name : newNet();
            for (const Member& mb : net.members) connectMember(name, sig, mb, 1);
        }
    }
}

// The pin that a frame's output drives: the member of the input net of its
// signal's map labelled with the output's extension (none: fatal 22).
void joinOutputPin(const SectionContext& sec, const FrameGates& g, const std::string& net, int pol) {
    const SymbolEntry& out = sec.entries[size_t(g.out)];
    const int k = findSignal(out.name);
    if (k < 0 || x.signals[size_t(k)].map < 0) return;
    const Signal& sig = x.signals[size_t(k)];
    const MapNet* in = labelled(x.maps[size_t(sig.map)].input, out.ext);
    if (!in) errFatal(codeBadExtension, out.ext);
    connectMember(net, sig, in->members.front(), pol);
}

std::string instanceName(int i) { return i >= 0 ? x.instances[size_t(i)].name : std::string(); }

void joinExternalNets(const SectionContext& sec) {
    for (const Signal& sig : x.signals) {
        if (sig.map < 0) continue;
        // Each external net joins its map members. Then every matching literal in every gated
        // frame joins it at an AND input "&p" (p its position in the row), at OR input "&t" for a
        // single-literal row, or directly at the output pin when the frame has no gates.
        for (const MapNet& mnet : x.maps[size_t(sig.map)].external) {
            const std::string net = newNet();
            for (const Member& mb : mnet.members) connectMember(net, sig, mb, 1);
            for (const FrameGates& g : x.gates) {
                const int use = x.usage[size_t(g.out)];
                for (size_t t = 1; t <= g.rows.size(); ++t) {
                    const int r = g.rows[t - 1];
                    const int n = literals(sec, *g.frame, r);
                    const FrameTerm& term = g.frame->term(size_t(r));
                    int p = 0;
                    term.forEach(TermVector::dat, sec.nsym, [&](int c) {
                        ++p;
                        const SymbolEntry& lit = sec.entries[size_t(c)];
                        if (sig.name != lit.name || !sameIgnoringCase(mnet.label, lit.ext)) return;
                        // A set polarity bit gives 1. A cleared one gives 0, which xnfConnect
                        // turns into an inverter for a pin that can't take it.
                        const int pol = term.test(TermVector::pol, unsigned(c)) ? 1 : 0;
                        if (n > 1 && (use == 1 || use == 2))
                            xnfConnect(net, instanceName(g.ands[t - 1]), '&' + std::to_string(p), pol);
                        else if ((n == 1 && use != 0) || use == 3)
                            xnfConnect(net, instanceName(g.orGate), '&' + std::to_string(t), pol);
                        else
                            joinOutputPin(sec, g, net, pol);
                    });
                }
            }
        }
    }
}

void joinGateOutputs(const SectionContext& sec) {
    for (const FrameGates& g : x.gates) {
        const int use = x.usage[size_t(g.out)];
        // Frames with no gates (use 0) drive their output pin directly through joinExternalNets.
        if (use < 1 || use > 3) continue;
        const std::string net = newNet();
        joinOutputPin(sec, g, net, 1);
        int driver = g.orGate;
        // With use 1 there is no OR, so the first AND drives the output.
        if (use == 1)
            for (int a : g.ands)
                if (a >= 0 && driver < 0) driver = a;
        xnfConnect(net, instanceName(use == 1 ? driver : g.orGate), "O", 1);
        if (use != 2 || g.orGate < 0) continue;
        // With use 2, each AND drives its OR input k. An input already joined by a single-literal
        // row is left as it is.
        for (size_t k = 1; k <= g.ands.size(); ++k) {
            if (g.ands[k - 1] < 0 || k >= x.instances[size_t(g.orGate)].pins.size() ||
                !x.instances[size_t(g.orGate)].pins[k].net.empty())
                continue;
            const std::string link = newNet();
            xnfConnect(link, instanceName(g.orGate), "&" + std::to_string(k), 1);
            xnfConnect(link, instanceName(g.ands[k - 1]), "O", 1);
        }
    }
}

// The record's name of a primitive: AND..., OR..., ROM... and RAM... cut.
std::string recordName(const Instance& in) {
    // A name beginning with AND, OR, ROM or RAM is written as that prefix, so "AND2" becomes
    // "AND".
    std::string name = x.blocks[size_t(in.block)].name;
    for (const char* cut : {"AND", "OR", "ROM", "RAM"})
        if (name.rfind(cut, 0) == 0) return cut;
    return name;
}

void writeRecords(FILE* f) {
    // Instances are written newest first. Pads get no SYMBOL record, and unconnected pins are left
    // out.
    for (size_t i = x.instances.size(); i-- > 0;) {
        const Instance& in = x.instances[i];
        if (isPad(in.prim)) continue;
        std::fprintf(f, "SYMBOL,%s,%s", recordName(in).c_str(), in.name.c_str());
        if (!in.params.empty()) {
            std::fputs(",", f);
            for (const std::string& p : in.params) std::fprintf(f, "%s ", p.c_str());
        }
        std::fputs(", LIBRARY VER=2.0.0\n", f);
        for (size_t k = 0; k < in.pins.size(); ++k) {
            if (in.pins[k].net.empty()) continue;
            const BlockPin bp = pinOf(in, k);
            // Gate inputs are named by their index, matching the "&k" form xnfConnect accepts.
            const std::string name = isGate(in.prim) && k > 0 ? std::to_string(k) : bp.name;
            std::fprintf(f, "PIN,%s,%s,%s%s\n", name.c_str(), bp.dir == dirInput ? "I" : "O", in.pins[k].net.c_str(),
                         in.pins[k].pol == 0 ? ",,INV" : "");
        }
        std::fputs("END\n", f);
    }
    // Only pads named after a known signal get an EXT record. A pin number of 1 or more adds
    // ",LOC=P<n>,", and BLKNM takes the net of pin 0.
    for (size_t i = x.instances.size(); i-- > 0;) {
        const Instance& in = x.instances[i];
        const int s = findSignal(in.name);
        if (!isPad(in.prim) || s < 0) continue;
        std::fprintf(f, "EXT,%s,%s,", in.name.c_str(), in.prim == xnf::ipad ? "I" : in.prim == xnf::opad ? "O" : "B");
        if (x.signals[size_t(s)].pin >= 1)
            std::fprintf(f, ",LOC=P%d,", x.signals[size_t(s)].pin);
        else
            std::fputs(",", f);
        std::fprintf(f, "BLKNM=%s\n", in.pins.empty() ? "" : in.pins[0].net.c_str());
    }
}

}  // namespace

void xnfReset() { x = XnfState{}; }

// An unknown name gives -1, which findBlock never matches.
int xnfPrimitiveCode(const std::string& name) {
    for (const Primitive& p : primitives)
        if (sameIgnoringCase(name, p.name)) return p.code;
    return -1;
}

std::string xnfPrimitiveName(int code) {
    for (const Primitive& p : primitives)
        if (p.code == code) return p.name;
    return "";
}

// The blocks and maps come from "<device>.mac" and "<device>.map" in the tool directory.
void xnfReadBlocks(const std::string& device) { readDataFile(device + ".mac", "creating user block", readBlock); }
void xnfReadMaps(const std::string& device) { readDataFile(device + ".map", "loading convert map", readMap); }

void xnfReadRules() {
    readDataFile("vorn2xil.map", "loading convert map", [](FILE* in) {
        // A statement starting with ';' is a comment. Its line is skipped with raw reads from the
        // file, then the next token is read.
        if (tok() != ';') return readRule(in);
        for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
        }
        oedNextToken(in);
    });
}

void xnfReadDeclarations(const WriterView& v) { forEachDeclaration(v, applyDeclaration); }

void xnfMarkBlockOutputs(const WriterView& v) {
    // Signals at output pins of BLOCKREP declarations become outputs, with register code 1 if they
    // had none. Rule matching reads both, so this only affects maps chosen after it runs.
    forEachDeclaration(v, [](const Declaration& d) {
        const Block& block = x.blocks[size_t(d.block)];
        if (!(block.flags & xnf::flagBlockRep)) return;
        for (size_t k = 0; k < d.signals.size() && k < block.pins.size(); ++k) {
            const int s = findSignal(d.signals[k].first);
            if (s < 0 || block.pins[k].dir != dirOutput) continue;
            Signal& sig = x.signals[size_t(s)];
            if (sig.kind == kindInput) sig.kind = kindOutput;
            if (sig.reg == 0) sig.reg = 1;
        }
    });
}

void xnfConnect(const std::string& net, const std::string& instance, const std::string& pin, int polarity) {
    const int i = findInstance(instance);
    if (i < 0) {
        errReport(codeNoPrimitive, instance.c_str());
        return;
    }
    int k = -1;
    // A gate pin "&k" is index k itself. Any other pin is found by exact block pin name. An
    // unknown instance or pin is reported as code 18 and nothing is connected.
    if (isGate(x.instances[size_t(i)].prim) && !pin.empty() && pin[0] == '&') {
        k = std::atoi(pin.c_str() + 1);
    } else {
        const std::vector<BlockPin>& pins = x.blocks[size_t(x.instances[size_t(i)].block)].pins;
        for (size_t p = 0; p < pins.size() && k < 0; ++p)
            if (pins[p].name == pin) k = int(p);
    }
    if (k < 0 || size_t(k) >= x.instances[size_t(i)].pins.size()) {
        errReport(codeNoPrimitive, (instance + "." + pin).c_str());
        return;
    }
    checked(net, xnf::maxNetName, "net name");
    // Polarity 0 on a pin that is not invertible adds an INVERT<n> instance: its pin 0 joins net,
    // its pin 1 joins NI<n>, and the target pin joins NI<n> with polarity 1.
    if (!pinOf(x.instances[size_t(i)], size_t(k)).invertible && polarity == 0) {
        const std::string n = std::to_string(++x.inverters);
        const int inv = createInstance("INVERT" + n, xnf::inv, "INV");
        const std::string ni = "NI" + n;
        if (x.instances[size_t(inv)].pins.size() >= 2) {
            x.instances[size_t(inv)].pins[0] = {net, 1};
            x.instances[size_t(inv)].pins[1] = {ni, 1};
        }
        x.instances[size_t(i)].pins[size_t(k)] = {ni, 1};
        return;
    }
    x.instances[size_t(i)].pins[size_t(k)] = {net, polarity};
}

void xnfWriteNetlist(FILE* f, const WriterView& v) {
    const SectionContext& sec = v.sec;
    // The order matters. Classification feeds rule matching, and map instances must exist before
    // any net joins them. External nets must precede gate outputs, which skip OR inputs already
    // joined. Declarations come last, because they split or retype the joins already made.
    collectSignals(sec);
    classifyOutputs(sec);
    classifyUsage(sec);
    instantiateMaps();
    buildGates(sec);
    joinInternalNets();
    joinExternalNets(sec);
    joinGateOutputs(sec);
    xnfReadDeclarations(v);
    writeRecords(f);
}

int xnfConvert(const WriterView& v) {
    const SectionContext& sec = v.sec;
    // A part not starting with "ga" in any case writes nothing and returns 1.
    if (sec.part.size() < 2 || std::tolower(static_cast<unsigned char>(sec.part[0])) != 'g' ||
        std::tolower(static_cast<unsigned char>(sec.part[1])) != 'a')
        return 1;
    xnfReset();
    x.device = sec.part;
    const std::string name = v.besideSource(".xnf");
    outWriteFile(name, [&](FILE* f) {
        try {
            // Sized before buildGates indexes it by symbol, with every symbol starting at use 0.
            x.usage.assign(size_t(sec.nsym), 0);
        } catch (const std::bad_alloc&) {
            errFatal(vcmsg::outOfMemory, "creating xnf netlist");
        }
        xnfReadBlocks(sec.part);
        xnfReadMaps(sec.part);
        xnfReadRules();
        std::fputs("LCANET,6\n", f);
        std::fprintf(f, "PROG, %s, %s\n", "Vorn(QX)", "4.8a");
        xnfWriteNetlist(f, v);
        std::fputs("EOF\n", f);
    });
    const std::string nox = v.besideSource(".nox");
    // The .xnf is copied to .nox, and fileCopy's result is returned. On -4 the .nox is removed.
    const int copied = fileCopy(name, nox);
    if (copied == -4) fileRemoveOutput(nox);
    return copied;
}

void xnfDumpMaps() {
    // Each map shows its name and counts, then its primitive codes, then its internal members and
    // its labelled external members.
    for (const ConvertMap& m : x.maps) {
        fplaShow(fplaFormat("-- %s %d %d %d\n", m.name.c_str(), int(m.prims.size()), int(m.internal.size()),
                            int(m.external.size())));
        for (int p : m.prims) fplaShow(fplaFormat("%d  ", p));
        for (const MapNet& n : m.internal)
            for (const Member& mb : n.members) fplaShow(fplaFormat("%d.%d  \n", mb.inst, mb.pin));
        for (const MapNet& n : m.external)
            for (const Member& mb : n.members) fplaShow(fplaFormat("%d.%d %s \n", mb.inst, mb.pin, n.label.c_str()));
    }
}

void xnfDumpBlockInputs(const std::string& name) {
    for (const Block& b : x.blocks)
        if (sameIgnoringCase(b.name, name))
            for (const BlockPin& p : b.pins)
                if (p.dir == dirInput) fplaShow(fplaFormat("port = %s\n", p.name.c_str()));
}

void xnfDumpRules() {
    // The register and usage codes are shown in hexadecimal, as usage joins two tokens in its high
    // and low bytes.
    for (const Rule& r : x.rules)
        fplaShow(fplaFormat("%d %x %x %d %d %s\n", r.codes[0], unsigned(r.codes[1]), unsigned(r.codes[2]), r.codes[3],
                            r.codes[4], r.map.c_str()));
}
