// The minterm map: a cover over six inputs, its even minterms and 62 and 63,
// against an expected text.
#include <gtest/gtest.h>

#include "cubes/mintermmap.h"
#include "mintest.h"
#include "testfiles.h"

using MintermMapTest = MinTest;

TEST_F(MintermMapTest, SixInputsFillTwoBlocksInGrayOrder) {
    cubeSetup(6, 1);
    Cover* F = coverOf({{"0-----", "1"}, {"-11111", "1"}});
    EXPECT_EQ(mintermMapText(F), readFile(std::string(MINTEST_DATA) + "/mintermmap6.txt"));
}
