// Cubes judged point by point against a function of truth.h: whether a
// printed row lies inside it, whether it is prime there, and every prime of
// a small function found by trying every cube.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "truth.h"

// Every (minterm, output) point of a row printed as inputs '0', '1', '-', a
// blank, then outputs '0' and '1'; a row with a void input ('?') has none.
std::vector<std::pair<uint32_t, int>> rowPoints(const std::string& row, int inputs);
// Every point of the row is on in t.
bool rowInside(const TruthTable& t, const std::string& row);
// The row with one more part: input k made '-' (k below t.inputs) or output
// k - t.inputs turned on; the row itself when that part is there already.
std::string rowRaised(const std::string& row, int inputs, int k);
// The row lies inside t and no row with one more part does.
bool rowPrime(const TruthTable& t, const std::string& row);
// Every prime of t, inputs varying slowest from the last; up to 6 inputs.
std::vector<std::string> allPrimes(const TruthTable& t);
