// The set layer: the cube structure's layout, the cube tests and operations
// on tables of cases, covers with their growth and free list, the family
// operations and the orderings.
#include <gtest/gtest.h>

#include "mintest.h"

using CubesTest = MinTest;

// With 16 inputs and 3 outputs there are 17 variables and 35 parts (16×2+3). The inputs fill data
// word 1 at two bits each, so inMask 0x55555555 marks the low bit of each pair. The output
// variable starts at part 32, alone in word 2. Word 0's count bits hold 2, the number of data
// words, and word 2 holds only the three output bits (0x7), none of them binary.
TEST_F(CubesTest, SixteenInputsFillOneWordAndTheOutputsStartInTheNext) {
    cubeSetup(16, 3);
    EXPECT_EQ(cubeInfo.numVars, 17);
    EXPECT_EQ(cubeInfo.size, 35);
    EXPECT_EQ(cubeInfo.inWord, 1);
    EXPECT_EQ(cubeInfo.inMask, 0x55555555u);
    EXPECT_EQ(cubeInfo.firstPart[16], 32);
    EXPECT_EQ(cubeInfo.firstWord[16], 2);
    EXPECT_EQ(cubeInfo.lastWord[16], 2);
    EXPECT_EQ(cubeInfo.fullSet[0] & setCountMask, 2u);
    EXPECT_EQ(cubeInfo.fullSet[1], 0xFFFFFFFFu);
    EXPECT_EQ(cubeInfo.fullSet[2], 0x7u);
    EXPECT_EQ(cubeInfo.binaryMask[2], 0u);
    EXPECT_EQ(cubeInfo.mvMask[2], 0x7u);
    // 16 inputs disjoint in the first and the last: both are counted.
    EXPECT_EQ(cubeDistance(cubeOf("0--------------1", "111"), cubeOf("1--------------0", "111")), 2);

    // With 3 inputs, inMask 0x15 has bits 0, 2 and 4, one per pair, and the 5-part output variable
    // begins in word 1.
    cubeSetup(3, 5);
    EXPECT_EQ(cubeInfo.inMask, 0x15u);
    EXPECT_EQ(cubeInfo.firstWord[3], 1);
    EXPECT_EQ(cubeInfo.partSize[3], 5);
    EXPECT_EQ(cubeInfo.sparse[3], 1);
    EXPECT_EQ(cubeInfo.sparse[2], 0);
}

// cubeSetup with no inputs and no outputs is fatal with code 1006.
TEST_F(CubesTest, NoPartsIsAnInternalError) {
    std::string out = fatalOutput([] { cubeSetup(0, 0); });
    EXPECT_NE(out.find("[1006vm] program error:  \n"), std::string::npos) << out;
}

// capped equals distance limited to 2, so 3 and 4 both show as 2. In the last row the output part
// 000 is empty, which alone gives distance 1 though every input is full.
TEST_F(CubesTest, DistancesAndIntersection) {
    cubeSetup(4, 3);
    struct Case { const char *a, *ao, *b, *bo; bool meet; int capped, distance; };
    const Case cases[] = {
        {"0--1", "100", "0-11", "110", true, 0, 0},
        {"0---", "100", "1---", "100", false, 1, 1},
        {"----", "100", "----", "010", false, 1, 1},
        {"01--", "100", "10--", "010", false, 2, 3},
        {"0101", "111", "1010", "111", false, 2, 4},
        {"----", "000", "----", "111", false, 1, 1},
    };
    for (const Case& c : cases) {
        Cube a = cubeOf(c.a, c.ao), b = cubeOf(c.b, c.bo);
        SCOPED_TRACE(std::string(c.a) + " " + c.ao + " / " + c.b + " " + c.bo);
        EXPECT_EQ(cubesIntersect(a, b), c.meet);
        EXPECT_EQ(distanceCapped(a, b), c.capped);
        EXPECT_EQ(cubeDistance(a, b), c.distance);
    }
}

