// The frame of one output, built with the section's device maps and written
// into VM<id>: an equation's frame from its tree, or a derived item's.
#pragma once

#include "reader/section.h"

// Builds and writes the frame of ctx.target at ctx.column (an equation's
// with its tree at ctx.root, or a derived item's).
void emitFrame(ExpandContext& ctx);
