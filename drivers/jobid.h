// Job ids of the compile driver. The passes name their temporary files after
// the last six characters of the id and pass A sets the first of those to
// '0', so an id is '0' and five base-36 digits, and those five carry what
// keeps two jobs apart: the process id, and an attempt number for an id whose
// files a job that did not finish left behind.
#pragma once

#include <string>

constexpr int jobAttempts = 14;

std::string jobIdFor(unsigned long pid, int attempt);

// Claims an id in the current directory: creates VA<id> exclusively, for an
// id whose VB, VM, VC and VL names are not taken either (by a file or a
// link).
// Returns the open file of VA<id> with *id set, or -1 when no attempt could
// claim one. Until jobRelease, SIGINT, SIGTERM and SIGHUP remove the job's
// temporary files and then end the process as the signal does.
int jobClaim(std::string* id);

// Removes what is left of the job's temporary files; the signals get their
// earlier handlers back.
void jobRelease(const std::string& id);
