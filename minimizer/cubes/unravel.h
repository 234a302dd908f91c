// UNRAVEL: splits the multiple-valued parts of cubes into single parts.
#pragma once

#include "cubes.h"

constexpr long unravelLimit = 10000000;

// Every cube of B becomes one cube per combination of its parts in the
// variables from `start` on that hold two parts or more (the first such
// variable varying slowest, parts in increasing order); B is consumed. One
// cube giving more than 10,000,000 cubes is fatal 1008.
Cover* unravel(Cover* B, int start);
