// Pass A's listing <dir><base>.lst: page headers, the numbered echo of every
// source line and the messages of each line under it. The end-of-line hook
// of the source reader is here.
#pragma once

#include <cstdio>
#include <string>

constexpr int lstPageLength = 54;

void lstPagesReset();
// Option l: creates the listing and writes its first page header.
void lstCreate();
bool lstOn();
FILE* lstStream();
void lstPageHeader();
// The end-of-line hook: echo, messages of the line, next line.
void lstSourceLine(char* line);
// A message line written to the listing at once (the reporter calls it).
void lstCountLine();
// The end of pass A: flushes and closes the listing; fatal 17 on a failure.
void lstFinish();
// While set, a failing flush is not raised again (the fatal path).
void lstSetQuiet(bool on);
// The creation time in the 24-character form.
std::string lstDateText(long long when);