TEST_F(CubesTest, ConsensusLoweringAndActiveVariables) {
    cubeSetup(3, 2);
    struct Case { const char *a, *ao, *b, *bo; bool exists; const char* r; };
    const Case cases[] = {
        {"01-", "10", "11-", "10", true, "-1- 10"},   // one binary conflict: that variable is raised
        {"01-", "10", "10-", "10", false, ""},        // two conflicts
        {"0--", "10", "1--", "01", false, ""},        // a binary and the output conflict
        {"---", "10", "---", "01", true, "--- 11"},   // the output conflict alone
        {"0--", "11", "1--", "10", true, "--- 10"},   // after a conflict the output stays the intersection
        {"-0-", "11", "-01", "10", true, "-01 11"},   // no conflict: a's extra output part joins
        {"-0-", "10", "-01", "11", true, "-01 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.ao + " / " + c.b + " " + c.bo);
        // A fresh result cube for each case; r is only compared when a consensus exists.
        Cube r = cubeNew();
        ASSERT_EQ(consensus(r, cubeOf(c.a, c.ao), cubeOf(c.b, c.bo)), c.exists);
        if (c.exists) {
            EXPECT_EQ(cubeText(r), c.r);
        }
    }

    // lowerDisjoint keeps a's parts in each variable where a and b are disjoint and empties the
    // rest ('?'). For 01-/10 against 10-/11, variables 0 and 1 conflict and keep 0 and 1, variable
    // 2 empties, and the outputs overlap, so they empty too: "01? 00".
    Cube x = cubeNew();
    lowerDisjoint(x, cubeOf("01-", "10"), cubeOf("10-", "11"));
    EXPECT_EQ(cubeText(x), "01? 00");
    x = cubeNew();
    lowerDisjoint(x, cubeOf("0--", "10"), cubeOf("1--", "01"));
    EXPECT_EQ(cubeText(x), "0?? 10");

    // True only when both cubes are non-full in a common variable, for example 0-- and 1-- in
    // variable 0, or outputs 10 and 01. A full-output cube with full inputs shares nothing.
    EXPECT_TRUE(shareActiveVar(cubeOf("0--", "11"), cubeOf("1--", "11")));
    EXPECT_FALSE(shareActiveVar(cubeOf("0--", "11"), cubeOf("-1-", "11")));
    EXPECT_TRUE(shareActiveVar(cubeOf("---", "10"), cubeOf("---", "01")));
    EXPECT_FALSE(shareActiveVar(cubeOf("---", "11"), cubeOf("--0", "10")));
}

// The operations write into r without touching its flags or its key, and putKey keeps only the low
// 16 bits.
TEST_F(CubesTest, SetOperationsKeepTheResultsFlagsAndKey) {
    cubeSetup(3, 2);
    Cube a = cubeOf("01-", "11"), b = cubeOf("0-1", "10");
    Cube r = cubeNew();
    setFlag(r, ACTIVE | PRIME);
    putKey(r, 0x12345);  // above 16 bits is lost
    EXPECT_EQ(getKey(r), 0x2345u);
    setAnd(r, a, b);
    EXPECT_EQ(cubeText(r), "011 10");
    EXPECT_TRUE(testFlag(r, ACTIVE) && testFlag(r, PRIME));
    EXPECT_EQ(getKey(r), 0x2345u);
    EXPECT_EQ(cubeText(setOr(r, a, b)), "0-- 11");
    // a minus b by parts: variable 0 {0}−{0} and variable 1 {1}−{0,1} are empty, variable 2
    // {0,1}−{1} is {0}, and the outputs give 11−10=01.
    EXPECT_EQ(cubeText(setDiff(r, a, b)), "??0 01");
    EXPECT_EQ(cubeText(setXor(r, a, b)), "?00 01");
    // a holds 1+1+2 input parts and 2 output parts, 6 in all; the 4 common ones are those of "011
    // 10".
    EXPECT_EQ(setCount(a), 6);
    EXPECT_EQ(setCommonCount(a, b), 4);
    EXPECT_TRUE(setpImplies(cubeOf("011", "10"), a));
    EXPECT_FALSE(setpImplies(b, a));
    EXPECT_TRUE(setpDisjoint(cubeOf("1??", "00"), a));
    EXPECT_TRUE(setpEmpty(cubeOf("???", "00")));
    EXPECT_TRUE(setpFull(cubeOf("---", "11")));
    EXPECT_TRUE(isFullRow(cubeOf("0--", "11"), cubeOf("1??", "00")));
    EXPECT_FALSE(isFullRow(cubeOf("0--", "10"), cubeOf("1??", "00")));
    for (int v : {0x00, 0x01, 0x80, 0xFF, 0xA5}) EXPECT_EQ(bitCountTable[v], __builtin_popcount(v));
    // Parts 0–5 are the three inputs and parts 6–7 the outputs, so the second output is part 7; an
    // empty set gives -1.
    EXPECT_EQ(bitIndex(cubeOf("???", "01")), 7);
    EXPECT_EQ(bitIndex(cubeOf("???", "00")), -1);
    Cube wide = setNew(40);
    setInsert(wide, 3);
    setInsert(wide, 33);
    setInsert(wide, 39);
    EXPECT_EQ(bitIndex(wide), 33);
    // 40 parts need two data words, which word 0 records as 2.
    Cube full = setFill(setNew(40), 40);
    EXPECT_EQ(setCount(full), 40);
    EXPECT_EQ(full[0], 2u);
}

// a's output word is the larger, yet orderLex(a,b) is negative, so the larger last word sorts
// first.
TEST_F(CubesTest, OrderingsCompareFromTheLastWordDown) {
    cubeSetup(16, 2);
    // a is larger in the output word, b in the input word: the output word decides.
    Cube a = cubeOf("0000000000000000", "11"), b = cubeOf("----------------", "10");
    EXPECT_LT(orderLex(a, b), 0);
    EXPECT_GT(orderLex(b, a), 0);
    EXPECT_EQ(orderLex(a, a), 0);
    putKey(a, 1);
    putKey(b, 2);
    // Key 2 before key 1 descending, the reverse ascending; with equal keys a still sorts first.
    EXPECT_GT(orderDescending(a, b), 0);
    EXPECT_LT(orderAscending(a, b), 0);
    putKey(b, 1);
    EXPECT_LT(orderDescending(a, b), 0);
    // orderIgnoringVar reads the ignored variable's mask from temp[0], so it is set before the
    // calls.
    setCopy(cubeInfo.temp[0], cubeInfo.varMask[16]);
    EXPECT_EQ(orderIgnoringVar(cubeOf("01", "10"), cubeOf("01", "01")), 0);
    EXPECT_NE(orderIgnoringVar(cubeOf("01", "10"), cubeOf("00", "10")), 0);
}

// Adding a third cube to a full cover of capacity 2 returns a new record of capacity 3. The old
// record goes on the free list, and coverNew takes it until the list is reset.
TEST_F(CubesTest, AddingToAFullCoverMakesRoomForOneMore) {
    cubeSetup(3, 1);
    Cover* A = coverNew(2, cubeInfo.size);
    A = coverAddCube(A, cubeOf("0--", "1"));
    A = coverAddCube(A, cubeOf("1--", "1"));
    Cover* full = A;
    A = coverAddCube(A, cubeOf("-1-", "1"));
    EXPECT_NE(A, full);
    EXPECT_EQ(A->capacity, 3);
    EXPECT_EQ(coverText(A), "0-- 1\n1-- 1\n-1- 1\n");
    EXPECT_EQ(coverNew(1, cubeInfo.size), full);  // the freed record is reused first
    coverResetFreeList();
    EXPECT_NE(coverNew(1, cubeInfo.size), full);
}

// Covers are joined, copied, filtered by the ACTIVE flag, appended, counted by column, converted
// to and from cube arrays, filtered by output, and cut by one cube, and a cube list is built from
// them.
TEST_F(CubesTest, CoverBuildingAndDropping) {
    cubeSetup(3, 2);
    Cover* A = coverOf({{"0--", "10"}, {"1--", "01"}});
    Cover* B = coverOf({{"-1-", "11"}});
    Cover* J = coverJoin(A, B);
    EXPECT_EQ(coverText(J), "0-- 10\n1-- 01\n-1- 11\n");
    Cover* S = coverSave(J);
    setFlag(coverCube(S, 0), ACTIVE);
    setFlag(coverCube(S, 2), ACTIVE);
    S = coverDropInactive(S);
    EXPECT_EQ(coverText(S), "0-- 10\n-1- 11\n");
    EXPECT_EQ(S->activeCount, 2);
    coverActivateAll(J);
    EXPECT_EQ(J->activeCount, 3);
    Cover* big = coverNew(10, cubeInfo.size);
    // big has room for A's cubes, so the append returns big itself.
    Cover* same = coverAppend(big, coverSave(A));
    EXPECT_EQ(same, big);
    Cover* grown = coverAppend(coverSave(A), coverSave(B));
    EXPECT_EQ(coverText(grown), "0-- 10\n1-- 01\n-1- 11\n");
    int* counts = coverColumnCounts(J);
    // Part counts over J: input 0's parts appear in 2 cubes each (0--, -1- and 1--, -1-). Input
    // 1's part 0 lacks -1-, giving 2, and its part 1 has 3. Input 2 is full, giving 3 and 3, and
    // each output appears twice.
    const int expected[] = {2, 2, 2, 3, 3, 3, 2, 2};
    for (int i = 0; i < cubeInfo.size; ++i) EXPECT_EQ(counts[i], expected[i]) << i;
    Cube* array = coverToArray(J);
    // The array is null-terminated at index count.
    EXPECT_EQ(array[3], nullptr);
    EXPECT_EQ(coverText(arrayToCover(array + 1, 2, cubeInfo.size)), "1-- 01\n-1- 11\n");
    EXPECT_EQ(coverText(selectOutput(J, cubeInfo.firstPart[3])), "0-- 10\n-1- 11\n");
    Cover* K = coverSave(J);
    coverRemoveCube(K, 0);
    // Removing cube 0 moves the last cube into its slot.
    EXPECT_EQ(coverText(K), "-1- 11\n1-- 01\n");
    CubeList* T = cubeListOf(A, B, nullptr);
    EXPECT_EQ(cubeListCount(T), 3);
    // Three cubes need six slots, and a null follows the last cube.
    EXPECT_EQ(T->slots, 6);
    EXPECT_EQ(T->cubes[2], coverCube(B, 0));
    EXPECT_EQ(T->cubes[3], nullptr);
    EXPECT_TRUE(setpEmpty(T->cof));
}

TEST_F(CubesTest, FamilyOperations) {
    cubeSetup(3, 2);
    // Two equal cubes and one inside them: one stays.
    EXPECT_EQ(coverText(coverRemoveContained(coverOf({{"01-", "10"}, {"01-", "10"}, {"011", "10"}}))),
              "01- 10\n");
    // Larger cubes first; equal sizes by their words from the last down.
    EXPECT_EQ(coverText(coverRemoveContained(
                  coverOf({{"01-", "10"}, {"0--", "10"}, {"--1", "01"}, {"1--", "10"}, {"0--", "10"}}))),
              "--1 01\n1-- 10\n0-- 10\n");
    // Duplicates go while 0--, which contains 01-, stays.
    EXPECT_EQ(coverText(coverRemoveDuplicates(coverOf({{"01-", "10"}, {"0--", "10"}, {"01-", "10"}}))),
              "0-- 10\n01- 10\n");
    EXPECT_EQ(coverText(coverUnion(coverOf({{"0--", "10"}, {"-1-", "01"}}),
                                   coverOf({{"01-", "10"}, {"-1-", "01"}, {"1--", "11"}}))),
              "1-- 11\n-1- 01\n0-- 10\n");
    EXPECT_EQ(coverText(coverLexSort(coverOf({{"0--", "10"}, {"1--", "11"}, {"--0", "11"}}))),
              "1-- 11\n--0 11\n0-- 10\n");
    EXPECT_EQ(coverText(coverSizeSort(coverOf({{"01-", "10"}, {"---", "10"}, {"0--", "11"}}))),
              "0-- 11\n--- 10\n01- 10\n");
    // 01-/10 and 01-/01 differ only in variable 3, the output, so they merge into 01-/11, and 11-
    // stays as it was.
    EXPECT_EQ(coverText(coverMergeDistance1(coverOf({{"01-", "10"}, {"11-", "10"}, {"01-", "01"}}), 3)),
              "11- 10\n01- 11\n");
}
