// The current cursor is one process-wide value; standard cursors are their ids.
#include "cursor.h"

namespace {
HCURSOR current = nullptr;
}

HCURSOR LoadCursor(void*, const char* id) { return reinterpret_cast<HCURSOR>(const_cast<char*>(id)); }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = current;
    current = cursor;
    return old;
}

HCURSOR GetCursor() { return current; }
