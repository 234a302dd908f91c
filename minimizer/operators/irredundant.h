// IRREDUNDANT: removes the cubes of a cover that the rest of it and the
// don't-care set make unnecessary; among the partly redundant ones a minimum
// cover of a covering table picks those that stay.
#pragma once

#include "cubes/cubes.h"

// Forgets the state of the last IRREDUNDANT (its row template lives in the
// blocks the driver sweeps after a run).
void irredundantReset();
// F without the cubes that markIrredundant leaves inactive; D stays.
Cover* irredundant(Cover* F, const Cover* D);
// Marks ACTIVE the cubes of Fl (cubes of a cover) that stay: every cube not
// covered by the others and Dl, and the partly redundant cubes the minimum
// cover chooses. Flags NONESSEN, REDUND and keys of Fl's cubes change.
void markIrredundant(const CubeList* Fl, const CubeList* Dl);
// For the cofactor T of the cubes against one partly redundant cube: the
// covering rows of its regions, each stored complemented (the row template
// minus the indexes of the REDUND cubes that cover the region). T is consumed.
Cover* coverRows(CubeList* T);
