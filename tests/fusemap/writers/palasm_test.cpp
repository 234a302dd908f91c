// The PALASM names of device names: found by exact comparison over the
// whole table, the first and last pairs included; none for other names.
#include <gtest/gtest.h>

#include <string>

#include "writers/palasm.h"

namespace {

TEST(PalasmNames, DeviceNamesAndTheirChips) {
    const struct {
        const char* device;
        const char* chip;  // null: not a PALASM device
    } cases[] = {
        {"xilinx", "LCA"},       {"virtual", "USER"},      {"p22v10", "PAL22V10"}, {"g16v8ms", "PALCE16V8"},
        {"g20v8", "PALCE20V8"},  {"p20s10", "PAL20s10"},   {"p14r21", "PMS14R21"}, {"ep600", "PALCE610"},
        {"P22V10", nullptr},     {"p22v10 ", nullptr},     {"p22v1", nullptr},     {"", nullptr},
        {"g22v10", nullptr},
    };
    for (const auto& c : cases) {
        const char* got = palChipName(c.device);
        EXPECT_EQ(got ? std::string(got) : "(none)", c.chip ? std::string(c.chip) : "(none)") << c.device;
    }
}

}  // namespace
