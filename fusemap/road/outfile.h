// How pass C's writers write and close their files: nothing cut is left
// behind, and a write error is fatal 10 with the file's name.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Creates the text file, writes it through write and closes it. Open
// failure is fatal 1 with the name, a write error fatal 10; a fatal error
// on the way removes the file, so that no cut output is left behind.
void outWriteFile(const std::string& name, const std::function<void(FILE*)>& write);
// Flushes and closes a stream that stays open across sections, when it is
// open; the stream is forgotten first. A write error is fatal 10.
void outCloseStream(FILE*& stream, const std::string& name);
