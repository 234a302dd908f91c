// IRREDUNDANT. A cube covered by the other cubes of F and D is not essential
// (NONESSEN); one of those still covered by the essential cubes and D alone is
// totally redundant. The rest, the partly redundant cubes, are numbered by
// their key; each region of each of them yields a row of the columns (cubes)
// that cover it, and the minimum cover of those rows decides which stay.
#include "irredundant.h"

#include "cubes/cofactor.h"
#include "cubes/memnodes.h"
#include "cubes/mincover.h"
#include "cubes/tautology.h"

namespace {

struct IrredundantState {
    int n = 0;               // partly redundant cubes of the current table
    Cube rowTemplate = nullptr;  // all n parts except the cube being processed
};
IrredundantState irr;

CubeList* listOf(const CubeList* A, const CubeList* B, bool (*keep)(CubeC)) {
    CubeList* R = cubeListNew(cubeListCount(A) + cubeListCount(B));
    setCopy(R->cof, A->cof);
    for (Cube* p = A->cubes; *p; ++p)
        if (!keep || keep(*p)) cubeListAdd(R, *p);
    for (Cube* p = B->cubes; *p; ++p) cubeListAdd(R, *p);
    return R;
}

bool isEssential(CubeC c) { return !testFlag(c, NONESSEN); }

}  // namespace

void irredundantReset() { irr = IrredundantState{}; }

Cover* coverRows(CubeList* T) {
    const CubeInfo& ci = cubeInfo;
    Cover* rows = nullptr;
    for (Cube* p = T->cubes; *p && !rows; ++p)
        if (!testFlag(*p, REDUND) && isFullRow(*p, T->cof)) rows = coverNew(1, irr.n);
    while (!rows) {
        columnAnalysis(T);
        if (ci.varsUnate == ci.varsActive) {
            rows = coverNew(1, irr.n);
            Cube s = coverCube(rows, rows->count++);
            setCopy(s, irr.rowTemplate);
            int removed = 0;
            for (Cube* p = T->cubes; *p; ++p)
                if (testFlag(*p, REDUND) && isFullRow(*p, T->cof)) {
                    setRemove(s, int(getKey(*p)));
                    ++removed;
                }
            resetFlag(s, setFlagMask);
            putKey(s, unsigned(irr.n - removed));
        } else if (ci.varsUnate == 0) {
            Cube cl = cubeNew(), cr = cubeNew();
            const int v = binateSplit(T, cl, cr);
            Cover* left = coverRows(scofactor(T, cl, v));
            rows = coverUnion(left, coverRows(scofactor(T, cr, v)));
            setFree(cl);
            setFree(cr);
        } else {
            unateReduce(T);
        }
    }
    cubeListFree(T);
    return rows;
}

void markIrredundant(const CubeList* Fl, const CubeList* Dl) {
    CubeList* FD = listOf(Fl, Dl, nullptr);
    for (Cube* c = Fl->cubes; *c; ++c) {
        if (cubeIsCovered(FD, *c)) setFlag(*c, NONESSEN | ACTIVE);
        else resetFlag(*c, NONESSEN | ACTIVE);
    }
    cubeListFree(FD);

    // Room for the partly redundant cubes, which join ED below.
    CubeList* ED = cubeListNew(cubeListCount(Fl) + cubeListCount(Dl));
    setCopy(ED->cof, Fl->cof);
    for (Cube* p = Fl->cubes; *p; ++p)
        if (isEssential(*p)) cubeListAdd(ED, *p);
    for (Cube* p = Dl->cubes; *p; ++p) cubeListAdd(ED, *p);
    for (Cube* c = Fl->cubes; *c; ++c)
        if (testFlag(*c, ACTIVE) && cubeIsCovered(ED, *c)) resetFlag(*c, ACTIVE);

    for (Cube* p = ED->cubes; *p; ++p) resetFlag(*p, REDUND);
    irr.n = 0;
    for (Cube* c = Fl->cubes; *c; ++c)
        if (testFlag(*c, ACTIVE)) {
            putKey(*c, unsigned(irr.n++));
            setFlag(*c, REDUND);
            cubeListAdd(ED, *c);
        }
    Cube chosen = nullptr;
    if (irr.n > 0) {
        Cover* table = coverNew(irr.n, irr.n);
        irr.rowTemplate = setNew(irr.n);
        for (Cube* f = Fl->cubes; *f; ++f) {
            if (!testFlag(*f, REDUND)) continue;
            setFill(irr.rowTemplate, irr.n);
            setRemove(irr.rowTemplate, int(getKey(*f)));
            table = coverAppend(table, coverRows(cofactor(ED, *f)));
            resetFlag(*f, REDUND);
        }
        table = coverRemoveContained(table);
        Cube full = setFill(setNew(irr.n), irr.n);
        for (int i = 0; i < table->count; ++i) setDiff(coverCube(table, i), full, coverCube(table, i));
        setFree(full);
        chosen = minimumCover(table);
        coverFree(table);
    }
    cubeListFree(ED);

    int m = 0;
    for (Cube* c = Fl->cubes; *c; ++c) {
        if (isEssential(*c)) {
            setFlag(*c, ACTIVE);
        } else if (testFlag(*c, ACTIVE)) {
            if (!setHasPart(chosen, m)) resetFlag(*c, ACTIVE);
            ++m;
        }
    }
    if (chosen) setFree(chosen);
}

Cover* irredundant(Cover* F, const Cover* D) {
    CubeList* Fl = cubeListOf(F);
    CubeList* Dl = cubeListOf(D);
    markIrredundant(Fl, Dl);
    cubeListFree(Fl);
    cubeListFree(Dl);
    return coverDropInactive(F);
}
