// Text-mode files as the tools define them: every newline written becomes
// CR LF, and a CR LF read back becomes one newline (a lone LF reads as is).
#pragma once

#include <cstdio>

// mode as for fopen; with 'b' the file is opened as it is, without translation.
FILE* OpenTextFile(const char* path, const char* mode);
