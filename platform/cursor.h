// Mouse cursors: the passes show the wait cursor while they run and put the
// caller's cursor back afterwards.
#pragma once

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Standard cursor ids (LoadCursor with no module).
#define IDC_ARROW (reinterpret_cast<const char*>(32512))
#define IDC_WAIT (reinterpret_cast<const char*>(32514))

HCURSOR LoadCursor(void* module, const char* id);
// Makes the cursor current and returns the one that was.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
