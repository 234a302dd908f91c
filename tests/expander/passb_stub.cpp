// The pass description the directly linked modules report through: pass B's
// message table and forms, without its driver.
#include "reader/messages.h"
#include "pass.h"

PassInfo thePass{PassKind::B, "vb", vbMessages, vbMessageCount, vbCodeOutOfMemory, -1, "VORNB", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}
