// The PDIF schematic symbol. Each pin symbol gives its pin a side by the
// kind of its cell and input: inputs, clocks and enables on the left,
// outputs on the right; the geometry follows the counts of each kind and the
// longest names, in mils on a grid of 10.
#include "pdif.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "errors.h"
#include "output.h"
#include "road/jedec.h"
#include "road/outfile.h"

namespace {

// Pin kinds: 1 enable, 2 clock, 3 input on the left; 5 input/output and
// 6 output on the right; 0 no pin symbol.
constexpr int kindEnable = 1, kindClock = 2, kindInput = 3, kindIo = 5, kindOutput = 6;
// Kinds 0 to 6 index count; kind 4 is never given by classify.
constexpr int kindCount = 7;
// Names up to 8 characters are kept, uppercased; longer ones go through pdifShortName.
constexpr size_t shortLength = 8;

struct PdifPin {
    int kind = 0;
    bool activeLow = false;
    std::string name;
    int y = 0;  // place on its side
};

// Filled by buildPins and place, then read by every writer of the file.
struct PdifState {
    std::vector<PdifPin> pins;    // pin number 1 to npins, 0 unused
    int count[kindCount] = {};    // raised each time a pin is given a kind
    size_t maxLeft = 0, maxRight = 0;  // longest names of one call
    int nl = 0, nr = 0, width = 0, height = 0;
    int lastLeftY = 0;            // the lowest left place taken
    std::vector<int> left, right; // pin numbers, top to bottom and bottom to top
};
PdifState pdif;

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isLeft(int kind) { return kind >= kindEnable && kind <= kindInput; }
bool isRight(int kind) { return kind == kindIo || kind == kindOutput; }

void give(PdifPin& p, int kind) {
    p.kind = kind;
    ++pdif.count[kind];
}

// The kind by the pin symbol's cell, then by its input record. A pin the
// design drives (its own equation or one of its extensions', as an enable
// of an output whose sum is empty) stays an output whatever input its pin
// also has, and a declared pin that neither gives a kind is an input (an
// I/O pin the design only reads) or, driven or without an input, an output.
void classify(PdifPin& p, const SymbolEntry& e, const SectionContext& sec, const DeviceRecord& d) {
    // assigned is the symbol's own tfLhsv; driven also holds when a symbol of the same name with a
    // non-empty extension has tfLhsv.
    const bool assigned = (e.flags & tfLhsv) != 0;
    bool driven = assigned;
    for (const SymbolEntry& x : sec.entries)
        driven = driven || (x.ext[0] && (x.flags & tfLhsv) && std::strcmp(x.name, e.name) == 0);
    if (e.lcell != -1) {
        // An lcell outside the cell table reads as type -1, matching no listed type, so only
        // assigned decides.
        const int type = e.lcell >= 0 && size_t(e.lcell) < d.cells.size() ? d.cells[size_t(e.lcell)].type : -1;
        if (anyOf(type, {1, 8, 9, 10, 11, 21, 22, 27, 28}))
            give(p, kindOutput);
        else if (assigned)
            give(p, kindIo);
    }
    const bool input = e.lin >= 0 && size_t(e.lin) < d.inputs.size();
    if (input) {
        const int itype = d.inputs[size_t(e.lin)].itype;
        // Example: an assigned pin whose cell type is unlisted becomes I/O, and an input of type 0
        // on it does not make it an input, since it is driven and already on the right.
        if (anyOf(itype, {0, 2, 10, 17, 22}) && !(driven && isRight(p.kind)))
            give(p, kindInput);
        else if (anyOf(itype, {3, 4}))
            give(p, kindOutput);
        else if (anyOf(itype, {5, 12, 20, 21}))
            give(p, kindClock);
        else if (anyOf(itype, {7, 16}) && !driven)
            give(p, kindInput);
        else if (anyOf(itype, {9, 13}))
            give(p, kindEnable);
    }
    // (a pin with a cell and no input is an output the design leaves off)
    if (p.kind == 0) give(p, driven || (e.lcell != -1 && !input) ? kindOutput : kindInput);
}

// Every symbol whose type byte is exactly 2, at a pin of the device.
template <typename Fn>
void forEachPinSymbol(const SectionContext& sec, int npins, Fn fn) {
    for (const SymbolEntry& e : sec.entries)
        if (e.type == 2 && e.pin >= 1 && e.pin <= npins) fn(e, pdif.pins[e.pin]);
}

void buildPins(const SectionContext& sec, const DeviceRecord& d) {
    const int npins = d.general.npins;
    // pins is indexed by pin number; index 0 stays kind 0, and the scans from 1 skip it.
    pdif.pins.assign(size_t(npins) + 1, PdifPin{});
    std::fill(std::begin(pdif.count), std::end(pdif.count), 0);
    forEachPinSymbol(sec, npins, [&](const SymbolEntry& e, PdifPin& p) {
        p.activeLow = (e.flags & tfDpol) != 0;
        classify(p, e, sec, d);
    });
    // Short names first, so that a shortened name avoids all of them.
    forEachPinSymbol(sec, npins, [&](const SymbolEntry& e, PdifPin& p) {
        if (std::strlen(e.name) <= shortLength) p.name = upper(e.name);
    });
    forEachPinSymbol(sec, npins, [&](const SymbolEntry& e, PdifPin& p) {
        if (std::strlen(e.name) <= shortLength) return;
        // taken holds every other name given so far, short names and earlier shortened ones, so
        // each shortened name avoids them.
        std::vector<std::string> taken;
        for (const PdifPin& other : pdif.pins)
            if (&other != &p && !other.name.empty()) taken.push_back(other.name);
        p.name = pdifShortName(e.name, taken);
    });
    // Widths are measured before the apostrophe of active-low names is added, so it never widens
    // the symbol.
    for (const PdifPin& p : pdif.pins) {
        if (isLeft(p.kind)) pdif.maxLeft = std::max(pdif.maxLeft, p.name.size());
        if (isRight(p.kind)) pdif.maxRight = std::max(pdif.maxRight, p.name.size());
    }
    // Only named active-low pins get the trailing apostrophe.
    for (PdifPin& p : pdif.pins)
        if (p.activeLow && !p.name.empty()) p.name += "'";
}

// The pins of one kind in pin order.
std::vector<int> pinsOf(int kind) {
    std::vector<int> out;
    for (size_t n = 1; n < pdif.pins.size(); ++n)
        if (pdif.pins[n].kind == kind) out.push_back(int(n));
    return out;
}

void place() {
    const int* c = pdif.count;
    const bool enableOrClock = c[kindEnable] > 0 || c[kindClock] > 0;
    // One extra left place is the gap between enable/clock pins and plain inputs, counted only
    // when both groups exist.
    pdif.nl = c[kindEnable] + c[kindClock] + c[kindInput] + (c[kindInput] > 0 && enableOrClock ? 1 : 0);
    pdif.nr = c[kindIo] + c[kindOutput];
    // Example: longest names of 6 and 8 give (6+8+4)*10 = 180 mils, never below 120; nine left
    // places against eight right give height (9+1)*20 = 200.
    pdif.width = std::max<int>(int(pdif.maxLeft + pdif.maxRight + 4) * 10, 120);
    pdif.height = (std::max(pdif.nl, pdif.nr) + 1) * 20;

    pdif.left.clear();
    pdif.right.clear();
    // Left places run down from nl*20 by 20: one clock and two inputs give nl 4, the clock at 80,
    // the gap at 60, inputs at 40 and 20.
    int y = pdif.nl * 20;
    pdif.lastLeftY = y + 20;
    auto takeLeft = [&](int pin) {
        if (pin) {
            pdif.pins[size_t(pin)].y = y;
            pdif.left.push_back(pin);
        }
        // Every place taken, the gap included, moves lastLeftY, so it ends at the lowest; with no
        // left place it stays 20.
        pdif.lastLeftY = y;
        y -= 20;
    };
    for (int kind : {kindEnable, kindClock})
        for (int pin : pinsOf(kind)) takeLeft(pin);
    if (enableOrClock) takeLeft(0);  // the gap before the plain inputs
    for (int pin : pinsOf(kindInput)) takeLeft(pin);

    // Right places run up from 20, I/O pins before outputs, each kind in pin order.
    y = 20;
    for (int kind : {kindIo, kindOutput})
        for (int pin : pinsOf(kind)) {
            pdif.pins[size_t(pin)].y = y;
            pdif.right.push_back(pin);
            y += 20;
        }
}

// No range check: n must be a pin number from left or right.
const PdifPin& pin(int n) { return pdif.pins[size_t(n)]; }

void writeEnvironment(FILE* f, std::time_t started) {
    wpMsgFprintf(f, " {ENVIRONMENT\n");
    wpMsgFprintf(f, "  {PDIFvrev 3.00}\n");
    wpMsgFprintf(f, "  {Program \"%s Version %s\"}\n", "Vorn(QX)", "4.8a");
    wpMsgFprintf(f, "  {DBtype \"Schematic\"}\n");
    wpMsgFprintf(f, "  {DBvrev 1.01}\n");
    std::string created = jedCreatedText(started);
    // The creation text may end in a newline, which would split the quoted DBtime value.
    if (!created.empty() && created.back() == '\n') created.pop_back();
    wpMsgFprintf(f, "  {DBtime \"%s \"}\n", created.c_str());
    wpMsgFprintf(f, "  {DBunit \"MIL\"}\n");
    wpMsgFprintf(f, "  {DBgrid %d}\n", 10);
    wpMsgFprintf(f, "  {Lyrstr \"WIRES\" 1 \"BUS\" 1 \"GATE\" 2 \"IEEE\" 2 \"PINFUN\" 3 \"PINNUM\" 1 \n");
    wpMsgFprintf(f, "          \"PINNAM\" 6 \"PINCON\" 4 \"REFDES\" 2 \"ATTR\" 6 \"SDOT\" 1 \n");
    wpMsgFprintf(f, "          \"DEVICE\" 5 \"OUTLIN\" 5 \"ATTR2\" 6 \"NOTES\" 6 \"NETNAM\" 4 \n");
    wpMsgFprintf(f, "          \"CMPNAM\" 5 \"BORDER\" 5}\n");
    wpMsgFprintf(f, " }\n\n");
}

void writeUserAndDisplay(FILE* f) {
    for (const char* line : {" {USER\n", "  {VIEW\n", "   {Mode SYMB}\n", "   {Nlst OPEN}\n", "   {Vw 0 0 2}\n",
                             "   {Lv 12 2 2 2 0 0 2 2 2 2 0 0 2 1 2 0 0 0 0}\n"})
        wpMsgFprintf(f, "%s", line);
    wpMsgFprintf(f, "   {Gs %d %d}\n", 10, 10);
    wpMsgFprintf(f, "  }\n");
    wpMsgFprintf(f, " }\n\n");
    for (const char* line : {" {DISPLAY\n", "  [Ly \"PINNUM\"]\n", "  [Ls \"SOLID\"][Wd 0]\n",
                             "  [Ts 15][Tj \"LC\"][Tr 0][Tm \"N\"]\n", " }\n\n"})
        wpMsgFprintf(f, "%s", line);
}

void writePinDefs(FILE* f) {
    wpMsgFprintf(f, "  {PIN_DEF\n");
    wpMsgFprintf(f, "   [Ly \"PINCON\"]\n");
    for (size_t n = 1; n < pdif.pins.size(); ++n) {
        const PdifPin& p = pdif.pins[n];
        // Enable, clock and input pins are all INPUT at x 100; right pins sit at width+160, the
        // outer end of their lines.
        if (isLeft(p.kind))
            wpMsgFprintf(f, "   {P %s {Pt \"INPUT\"}{Lq 0}{Ploc %d %d}}\n", p.name.c_str(), 100, p.y);
        else if (p.kind == kindIo)
            wpMsgFprintf(f, "   {P %s {Pt \"I/O\"}{Lq 0}{Ploc %d %d}}\n", p.name.c_str(), pdif.width + 160, p.y);
        else if (p.kind == kindOutput)
            wpMsgFprintf(f, "   {P %s {Pt \"OUTPUT\"}{Lq 0}{Ploc %d %d}}\n", p.name.c_str(), pdif.width + 160, p.y);
    }
    wpMsgFprintf(f, "  }\n\n");
}

void writePackage(FILE* f) {
    const int* c = pdif.count;
    const int W = pdif.width;
    wpMsgFprintf(f, "  {PKG\n");
    wpMsgFprintf(f, "   [Ly \"REFDES\"]\n");
    wpMsgFprintf(f, "   [Ts 25][Tj \"CB\"][Tr 0][Tm \"N\"]\n");
    // The reference designator is centred over the body, which spans x 130 to W+130, 10 above its
    // top.
    wpMsgFprintf(f, "   {Rdl %d %d}\n\n", W / 2 + 130, pdif.height + 10);
    wpMsgFprintf(f, "   [Ly \"PINNUM\"]\n");
    auto numbers = [&](bool wanted, const std::vector<int>& which, const char* justify, int x) {
        if (!wanted) return;
        wpMsgFprintf(f, "   [Ts 15][Tj \"%s\"]\n", justify);
        // Each number sits 10 above its pin's line: right-justified at x 120 on the left,
        // left-justified at W+140 on the right.
        for (int n : which) wpMsgFprintf(f, "   {Pnl %d %d}\n", x, pin(n).y + 10);
    };
    std::vector<int> enableOrClock, inputs;
    // The left pins are split so enable/clock numbers and input numbers each get their own header.
    for (int n : pdif.left) (pin(n).kind == kindInput ? inputs : enableOrClock).push_back(n);
    numbers(c[kindEnable] > 0 || c[kindClock] > 0, enableOrClock, "RC", 120);
    numbers(c[kindInput] > 0, inputs, "RC", 120);
    numbers(pdif.nr > 0, pdif.right, "LC", W + 140);
    // Sd lists pin numbers in kind order, left kinds first.
    wpMsgFprintf(f, "\n   {Sd A");
    for (int kind : {kindEnable, kindClock, kindInput, kindIo, kindOutput})
        for (int n : pinsOf(kind)) wpMsgFprintf(f, " %d", n);
    wpMsgFprintf(f, "}\n");
    wpMsgFprintf(f, "  }\n\n");
}

void writePicture(FILE* f, const std::string& device) {
    const int W = pdif.width;
    wpMsgFprintf(f, "  {PIC\n");
    wpMsgFprintf(f, "   [Ly \"GATE\"]\n");
    wpMsgFprintf(f, "   [Ts 15][Tj \"LC\"][Tr 0][Tm \"N\"]\n");
    // The body rectangle runs from x 130 to W+130 and from y height down to 0.
    wpMsgFprintf(f, "   {R %d %d %d %d}\n", 130, pdif.height, W + 130, 0);
    for (int n : pdif.left) {
        const PdifPin& p = pin(n);
        if (p.activeLow) {
            // An active-low left pin stops at 120, and a circle of radius 5 centred at 125 fills
            // the gap to the body edge.
            wpMsgFprintf(f, "   {L %d %d %d %d}\n", 120, p.y, 100, p.y);
            wpMsgFprintf(f, "   {C %d %d %d}\n", 125, p.y, 5);
        } else {
            wpMsgFprintf(f, "   {L %d %d %d %d}\n", 130, p.y, 100, p.y);
        }
        // A clock pin adds a wedge from (130, y+10) through (140, y) to (130, y-10) inside the
        // body.
        if (p.kind == kindClock) wpMsgFprintf(f, "   {L %d %d %d %d %d %d}\n", 130, p.y + 10, 140, p.y, 130, p.y - 10);
    }
    for (int n : pdif.right) {
        const PdifPin& p = pin(n);
        if (p.activeLow) {
            // The bubble spans W+130 to W+140, so the pin line starts at W+140.
            wpMsgFprintf(f, "   {C %d %d %d}\n", W + 135, p.y, 5);
            wpMsgFprintf(f, "   {L %d %d %d %d}\n", W + 140, p.y, W + 160, p.y);
        } else {
            wpMsgFprintf(f, "   {L %d %d %d %d}\n", W + 130, p.y, W + 160, p.y);
        }
    }
    wpMsgFprintf(f, "   [Ly \"PINNAM\"]\n");
    wpMsgFprintf(f, "   [Tj \"LC\"]\n");
    // Names sit inside the body: left names start at x 140, right names end at W+120.
    for (int n : pdif.left) wpMsgFprintf(f, "   {T \"%s\" %d %d}\n", pin(n).name.c_str(), 140, pin(n).y);
    wpMsgFprintf(f, "   [Tj \"RC\"]\n");
    for (int n : pdif.right) wpMsgFprintf(f, "   {T \"%s\" %d %d}\n", pin(n).name.c_str(), W + 120, pin(n).y);
    wpMsgFprintf(f, "   [Ly \"DEVICE\"]\n");
    wpMsgFprintf(f, "   [Tj \"CT\"]\n");
    // The device name is centred at W/2+130, 10 below y 0.
    wpMsgFprintf(f, "   {T \"%s\" %d %d}\n", upper(device).c_str(), W / 2 + 130, -10);
    wpMsgFprintf(f, "  }\n\n");
}

void writeAttributes(FILE* f, const std::string& source) {
    wpMsgFprintf(f, "  {ATR\n");
    wpMsgFprintf(f, "   {IN\n");
    // The IN origin is the left pin ends at the lowest left place.
    wpMsgFprintf(f, "    {Org %d %d}\n", 100, pdif.lastLeftY);
    wpMsgFprintf(f, "    {Ty 255}\n");
    wpMsgFprintf(f, "   }\n");
    wpMsgFprintf(f, "   {EX\n");
    wpMsgFprintf(f, "    [Ly \"ATTR2\"]\n");
    wpMsgFprintf(f, "    [Ts 12][Tj \"CT\"][Tr 0][Tm \"N\"]\n");
    wpMsgFprintf(f, "    {At PLD ");
    wpPutText(f, source.c_str());
    wpMsgFprintf(f, " %d %d}\n", pdif.width / 2 + 130, pdif.height);
    wpMsgFprintf(f, "   }\n");
    wpMsgFprintf(f, "  }\n");
}

void writeNets(FILE* f) {
    // Nets follow kind order 1 to 6, so kind 4 writes nothing.
    wpMsgFprintf(f, "  {NET_DEF\n");
    for (int kind = kindEnable; kind <= kindOutput; ++kind)
        for (int n : pinsOf(kind)) wpMsgFprintf(f, "   {N %s\n   }\n", pin(n).name.c_str());
    wpMsgFprintf(f, "  }\n\n");
}

void writeFile(FILE* f, const SectionContext& sec, const std::string& source, std::time_t started) {
    wpMsgFprintf(f, "{COMPONENT ");
    wpPutText(f, source.c_str());
    wpMsgFprintf(f, ".SYM\n\n");
    writeEnvironment(f, started);
    writeUserAndDisplay(f);
    wpMsgFprintf(f, " {SYMBOL\n");
    writePinDefs(f);
    writePackage(f);
    writePicture(f, sec.part);
    writeAttributes(f, source);
    wpMsgFprintf(f, " }\n\n");
    wpMsgFprintf(f, " {DETAIL\n");
    wpMsgFprintf(f, "  {ANNOTATE\n");
    wpMsgFprintf(f, "  }\n\n");
    writeNets(f);
    wpMsgFprintf(f, "  {SUBCOMP\n");
    wpMsgFprintf(f, "  }\n");
    wpMsgFprintf(f, " }\n");
    wpMsgFprintf(f, "}\n");
}

}  // namespace

