// The stand-in path of the growth check's self-test (scripts/growth.sh
// --self-test): CPU work in proportion to its size, as a linear hot path
// does, three times as much ("slow"), or the linear work and a rescan of
// every record for each 3,750th ("quadratic": the loop a
// change may turn quadratic; at 7,500 records the rescans take twice the
// linear work, and their share shrinks with the size, so that a check
// moved to smaller sizes stops seeing them).
//   growth-standin linear|slow|quadratic SIZE
#include <cstdint>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const uint64_t n = std::strtoull(argv[2], nullptr, 10);
    uint64_t units = n;
    if (std::strcmp(argv[1], "slow") == 0) units = 3 * n;
    else if (std::strcmp(argv[1], "quadratic") == 0) units = n + n * n / 3750;
    else if (std::strcmp(argv[1], "linear") != 0) return 2;
    // About as much CPU a unit as pass A spends on an equation.
    volatile uint64_t sum = 0;
    for (uint64_t u = 0; u < units; ++u)
        for (uint64_t k = 0; k < 2000; ++k) sum = sum + (k ^ u);
    return 0;
}
