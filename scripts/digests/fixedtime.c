/* Preloaded by output-digests.sh: every call of time() answers one fixed
   instant, so the dates written into listings and output files (and the
   checksums over them) are the same from run to run. */
#include <time.h>
time_t time(time_t* t) {
    const time_t fixed = 946684800; /* 2000-01-01 00:00:00 UTC */
    if (t) *t = fixed;
    return fixed;
}
