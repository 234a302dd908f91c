// Streams a pass opens: text files are written with CR LF; every stream is
// noted so a fatal error (and pass C's end) can close what is still open.
#pragma once

#include <cstdio>
#include <string>

FILE* fileOpen(const std::string& path, const char* mode);
int fileClose(FILE* stream);
void fileCloseAll();
bool fileIsOpen(FILE* stream);