// Clears every field; buildPins resets pins and count itself but only ever raises maxLeft and
// maxRight.
void pdifReset() { pdif = PdifState{}; }

std::string pdifShortName(const std::string& name, const std::vector<std::string>& taken) {
    if (name.size() <= shortLength) return upper(name);
    // digits ends at the index of the first trailing digit, or at size when there is none.
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    std::string number;
    if (digits < name.size()) {
        // The value of the trailing digits, leading zeros dropped.
        const size_t first = std::min(name.find_first_not_of('0', digits), name.size() - 1);
        // The min keeps at least one digit: SIGNAL_007 gives 7, and ADDRESS_000, with no non-zero
        // digit, gives its last 0.
        number = name.substr(first);
    }
    std::string result;
    size_t w = shortLength;
    // Each try takes w characters, or w-2 plus the number, and w shrinks while the result is
    // taken; the w 3 try is returned even if taken. COUNTER_OUT12 tries COUNTE12, COUNT12, COUN12.
    // Numbers of three digits or more exceed 8 characters.
    do {
        result = upper(number.empty() ? name.substr(0, w) : name.substr(0, w - 2) + number);
        --w;
    } while (std::find(taken.begin(), taken.end(), result) != taken.end() && w > 2);
    return result;
}

void pdifWrite(const WriterView& v) {
    outWriteFile(v.besideSource(".pdf"), [&](FILE* f) {
        // Pins are built and placed inside the file callback; a bad_alloc there goes to
        // errOutOfMemory.
        try {
            buildPins(v.sec, v.device());
            place();
        } catch (const std::bad_alloc&) {
            errOutOfMemory("Building PDIF file");
        }
        // The source name is uppercased for the COMPONENT line and the PLD attribute.
        writeFile(f, v.sec, upper(v.source), v.started);
    });
}
