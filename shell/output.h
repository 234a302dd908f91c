// The list-box output layer: decides whether a formatted text goes to the
// caller's list box, a file, or the standard streams (option v).
#pragma once

#include <cstdio>

#include "window.h"

constexpr int wpPendingSize = 300;
constexpr int wpFormatSize = 500;

void wpSetWindow(HWND listWnd);
HWND wpGetWindow();
void wpClearLine();
void wpSetMode(int mode);
int wpGetMode();
void wpResetList();

int wpMsgFprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A text of any length: to a file as it stands, to the output in pieces
// that the format buffer holds.
void wpPutText(FILE* stream, const char* text);
int wpMsgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

extern "C" {
int _wpFprintf(HWND listWnd, char* pending, FILE* stream, char* text);
int _wpPrintf(HWND listWnd, char* pending, char* text);
}
