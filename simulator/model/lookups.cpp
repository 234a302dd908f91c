// Device lookups over the symbols of one pin and over the connection records.
// A connection search starts from the signal's input record or cell (its
// seed), takes the next own connection of the seed and looks in that
// connection's group for a peer of the wanted type; the peer is then a pin
// (kind 1) or a macrocell found by its cell type, pin and cid (type and cid
// alone for an array that the macrocells of several pins share).
#include "lookups.h"

#include <cstring>
#include <utility>

#include "front/run.h"
#include "model.h"
#include "virtual.h"

namespace {

struct ArchState {
    ArchDesign design;
    // Pins a connection search reached that no signal of the design stands
    // for, with the connection's type: the control they carry never acts
    // (an enable pin enables).
    std::vector<std::pair<int, int>> unboundPins;
};
ArchState arch;

const std::vector<ConnectionRecord>& connections() {
    static const std::vector<ConnectionRecord> none;
    return arch.design.device ? arch.design.device->connections : none;
}

bool samePin(int s, int t) { return archSymbol(s)->pin == archSymbol(t)->pin; }

// The search record: the probe of the shell's connection searches, seeded
// from a cell or an input record.
ConnectionProbe seedFromCell(const CellRecord& c) {
    ConnectionProbe p;
    p.type = c.type;
    p.pin = c.pin;
    p.owner = c.cid;
    return p;
}
ConnectionProbe seedFromInput(const InputRecord& r) {
    ConnectionProbe p;
    p.type = r.ctype;
    p.pin = r.pin;
    p.owner = r.idi;
    return p;
}

bool isOneOf(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

// Seeds from the input record when its ctype is in the list, else from the
// cell, else from the input record; false when the signal has neither.
bool seed(int s, std::initializer_list<int> inputFirst, ConnectionProbe& p) {
    const InputRecord* in = archInput(s);
    const CellRecord* cell = archCell(s);
    if (in && isOneOf(in->ctype, inputFirst))
        p = seedFromInput(*in);
    else if (cell)
        p = seedFromCell(*cell);
    else if (in)
        p = seedFromInput(*in);
    else
        return false;
    return true;
}

// A peer of the current own connection: the next record after the last peer
// in its group, of another role and the wanted type; one on the seed's own
// pin wins over an earlier one on another pin.
int findPeer(ConnectionProbe& p, int type) {
    const int before = p.lastPeer;
    const int atPin = libFindConnectionPeer(*arch.design.device, type, p.pin, p);
    if (atPin >= 0) return atPin;
    p.lastPeer = before;
    const auto& cons = connections();
    for (int i = before < 0 ? 0 : before + 1; i < int(cons.size()); ++i) {
        const ConnectionRecord& r = cons[i];
        if (r.group == p.group && r.role != p.role && r.type == type) {
            p.lastPeer = i;
            return i;
        }
    }
    return -1;
}

// Own connections in turn until one has a peer; the peer's index or -1.
int nextPeer(ConnectionProbe& p, int type) {
    while (libFindConnection(*arch.design.device, p) >= 0) {
        const int peer = findPeer(p, type);
        if (peer >= 0) return peer;
    }
    return -1;
}

// The signal a peer record stands for, other than s: a pin (kind 1) by its
// pin, a cell by its type, pin and cid. The cells of one cid share its
// product-term array, and a signal's value is the sum of its cid's frame, so
// when no signal names the peer's cell on its own pin, a signal naming a cell
// of the same type and cid on another pin carries the same value: a reset or
// preset row that every macrocell shares is written through any one of them.
int peerSignal(int s, int index) {
    const auto& cons = connections();
    if (index < 0 || index >= int(cons.size())) return -1;
    const ConnectionRecord& r = cons[index];
    int sameArray = -1;
    for (int t = 0; t < archSignalCount(); ++t) {
        if (t == s) continue;
        const SignalModel* m = mdlModel(t);
        if (!m || !m->hasFeature) continue;
        const bool sameCell = r.kind != 1 && m->cellCode == r.type && m->cid == r.owner;
        if (m->pin == r.pin && (r.kind == 1 || sameCell)) return t;
        if (sameCell && sameArray < 0) sameArray = t;
    }
    return sameArray;
}

// The peer's signal; for the clock and latch types, when it stands for no
// signal, the record right after it (its pair in the library) is tried. A
// peer that is a pin no signal stands for is noted with the type searched.
int peerOrPair(int s, int peer, bool pairs, int type) {
    if (peer < 0) return -1;
    int t = peerSignal(s, peer);
    if (t < 0 && pairs) t = peerSignal(s, peer + 1);
    const ConnectionRecord& r = connections()[size_t(peer)];
    if (t < 0 && r.kind == 1 && r.pin != 0) arch.unboundPins.emplace_back(r.pin, type);
    return t;
}

bool isClockType(int type) { return isOneOf(type, {15, 39, 29, 30}); }

int lowestColumn(const uint16_t* vec, int width, int count) {
    for (int w = 1; w < width; ++w)
        if (vec[w])
            for (int b = 0; b < 16; ++b)
                if ((vec[w] >> b) & 1) {
                    const int c = (w - 1) * 16 + b;
                    return c < count ? c : -1;
                }
    return -1;
}

// The first literal of the first term of t's control frame: its column and
// whether it is true, or -1.
int firstLiteral(int t, bool& positive) {
    const CellRecord* cell = archCell(t);
    if (!cell || !arch.design.firstTerm) return -1;
    int width = 0;
    const uint16_t* term = arch.design.firstTerm(cell->cid, width);
    if (!term || width < 2) return -1;
    const uint16_t* dat = term + width;
    const uint16_t* pol = term + 2 * width;
    const int c = lowestColumn(dat, width, archSignalCount());
    if (c >= 0) positive = (pol[(c >> 4) + 1] >> (c & 15)) & 1;
    return c;
}

ArchControl edgeReader(int s, int t, int kindTrue, int kindComplement) {
    bool positive = false;
    const int c = firstLiteral(t, positive);
    if (c < 0) return {};
    const int kind = positive ? kindTrue : kindComplement;
    return {archFindConnectedAtPin(s, kind, archSymbol(c)->pin), kind};
}

ArchControl levelReader(int s, int t, int plainKind) {
    bool positive = false;
    const int c = firstLiteral(t, positive);
    if (c < 0) return {};
    int kind = plainKind;
    if (const InputRecord* in = archInput(c)) {
        if (in->itype == 2) kind = 40;
        if (in->itype == 3) kind = 41;
    }
    return {archFindConnectedAtPin(s, kind, archSymbol(c)->pin), kind};
}

}  // namespace

void archReset() { arch = ArchState{}; }
void archBind(ArchDesign design) { arch.design = std::move(design); }
const ArchDesign& archDesign() { return arch.design; }
int archSignalCount() { return arch.design.symbols ? int(arch.design.symbols->size()) : 0; }

const SymbolEntry* archSymbol(int s) {
    if (s < 0 || s >= archSignalCount()) return nullptr;
    return &(*arch.design.symbols)[s];
}

bool archSameName(const SymbolEntry* a, const SymbolEntry* b) {
    return a && b && std::strncmp(a->name, b->name, sizeof a->name) == 0;
}

bool archSameName(int s, int t) { return archSameName(archSymbol(s), archSymbol(t)); }

const CellRecord* archCell(int s) {
    if (simVirtual()) return nullptr;   // a virtual device has no cell records
    const SymbolEntry* e = archSymbol(s);
    if (!e || !arch.design.device || e->lcell < 0 || e->lcell >= int(arch.design.device->cells.size()))
        return nullptr;
    return &arch.design.device->cells[e->lcell];
}

const InputRecord* archInput(int s) {
    // A virtual device fitted outside numbers its inputs itself.
    if (simVirtual() && arch.design.device && arch.design.device->general.fpga != 0) return nullptr;
    const SymbolEntry* e = archSymbol(s);
    if (!e || !arch.design.device || e->lin < 0 || e->lin >= int(arch.design.device->inputs.size()))
        return nullptr;
    return &arch.design.device->inputs[e->lin];
}

bool archAssigned(int s) {
    const SymbolEntry* e = archSymbol(s);
    return e && (e->flags & tfLhsv);
}

bool archUsedNotAssigned(int s) {
    const SymbolEntry* e = archSymbol(s);
    return e && (e->flags & tfRhsv) && !(e->flags & tfLhsv);
}

int archFindOwner(int s) {
    if (simVirtual()) return vrtFindOwner(s);
    const CellRecord* own = archCell(s);
    if (!own) return -1;
    for (int t = 0; t < archSignalCount(); ++t) {
        const CellRecord* c = archCell(t);
        if (c && samePin(s, t) && archAssigned(t) && c->cid == own->cid && c->prim != 0) return t;
    }
    return -1;
}

namespace {

// The first assigned cell of that type at the pin of s, -1 for none.
int cellOfTypeAtPin(int s, int code) {
    for (int t = 0; t < archSignalCount(); ++t) {
        const CellRecord* c = archCell(t);
        if (c && samePin(s, t) && archAssigned(t) && c->type == code) return t;
    }
    return -1;
}

}  // namespace

int archFindCellOfType(int s, int code) {
    if (simVirtual()) return vrtFindCellOfType(s, code);
    return archCell(s) ? cellOfTypeAtPin(s, code) : -1;
}

int archFindOtherCellOfType(int s, int code) {
    if (simVirtual()) return vrtFindCellOfType(s, code);
    const CellRecord* own = archCell(s);
    if (!own) return -1;
    const bool anyCid = arch.design.device->general.arch == 3;
    for (int t = 0; t < archSignalCount(); ++t) {
        const CellRecord* c = archCell(t);
        if (c && samePin(s, t) && archAssigned(t) && c->type == code && (anyCid || c->cid != own->cid)) return t;
    }
    return -1;
}

int archFindCellOfTypeFromInput(int s, int code) {
    if (simVirtual()) return vrtFindCellOfType(s, code);
    return archInput(s) ? cellOfTypeAtPin(s, code) : -1;
}

int archFindInputOfType(int s, int code) {
    if (simVirtual()) return vrtFindInputOfType(s, code);
    if (!archCell(s)) return -1;
    for (int t = 0; t < archSignalCount(); ++t) {
        const InputRecord* in = archInput(t);
        if (in && samePin(s, t) && in->ctype == code) return t;
    }
    return -1;
}

int archFindConnected(int s, int type) {
    if (simVirtual()) return vrtFindConnected(s, type);
    ConnectionProbe p;
    if (!seed(s, {23, 24, 51, 52}, p)) return -1;
    return peerOrPair(s, nextPeer(p, type), isClockType(type), type);
}

int archFindSecondConnected(int s, int type) {
    if (simVirtual()) return -1;   // no second connection by name
    ConnectionProbe p;
    if (!seed(s, {}, p)) return -1;
    if (nextPeer(p, type) < 0) return -1;
    ++p.lastPeer;
    return peerOrPair(s, nextPeer(p, type), isClockType(type), type);
}

int archFindConnectedFromInput(int s, int type) {
    if (simVirtual()) return vrtFindConnected(s, type);
    const InputRecord* in = archInput(s);
    if (!in) return -1;
    ConnectionProbe p = seedFromInput(*in);
    return peerOrPair(s, nextPeer(p, type), type == 58, type);
}

int archFindConnectedAtPin(int s, int type, int pin) {
    ConnectionProbe p;
    if (!seed(s, {51, 52, 53, 23, 24}, p)) return -1;
    while (libFindConnection(*arch.design.device, p) >= 0) {
        const int peer = libFindConnectionPeer(*arch.design.device, type, pin, p);
        if (peer >= 0) return peerSignal(s, peer);
    }
    return -1;
}

ArchControl archPtClock(int s, int t) { return simVirtual() ? vrtPtControl(s, t, vrtClock) : edgeReader(s, t, 15, 39); }
ArchControl archPtLatch(int s, int t) { return simVirtual() ? vrtPtControl(s, t, vrtLatch) : edgeReader(s, t, 29, 30); }
ArchControl archPtReset(int s, int t) { return simVirtual() ? vrtPtControl(s, t, vrtReset) : levelReader(s, t, 7); }
ArchControl archPtPreset(int s, int t) { return simVirtual() ? vrtPtControl(s, t, vrtPreset) : levelReader(s, t, 5); }
ArchControl archPtEnable(int s, int t) { return simVirtual() ? vrtPtControl(s, t, vrtEnable) : levelReader(s, t, 17); }

std::vector<std::pair<int, char>> archAssumedPins() {
    std::vector<std::pair<int, char>> levels;
    if (!arch.design.device) return levels;
    const GeneralRecord& g = arch.design.device->general;
    for (const auto& [pin, type] : arch.unboundPins) {
        char level = 0;
        if (type == 17)
            level = g.typcoe == 4 ? '1' : '0';   // the enable pin's drive enables
        else if (type == 2)
            level = '1';   // an enabling signal high
        else if (isOneOf(type, {3, 5, 6, 7, 15, 18, 26, 29, 30, 39, 47, 54, 55, 56, 57, 58}))
            level = '0';   // a clock that never pulses, a reset or preset that never acts
        if (!level) continue;
        bool known = false;
        for (const auto& l : levels) known = known || l.first == pin;
        if (!known) levels.emplace_back(pin, level);
    }
    return levels;
}

void archRebindCell(int s, int type) {
    if (simVirtual()) return vrtRebindCell(s, type);
    const CellRecord* own = archCell(s);
    if (!own) return;
    const auto& cells = arch.design.device->cells;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].cid == own->cid && cells[i].pin == own->pin && cells[i].type == type) {
            (*arch.design.symbols)[s].lcell = int16_t(i);
            return;
        }
}
