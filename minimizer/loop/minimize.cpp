// The minimization levels and the driver's run. A run reads the rows of its
// records into a PLA (F from the rows, R the complement), minimizes F at the
// level and writes F back into the records.
#include "minimize.h"

#include <vector>

#include "bridge.h"
#include "cubes/complement.h"
#include "operators/expand.h"
#include "operators/irredundant.h"
#include "messages.h"
#include "cubes/mincover.h"
#include "minloop.h"
#include "operators/reduce.h"
#include "cubes/sharp.h"
#include "cubes/tautology.h"
#include "cubes/unravel.h"
#include "verify.h"

namespace {

// The F as read is dropped and rebuilt from R alone. R is unravelled over the output variable,
// stripped of contained cubes and sorted; R is then taken away from the full cube, and the result
// is made irredundant against D.
void levelTwo(Pla* pla) {
    coverFree(pla->F);
    pla->R = coverLexSort(coverRemoveContained(unravel(pla->R, cubeOutputVar())));
    pla->F = cubeSharpCover(cubeInfo.fullSet, pla->R);
    pla->F = irredundant(pla->F, pla->D);
}

// F is saved for verification. raiseLiterals runs once, then the pair repeats while lowerOutputs
// and raiseLiterals both change F; && skips the raise and ends the loop when lowering changes
// nothing.
void levelThree(Pla* pla) {
    Cover* Fold = coverSave(pla->F);
    raiseLiterals(pla, pla->D);
    while (lowerOutputs(pla, pla->D) && raiseLiterals(pla, pla->D)) {
    }
    if (minTestCorrupt) minTestCorrupt(pla);
    // A nonzero result from verify is a failure; 1009 is fatal in the internal table, so the pass
    // ends here.
    if (verify(pla->F, Fold, pla->D)) vmInternal(vmVerification);
    coverFree(Fold);
}

void levelFour(Pla* pla) {
    Cover* Fold = coverSave(pla->F);
    pla->F = espressoLoop(pla->F, pla->D, pla->R);
    if (minTestCorrupt) minTestCorrupt(pla);
    // On failure, the saved cover is put back as F before checkConsistency reports on it and 1009
    // ends the pass.
    if (verify(pla->F, Fold, pla->D)) {
        coverFree(pla->F);
        pla->F = Fold;
        checkConsistency(pla);
        vmInternal(vmVerification);
    }
    coverFree(Fold);
}

// When no record has the level, nothing is parsed or written back. plaFinish's result can be
// ignored, because it is false only when plaBuild already was.
void runOnce(std::span<TermFrame*> records, int level) {
    Pla* pla = plaNew(plaTypeF | plaTypeD);
    if (plaBuild(pla, level, records)) {
        plaFinish(pla, level, records);
        minimize(pla, level);
        coverWriteBack(pla, level, records);
    }
    plaFree(pla);
}

}  // namespace

void (*minTestCorrupt)(Pla* pla) = nullptr;

// Unlike minResetRun, this also clears the bridge's group state and the cube structure.
void minResetCall() {
    bridgeReset();
    cubeReset();
    minResetRun();
}

// The bridge is left alone, so a second group left pending by one run survives into the next.
void minResetRun() {
    coverResetFreeList();
    complementReset();
    expandReset();
    reduceReset();
    irredundantReset();
    minCoverReset();
    minLoopReset();
}

void minimizeRun(std::span<TermFrame*> records, int level) {
    // A single record runs as it is, even with two groups; its pending second group is taken up
    // when the driver hands the record out again.
    if (records.size() == 1) {
        runOnce(records, level);
        return;
    }
    // A record with two row groups goes alone, in two runs; the others of
    // the level stay together.
    std::vector<TermFrame*> together;
    // Records with a group end run first, each alone and twice in a row when its second group is
    // pending. The remaining records then run together, whatever their file order.
    for (TermFrame* r : records) {
        if (!recordHasGroupEnd(*r)) {
            together.push_back(r);
            continue;
        }
        TermFrame* alone[] = {r};
        runOnce(alone, level);
        if (minSecondGroupPending()) {
            minResetRun();
            runOnce(alone, level);
        }
        minResetRun();
    }
    if (!together.empty()) runOnce(together, level);
}

