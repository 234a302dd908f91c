// Stand-in build library DASK: building devices is not part of this system.
#include "passcall.h"

extern "C" __attribute__((visibility("default"))) int DASKProc(HWND listWnd, int count, char** vector) {
    drvPrint(listWnd, "Building is outside this system.");
    return 1;
}
