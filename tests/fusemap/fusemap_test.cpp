// The fuse map: accessors, initial state, user signature, pin maps, the
// used-row list and the patch file.
#include "fuse_fixture.h"
