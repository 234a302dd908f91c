// EXPAND: every cube of the on-set F is raised to a prime implicant that
// does not meet the off-set R, choosing the raises that cover the most other
// cubes of F; cubes so covered leave F.
#pragma once

#include <vector>

#include "cubes/cubes.h"

// The state of one EXPAND: its mode, the covers and the count of cubes the
// current cube's expansion has covered. The parts of the current cube live
// in scratch cubes: `firstLowered` 5, `lowered` 6 and `freeSet` 7 (8 and 9
// are the steps' own).
struct ExpandState {
    bool gaspMode = false;    // last gasp: keep only expansions that cover others
    bool nonsparse = false;   // output parts lowered from the start
    Cover* onSet = nullptr;   // F, the cover being expanded
    Cover* offSet = nullptr;  // R, the blocking cover
    int coveredCount = 0;
    // Scratch kept from cube to cube. The cubes of F and of R that may
    // still be ACTIVE, in cover order: expandSetup fills them, and each step
    // drops the cubes it finds inactive, so that the steps walk only what
    // is left. selectFeasible's candidates with their signatures, first
    // output parts and groups, the binary parts each blocker needs (and what
    // else it needs to meet p | c, when the test is that simple), and per
    // cube of F the index of the off-set cube that blocked it last (tested
    // first the next time; -1 none).
    std::vector<Cube> onActive, offActive;
    // Within expand's loop (openKept), the cubes of F neither COVERED nor
    // PRIME when last looked at: cubes only ever gain those flags there, so
    // expandSetup looks at no other.
    bool openKept = false;
    std::vector<Cube> open;
    std::vector<Cube> cand;
    std::vector<uint64_t> candSig, need;
    std::vector<uint8_t> meetKind;
    std::vector<int> first, grouped, start, lastBlocker;
};
extern ExpandState expander;
void expandReset();

// Every cube of F made prime against R, in miniSort's ascending order; the
// cubes covered on the way are removed (with gaspMode: the cubes whose own
// expansion covered no other). F may be replaced by a new cover.
Cover* expand(Cover* F, Cover* R, bool gaspMode, bool nonsparse);
// Makes p, a cube of expander.onSet, prime against expander.offSet: marks it
// PRIME, the cubes it comes to cover COVERED, and itself RELESSEN when it
// covered some, NONESSEN when it covered none and later lowerings followed
// the first. True when the first lowering was the only one.
bool expandCube(Cube p);

// The steps of expandCube, over the ACTIVE cubes of both covers; `first`
// tells the first pass of the loop.
// R and F made ACTIVE for p (F without its COVERED and PRIME cubes), the
// scratch sets cleared, p gains PRIME and freeSet := the parts p may get.
void expandSetup(Cube p);
// Lowers the free parts that an off-set cube at distance 1 needs p to lack;
// a cube at distance 0 is fatal 1010.
void essentialParts(Cube p, bool first);
// Off-set cubes that p and its free parts no longer reach, and on-set cubes
// outside that reach, stop counting.
void elimLowering(Cube p);
// p gains the free parts that no ACTIVE off-set cube has.
void essentialRaising(Cube p, bool first);
// ACTIVE cubes of F inside p become COVERED.
void markCovered(Cube p);
// The ACTIVE cube of F that p can grow into without meeting R and that holds
// the most such cubes (fewer parts, then the earlier one, on a tie); null
// when there is none.
Cube selectFeasible(Cube p);
// The free part most ACTIVE cubes of F have (the first on a tie).
int mostFrequentPart();
// With no cube of F left to cover: lowers a smallest set of free parts that
// keeps p off every ACTIVE off-set cube and raises the rest. When the rows of
// that covering problem unravel to more than 1000, p gains the most frequent
// free part instead.
void coveringLower(Cube p);
constexpr long coveringRowLimit = 1000;

// Every prime that contains a cube of F, for each cube in order (the same
// prime may come from several): the forced lowering and raising of EXPAND,
// then one prime per minimal set of parts that keeps the cube off the
// off-set (the exact minimum cover). F stays.
Cover* allPrimesOfCubes(const Cover* F, Cover* R);

// Expansions that no level runs. Both keep F's PRIME cubes and free F.
// What F's other cubes hold outside the primes is covered by expanding its
// largest cube, then the largest of what that leaves, and so on.
Cover* expandLargestFirst(Cover* F, Cover* R);
// The other cubes, reduced against the cubes kept so far and D, are expanded
// one at a time, the largest reduced cube first, until none is left.
Cover* expandReducedLargestFirst(Cover* F, const Cover* D, Cover* R);
