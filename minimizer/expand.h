// EXPAND: every cube of the on-set F is raised to a prime implicant that
// does not meet the off-set R, choosing the raises that cover the most other
// cubes of F; cubes so covered leave F.
#pragma once

#include "cubes.h"

// Key of every cube of F := the sum over its parts of the number of cubes of
// F that have the part (low 16 bits); F sorted by order (orderAscending for
// EXPAND, orderDescending for REDUCE). A new cover; F is freed.
Cover* miniSort(Cover* F, CubeOrder order);
