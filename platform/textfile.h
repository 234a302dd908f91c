// Text-mode files as the tools define them: every newline written becomes
// CR LF, and a CR LF read back becomes one newline, as do a lone LF and a
// lone CR.
#pragma once

#include <cstdio>

// mode as for fopen; with 'b' the file is opened as it is, without translation.
FILE* OpenTextFile(const char* path, const char* mode);
// The same translation over a stream already open in binary mode (mode "r"
// or "w"): closing the text stream closes it; when no text stream can be
// made it is closed and the result is null.
FILE* WrapTextFile(FILE* raw, const char* mode);
