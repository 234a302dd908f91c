// The minimum cover of covering tables: tables of known optimum, the weights
// and tie rules of the greedy pick, the independent row sets, the internal
// errors, and random tables whose result must meet every row.
#include <gtest/gtest.h>

#include <random>

#include "mincover.h"
#include "mintest.h"

namespace {

Cover* tableOf(int columns, std::vector<std::vector<int>> rows) {
    Cover* T = coverNew(int(rows.size()), columns);
    for (auto& r : rows) {
        Cube s = setNew(columns);
        for (int c : r) setInsert(s, c);
        T = coverAddCube(T, s);
    }
    return T;
}

std::vector<int> columnsOf(CubeC s, int columns) {
    std::vector<int> v;
    for (int c = 0; c < columns; ++c)
        if (setHasPart(s, c)) v.push_back(c);
    return v;
}

}  // namespace

using MinCoverTest = MinTest;

TEST_F(MinCoverTest, TablesOfKnownOptimum) {
    struct Case {
        const char* name;
        int columns;
        std::vector<std::vector<int>> rows;
        std::vector<int> cover;
    };
    const Case cases[] = {
        {"column 3 first, then the tie to the lower column", 4, {{1, 2}, {2, 3}, {3}}, {1, 3}},
        {"pairwise disjoint rows: one column each", 7, {{0, 1}, {2}, {3, 4, 5}, {6}}, {0, 2, 3, 6}},
        {"equal weights: the lowest column", 6, {{2, 5}}, {2}},
        {"one column meets all", 5, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}, {4}},
        {"no row", 3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover* T = tableOf(c.columns, c.rows);
        int bound = -1;
        EXPECT_EQ(columnsOf(minimumCover(T, &bound), c.columns), c.cover);
        EXPECT_LE(bound, int(c.cover.size()));
    }
}

TEST_F(MinCoverTest, WeightsAndPicks) {
    Cover* T = tableOf(4, {{1, 2}, {2, 3}, {3}});
    coverActivateAll(T);
    int* w = columnWeights(T);
    EXPECT_EQ(w[1], 32768);
    EXPECT_EQ(w[2], 65536);
    EXPECT_EQ(w[3], 98304);
    Cube sol = setNew(4);
    EXPECT_EQ(pickColumn(T, w, sol, nullptr), 3);
    EXPECT_EQ(w[1], 32768);
    EXPECT_EQ(w[2], 32768);
    EXPECT_EQ(T->activeCount, 1);
    EXPECT_EQ(pickColumn(T, w, sol, nullptr), 1);
    EXPECT_EQ(T->activeCount, 0);
    // Restricted weights: a row counts only its columns inside s, but weighs all.
    coverActivateAll(T);
    Cube s = setNew(4);
    setInsert(s, 3);
    int* r = restrictedWeights(T, s);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 65536);
    EXPECT_EQ(r[3], 2 * 65536);
    // No positive weight left.
    std::string out = fatalOutput([&] { pickColumn(T, columnWeights(tableOf(4, {})), setNew(4), nullptr); });
    EXPECT_NE(out.find("[1013vm] program error:  \n"), std::string::npos) << out;
}

TEST_F(MinCoverTest, IndependentRows) {
    // Rows 0 and 2 and 3 are pairwise disjoint; row 1 meets them all.
    Cover* T = tableOf(6, {{0, 1}, {1, 2, 4}, {2, 3}, {4, 5}});
    coverActivateAll(T);
    Cover* G = disjointRowGraph(T);
    ASSERT_EQ(G->count, 4);
    EXPECT_EQ(columnsOf(coverCube(G, 0), 4), (std::vector<int>{2, 3}));
    EXPECT_EQ(columnsOf(coverCube(G, 1), 4), (std::vector<int>{}));
    EXPECT_EQ(columnsOf(maxIndependentRows(G), 4), (std::vector<int>{0, 2, 3}));
}

TEST_F(MinCoverTest, AnEmptyRowIsAnInternalError) {
    std::string out = fatalOutput([] { minimumCover(tableOf(3, {{0, 1}, {}})); });
    EXPECT_NE(out.find("[1011vm] program error:  \n"), std::string::npos) << out;
}

TEST_F(MinCoverTest, RandomTablesAreCovered) {
    std::mt19937 random(77);
    for (int round = 0; round < 60; ++round) {
        const int columns = 2 + round % 30, rows = 1 + int(random() % 40);
        std::vector<std::vector<int>> table;
        for (int r = 0; r < rows; ++r) {
            std::vector<int> row;
            for (int c = 0; c < columns; ++c)
                if (random() % 4 == 0) row.push_back(c);
            if (row.empty()) row.push_back(int(random() % columns));
            table.push_back(row);
        }
        Cover* T = tableOf(columns, table);
        std::vector<int> cover = columnsOf(minimumCover(T), columns);
        for (auto& row : table) {
            bool met = false;
            for (int c : row) met = met || std::find(cover.begin(), cover.end(), c) != cover.end();
            ASSERT_TRUE(met) << "round " << round;
        }
        // No column of the result is there without a row needing one of its kind.
        ASSERT_LE(cover.size(), table.size());
        sweep();
    }
}
