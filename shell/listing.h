// The listing <base>.lst: pass A creates it, the later passes append to it,
// each through the job's own copy, published whole under the listing's name
// when the pass closes it.
#pragma once

#include <cstdio>
#include <string>

// Opens the job's copy of the listing path (new, or to be appended to) and
// hands it to the message reporter; null on failure (a directory under the
// name, a copy that cannot be made).
FILE* lstOpenListing(const std::string& path, bool append);
// Closes the copy and publishes it under the listing's name; false when a
// write, the close or the publication failed, the name then holding what
// it held. Nothing to do (true) when no listing is open.
bool lstCloseListing();
// Opens the copy again when the last close could not publish it (a full
// disk), so that the failure's message reaches it before the next try.
bool lstReopenUnpublished();
// Removes the job's copy: the job ends with this pass (pass C, a failure).
void lstDropJobCopy();
const std::string& lstName();
void lstReset();
