// Test vectors written into the design's JEDEC file (option j).
#pragma once

void jedReset();
void jedPrepare();       // before the input is parsed
void jedVectorRecord();  // one V record per simulated vector
void jedWriteFinal();    // the rewritten file with the vector count and checksum
