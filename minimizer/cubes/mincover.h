// The minimum cover of a covering table: columns that meet every row, found
// by greedy passes with fixed integer weights (a row of k columns weighs
// 65536 / k) and by covers built around sets of pairwise disjoint rows.
#pragma once

#include "cubes.h"

constexpr int rowWeightTotal = 65536;

// A set of columns (T's parts) meeting every row of T; *bound := the size of
// the first independent row set. No row: empty. An empty row is fatal 1011;
// a row the result leaves uncovered fatal 1012.
Cube minimumCover(Cover* T, int* bound = nullptr);
// Per column, the sum over the ACTIVE rows holding it of 65536 / columns.
int* columnWeights(const Cover* T);
// Per column, the sum over the ACTIVE rows q holding it of 65536 / k, where k
// is the number of q's columns in s (rows without one in s count nothing).
int* restrictedWeights(const Cover* T, CubeC s);
// Puts the heaviest column (lowest number on a tie; among cand when given)
// into sol, covers its ACTIVE rows and takes their weight off w; the PRIME
// rows covered take their columns out of cand. No positive weight: fatal 1013.
int pickColumn(Cover* T, int* w, Cube sol, Cube cand);
// One vertex per ACTIVE row, in row order; vertices joined when their rows
// share no column. One set of neighbours per vertex.
Cover* disjointRowGraph(const Cover* T);
// A set of pairwise joined vertices: repeatedly the vertex of largest degree
// inside the candidates with the most neighbours among its peers.
Cube maxIndependentRows(Cover* G);
// Covers the ACTIVE rows of the independent set (a new one with newSet), one
// column each, with fixed or per-pick restricted weights.
void indepCover(Cover* T, Cube sol, Cube* set, bool newSet, bool fixedWeights);
// Keeps the columns of sol that are the only one of sol in some row and
// covers what that leaves open greedily; sol := the result.
void pruneCover(Cover* T, Cube sol);

// The exact mode, off in every run: minimumCover then answers the first of
// the exact solutions.
struct MinCoverSettings {
    bool exact = false;
};
extern MinCoverSettings minCoverSettings;
void minCoverReset();
// Every minimal set of columns meeting every row of T, fewest columns first:
// the product of the rows' families (each row: for each of its columns, all
// columns but that one), combined by a leveled merge, each set complemented.
// T stays.
Cover* exactMinimumCover(const Cover* T);
