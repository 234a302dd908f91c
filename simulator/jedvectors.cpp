// The JEDEC rewrite of option j. Without its writer the file is left alone.
#include "jedvectors.h"

namespace {

struct JedecState {};
JedecState jed;

}  // namespace

void jedReset() { jed = JedecState{}; }
void jedPrepare() {}
void jedVectorRecord() {}
void jedWriteFinal() {}
