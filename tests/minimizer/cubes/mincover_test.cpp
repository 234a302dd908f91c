// The minimum cover of covering tables: tables of known optimum, the weights
// and tie rules of the greedy pick, the independent row sets, the internal
// errors, and random tables whose result must meet every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "cubes/mincover.h"
#include "mintest.h"

namespace {

// Builds a covering table with one row cube per listed row, each a set over `columns` parts
// holding the listed columns; coverAddCube may hand back another cover, so T is reassigned after
// every add.
Cover* tableOf(int columns, std::vector<std::vector<int>> rows) {
    Cover* T = coverNew(int(rows.size()), columns);
    for (auto& r : rows) {
        Cube s = setNew(columns);
        for (int c : r) setInsert(s, c);
        T = coverAddCube(T, s);
    }
    return T;
}

// Lists the columns in s in ascending order, so results compare directly with the sorted expected
// vectors.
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
    // In the first case column 3 weighs most (see WeightsAndPicks); picking it meets rows {2, 3}
    // and {3}, leaving {1, 2}, whose two columns tie, so the lower column 1 is taken.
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
        // minimumCover writes a bound here that may not exceed the known optimum size.
        int bound = -1;
        EXPECT_EQ(columnsOf(minimumCover(T, &bound), c.columns), c.cover);
        EXPECT_LE(bound, int(c.cover.size()));
    }
}

TEST_F(MinCoverTest, WeightsAndPicks) {
    Cover* T = tableOf(4, {{1, 2}, {2, 3}, {3}});
    coverActivateAll(T);
    // The expected weights share 65536 per row equally among its columns: {1, 2} gives 32768 to
    // each, {2, 3} 32768 to each and {3} 65536, so column 1 gets 32768, 2 gets 65536 and 3 gets
    // 98304.
    int* w = columnWeights(T);
    EXPECT_EQ(w[1], 32768);
    EXPECT_EQ(w[2], 65536);
    EXPECT_EQ(w[3], 98304);
    Cube sol = setNew(4);
    // Column 3 weighs most; taking it deactivates rows {2, 3} and {3}, takes their shares off the
    // weights (column 2 falls to 32768) and leaves one active row.
    EXPECT_EQ(pickColumn(T, w, sol, nullptr), 3);
    EXPECT_EQ(w[1], 32768);
    EXPECT_EQ(w[2], 32768);
    EXPECT_EQ(T->activeCount, 1);
    // Columns 1 and 2 now tie at 32768 and the lower one wins, meeting the last row.
    EXPECT_EQ(pickColumn(T, w, sol, nullptr), 1);
    EXPECT_EQ(T->activeCount, 0);
    // Restricted weights: a row counts only its columns inside s, but weighs all.
    coverActivateAll(T);
    Cube s = setNew(4);
    setInsert(s, 3);
    // With s = {3}, row {2, 3} has one column inside s and adds 65536 to both its columns, row {3}
    // adds 65536 to column 3, and row {1, 2}, with none inside s, adds nothing.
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
    // One cube per row, over as many parts as rows, holding the rows disjoint from it: row 0 {0,
    // 1} misses rows 2 and 3, while row 1 {1, 2, 4} meets every other row.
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
            // No row is left empty, since an empty row is fatal to minimumCover.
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

TEST_F(MinCoverTest, ExactModeListsEveryMinimalCover) {
    std::mt19937 random(4108);
    for (int round = 0; round < 30; ++round) {
        const int columns = 2 + round % 6, rows = 1 + round % 5;
        std::vector<std::vector<int>> table;
        for (int r = 0; r < rows; ++r) {
            std::vector<int> row;
            for (int c = 0; c < columns; ++c)
                if (random() % 3 == 0) row.push_back(c);
            if (row.empty()) row.push_back(int(random() % unsigned(columns)));
            table.push_back(row);
        }
        SCOPED_TRACE(::testing::PrintToString(table));
        // Every set of columns that meets each row and has no such subset.
        auto meets = [&](unsigned s) {
            for (auto& row : table) {
                bool hit = false;
                for (int c : row) hit = hit || ((s >> c) & 1);
                if (!hit) return false;
            }
            return true;
        };
        std::set<std::vector<int>> expected;
        // Starts at the size of the full column set, which always meets every row because no row
        // is empty.
        size_t smallest = size_t(columns);
        // Brute force over every column subset, at most 128 with seven columns; a superset of a
        // cover is a cover, so dropping each single column is enough to test minimality.
        for (unsigned s = 0; s < (1u << columns); ++s) {
            bool minimal = meets(s);
            for (int c = 0; c < columns && minimal; ++c)
                if ((s >> c) & 1) minimal = !meets(s & ~(1u << c));
            if (!minimal) continue;
            std::vector<int> v;
            for (int c = 0; c < columns; ++c)
                if ((s >> c) & 1) v.push_back(c);
            smallest = std::min(smallest, v.size());
            expected.insert(v);
        }
        Cover* T = tableOf(columns, table);
        Cover* all = exactMinimumCover(T);
        std::set<std::vector<int>> got;
        for (int i = 0; i < all->count; ++i) got.insert(columnsOf(coverCube(all, i), columns));
        EXPECT_EQ(got, expected);
        ASSERT_GT(all->count, 0);
        // The first exact solution must be one of the smallest minimal covers.
        EXPECT_EQ(columnsOf(coverCube(all, 0), columns).size(), smallest);
        // The switch: minimumCover answers the first exact solution; off, the
        // greedy answer is never smaller.
        minCoverSettings.exact = true;
        EXPECT_EQ(columnsOf(minimumCover(T), columns), columnsOf(coverCube(all, 0), columns));
        // Exact mode goes back off, so the next call gives the greedy answer and later rounds
        // start from the default.
        minCoverReset();
        EXPECT_GE(columnsOf(minimumCover(T), columns).size(), smallest);
    }
}