bool minSecondGroupPending() { return bridgeGroupState() == GroupState::SecondPending; }

// For each active cube not yet marked PRIME, the input parts it lacks (two per binary input) are
// added one at a time, in part order. A part is kept only when the raised cube is still covered by
// F and D, so each kept raise narrows the next test. Later cubes contained in the raised one are
// deactivated and dropped at the end. Each visited cube is marked PRIME, so a later call skips it
// unless lowerOutputs clears the mark.
bool raiseLiterals(Pla* pla, const Cover* D) {
    Cover* F = pla->F = coverSizeSort(pla->F);
    coverActivateAll(F);
    CubeList* FD = cubeListOf(F, D);
    const int inputParts = 2 * cubeInfo.numBinary;
    Cube t = cubeNew();
    bool changed = false;
    for (int i = 0; i < F->count; ++i) {
        Cube q = coverCube(F, i);
        if (!testFlag(q, ACTIVE) || testFlag(q, PRIME)) continue;
        setCopy(t, q);
        bool raised = false;
        for (int part = 0; part < inputParts; ++part) {
            if (setHasPart(t, part)) continue;
            setInsert(t, part);
            if (cubeIsCovered(FD, t)) raised = true;
            else setRemove(t, part);
        }
        if (raised) {
            setCopy(q, t);
            for (int j = i + 1; j < F->count; ++j)
                if (setpImplies(coverCube(F, j), q)) resetFlag(coverCube(F, j), ACTIVE);
            changed = true;
        }
        setFlag(q, PRIME);
    }
    setFree(t);
    cubeListFree(FD);
    pla->F = coverDropInactive(F);
    return changed;
}

// Each output part of a cube is taken away in turn, and stays away when k, the cube as it was
// before, is still covered by F and D. A cube that lost a part loses PRIME, so the next
// raiseLiterals tries it again; a cube left with no output part is deactivated and dropped. With
// out below 0, nothing is done.
bool lowerOutputs(Pla* pla, const Cover* D) {
    Cover* F = pla->F = coverSizeSort(pla->F);
    coverActivateAll(F);
    CubeList* FD = cubeListOf(F, D);
    const int out = cubeOutputVar();
    Cube k = cubeNew();
    bool changed = false;
    for (int i = 0; i < F->count && out >= 0; ++i) {
        Cube q = coverCube(F, i);
        setCopy(k, q);
        bool lost = false;
        for (int part = cubeInfo.firstPart[out]; part <= cubeInfo.lastPart[out]; ++part) {
            if (!setHasPart(q, part)) continue;
            setRemove(q, part);
            if (cubeIsCovered(FD, k)) lost = true;
            else setInsert(q, part);
        }
        if (!lost) continue;
        resetFlag(q, PRIME);
        if (varIsEmpty(q, out)) resetFlag(q, ACTIVE);
        changed = true;
    }
    setFree(k);
    cubeListFree(FD);
    pla->F = coverDropInactive(F);
    return changed;
}

void minimize(Pla* pla, int level) {
    irredundantReset();
    complementReset();
    reduceReset();
    coverResetFreeList();
    // Every run: one expand per cube, essential cubes taken out of the loop,
    // no super gasp, the sparse step repeated, the heuristic minimum cover.
    minLoopReset();
    minCoverReset();
    // Levels 0 and 1 leave F as read. Any level outside 0 to 4 raises 1021, which the internal
    // table marks fatal.
    switch (level) {
    case 0:
    case 1:
        break;
    case 2:
        levelTwo(pla);
        break;
    case 3:
        levelThree(pla);
        break;
    case 4:
        levelFour(pla);
        break;
    default:
        vmInternal(vmUnknownLevel);
    }
}
