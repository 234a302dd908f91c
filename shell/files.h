// Streams a pass opens: text files are written with CR LF; every stream is
// noted so a fatal error (and pass C's end) can close what is still open.
#pragma once

#include <cstdio>
#include <string>

// mode as for fopen. A file opened for writing ("w") that is a symbolic
// link is replaced by a file of its own, never written through the link;
// one opened for appending ("a") must not be a link (null, errno ELOOP). A
// link to a character device (/dev/null) is written through.
FILE* fileOpen(const std::string& path, const char* mode);
// A temporary file, binary: whatever stands under the name (a file or a
// link) is removed and a new file created exclusively, so that nothing is
// ever written elsewhere through a link planted under the name.
FILE* fileCreateNew(const std::string& path);
int fileClose(FILE* stream);
void fileCloseAll();
bool fileIsOpen(FILE* stream);
