// Text-mode files as the tools define them: every newline written becomes
// CR LF, and a CR LF read back becomes one newline, as do a lone LF and a
// lone CR.
#pragma once

#include <cstdio>

// mode as for fopen; with 'b' the file is opened as it is, without translation.
FILE* OpenTextFile(const char* path, const char* mode);
