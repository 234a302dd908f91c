// The max5 expander pool: the delivered table, its working copy restored on
// every call, and the requests, releases and takes of the expander rows.
#include "expanders.h"

#include "errors.h"
#include "messages.h"

namespace {

// pin, 0, 3, 2, first row, second row, requested, group fuse, further.
constexpr ExpanderEntry delivered[xpEntries] = {
    {3, 0, 3, 2, 2448, 2592, 0, 2736, 1889},       {4, 0, 3, 2, 3888, 4032, 0, 4176, 3345},
    {5, 0, 3, 2, 11088, 11232, 0, 11376, 10625},   {6, 0, 3, 2, 6768, 6912, 0, 7056, 6257},
    {9, 0, 3, 2, 18288, 18432, 0, 18576, 17781},   {10, 0, 3, 2, 22608, 22752, 0, 22896, 22149},
    {11, 0, 3, 2, 15408, 15552, 0, 15696, 14869},  {12, 0, 3, 2, 13968, 14112, 0, 14256, 13413},
    {17, 0, 3, 2, 37008, 37152, 0, 37296, 36461},  {18, 0, 3, 2, 38448, 38592, 0, 38736, 37917},
    {19, 0, 3, 2, 45648, 45792, 0, 45936, 45197},  {20, 0, 3, 2, 41328, 41472, 0, 41616, 40829},
    {23, 0, 3, 2, 29808, 29952, 0, 30096, 29305},  {24, 0, 3, 2, 34128, 34272, 0, 34416, 33673},
    {25, 0, 3, 2, 26928, 27072, 0, 27216, 26393},  {26, 0, 3, 2, 25488, 25632, 0, 25776, 24937},
    {29, 0, 3, 2, 1008, 1152, 0, 1296, 433},       {30, 0, 3, 2, 5328, 5472, 0, 5616, 4801},
    {31, 0, 3, 2, 9648, 9792, 0, 9936, 9169},      {32, 0, 3, 2, 8208, 8352, 0, 8496, 7713},
    {33, 0, 3, 2, 19728, 19872, 0, 20116, 19237},  {34, 0, 3, 2, 21168, 21312, 0, 21456, 20693},
    {35, 0, 3, 2, 16848, 16992, 0, 17136, 16325},  {36, 0, 3, 2, 12528, 12672, 0, 12816, 11957},
    {37, 0, 3, 2, 35568, 35712, 0, 35856, 35005},  {38, 0, 3, 2, 39888, 40032, 0, 40176, 39373},
    {39, 0, 3, 2, 44208, 44352, 0, 44496, 43741},  {40, 0, 3, 2, 42768, 42912, 0, 43056, 42285},
    {41, 0, 3, 2, 31248, 31392, 0, 31536, 30761},  {42, 0, 3, 2, 32688, 32832, 0, 32976, 32217},
    {43, 0, 3, 2, 28368, 28512, 0, 28656, 27849},  {44, 0, 3, 2, 24048, 24192, 0, 24336, 23481},
};

struct PoolState {
    ExpanderEntry pool[xpEntries];
    uint32_t lastRequested = 0;
};
PoolState xp;

}  // namespace

void xpReset() {
    for (int i = 0; i < xpEntries; ++i) xp.pool[i] = delivered[i];
    xp.lastRequested = 0;
}

const ExpanderEntry& xpEntry(int index) { return xp.pool[index]; }
uint32_t xpLastRequested() { return xp.lastRequested; }

int xpIndex(int pin) {
    for (int i = 0; i < xpEntries; ++i)
        if (xp.pool[i].pin == uint32_t(pin)) return i;
    errFatal(1027, "corrupt pin number");
}

void xpRequest(int pin, uint32_t count) {
    xp.lastRequested = count;
    xp.pool[xpIndex(pin)].requested = count;
}

void xpRelease(SectionContext& sec, int pin) {
    ExpanderEntry& e = xp.pool[xpIndex(pin)];
    // Only rows still in the pool leave it: a pin met by several terms
    // releases its expanders once.
    if (e.firstRow != 0) sec.maxExpanders -= 1;
    if (e.secondRow != 0) sec.maxExpanders -= 1;
    e.firstRow = 0;
    e.secondRow = 0;
}

uint32_t xpTake(SectionContext& sec, const GeneralRecord& general, int rowWidth, XpBlowFn blow) {
    for (ExpanderEntry& e : xp.pool) {
        if (e.firstRow != 0) {
            uint32_t row = e.firstRow;
            e.firstRow = 0;
            sec.maxExpanders -= 1;
            if (e.pin > general.npins && blow) blow(e.groupFuse, rowWidth);
            return row;
        }
        if (e.secondRow != 0) {
            uint32_t row = e.secondRow;
            e.secondRow = 0;
            sec.maxExpanders -= 1;
            return row;
        }
    }
    return 0;
}

void xpProgramChain(SectionContext& sec, const GeneralRecord& general, FrameRecord& frame, uint32_t* row,
                    int rowWidth, int* counter, XpProgramFn program, void* context, XpBlowFn blow) {
    if (int64_t(sec.maxExpanders) + 1 < int64_t(xp.lastRequested)) errFatal(vcmsg::expanderTerms, "");
    int last = -1;
    for (int t = 0; t < frame.count(); ++t)
        if (!(frame.kind(size_t(t)) & ptTermDeleted)) last = t;
    // A later frame of the chain goes on where this one ends: the rows are
    // counted over the whole chain, and only the chain's last term takes no
    // row after it.
    bool more = false;
    for (const FrameRecord* f = frame.next; f && !more; f = f->next)
        for (int t = 0; t < f->count() && !more; ++t) more = !(f->kind(size_t(t)) & ptTermDeleted);
    for (int t = 0; t <= last; ++t) {
        if (frame.kind(size_t(t)) & ptTermDeleted) continue;
        ++*counter;
        if (program) program(context, frame, t, *row);
        if (t == last && !more) break;
        if (*counter <= 2) {
            *row += uint32_t(rowWidth);
        } else {
            *row = xpTake(sec, general, rowWidth, blow);
            if (*row == 0) errFatal(vcmsg::expanderTerms, "");
        }
    }
}
