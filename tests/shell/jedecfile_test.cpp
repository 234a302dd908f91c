// The JEDEC facts pass C and the simulator read back: a file pass C wrote
// (the counter of examples/ for the p22v10), its header lines, its fuse
// map's CRC as zlib computes it over the packed fuses, and the fields that
// are not what the writer makes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "jedecfile.h"

namespace {

std::string sample() {
    std::ifstream in(JEDEC_SAMPLE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(JedecFile, FactsOfAFileOfPassC) {
    const JedecFacts f = jfRead(sample(), true, 1u << 20);
    EXPECT_TRUE(f.complete);
    EXPECT_TRUE(f.hasFuseCount);
    EXPECT_EQ(f.fuseCount, 5828u);
    EXPECT_TRUE(f.hasChecksum);
    EXPECT_EQ(f.checksum, 0x6427);
    ASSERT_TRUE(f.mapRead);
    EXPECT_EQ(f.fuseCrc, 0x90a40195u);
    EXPECT_EQ(jfLineText(f, "Name"), "counter");
    EXPECT_TRUE(jfLineIs(f, "Name", "counter"));
    EXPECT_FALSE(jfLineIs(f, "Name", "counter2"));
    EXPECT_FALSE(jfLineIs(f, "Name", "count"));
    EXPECT_TRUE(jfDeviceIs(f, "p22v10"));
    EXPECT_FALSE(jfDeviceIs(f, "p22v1"));
    EXPECT_FALSE(jfDeviceIs(f, ""));
    // the map is read only when asked for, and only up to the bound given
    EXPECT_FALSE(jfRead(sample(), false, 1u << 20).mapRead);
    EXPECT_FALSE(jfRead(sample(), true, 5827).mapRead);
}

// The CRC of a map of 12 fuses with fuses 0 and 9 blown: the bits beyond
// the count are left out, whatever the bytes hold there.
TEST(JedecFile, FuseCrcCoversTheFusesOnly) {
    const uint8_t map[] = {0x01, 0x02}, noisy[] = {0x01, 0xF2};
    EXPECT_EQ(jfFuseCrc(map, 12), jfFuseCrc(noisy, 12));
    EXPECT_NE(jfFuseCrc(map, 12), jfFuseCrc(noisy, 16));
    EXPECT_EQ(jfFuseCrc({}, 0), 0u);
}

// Fields read as the format gives them: F sets the fuses no L field names,
// an L field runs over line ends, and a field that is not one leaves the
// map unread.
TEST(JedecFile, FuseFields) {
    auto crcOf = [](const std::vector<uint8_t>& bytes, uint32_t n) { return jfFuseCrc(bytes, n); };
    struct Case {
        const char* text;
        bool mapRead;
        uint32_t crc;
    };
    const Case cases[] = {
        {"\2head*QF12*F0*L0000 10\n0000 0000 01*C0009*\3", true, crcOf({0x01, 0x08}, 12)},
        {"\2head*QF12*F1*L0004 0000*C0000*\3", true, crcOf({0x0F, 0x0F}, 12)},
        {"\2head*QF12*L0010 111*\3", false, 0},  // beyond QF
        {"\2head*QF12*L0000 1x*\3", false, 0},   // not a fuse value
        {"\2head*L0000 1*\3", false, 0},         // no QF
        {"\2head*QF12*L 1*\3", false, 0},        // no fuse number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JedecFacts f = jfRead(c.text, true, 100);
        EXPECT_EQ(f.mapRead, c.mapRead);
        if (c.mapRead) {
            EXPECT_EQ(f.fuseCrc, c.crc);
        }
        EXPECT_EQ(f.header, "head");
    }
    EXPECT_FALSE(jfRead("no STX*QF1*\3", true, 100).complete);
    EXPECT_FALSE(jfRead("\2head*QF1*", true, 100).complete);
}

// What follows the ETX is four hex digits or nothing, line ends aside;
// the fields end with '*' before the ETX, the header's included.
TEST(JedecFile, TheEndOfTheText) {
    struct Case {
        const char* text;
        bool complete, fieldsEnded, hasTransmit, malformed;
        uint16_t transmit;
    };
    const Case cases[] = {
        {"\2h*QF1*\3", true, true, false, false, 0},
        {"\2h*QF1*\3ABCD", true, true, true, false, 0xABCD},
        {"\2h*QF1*\3abcd\r\n", true, true, true, false, 0xABCD},
        {"\2h*QF1* \r\n\3\r\n", true, true, false, false, 0},
        {"\2h*QF1*\3ABC", true, true, false, true, 0},
        {"\2h*QF1*\3A", true, true, false, true, 0},
        {"\2h*QF1*\3ABCDE", true, true, false, true, 0},
        {"\2h*QF1*\3ZZZZ", true, true, false, true, 0},
        {"\2h*QF1*\3ABCG", true, true, false, true, 0},
        {"\2h*QF1*\3ABCD\x1a", true, true, true, false, 0xABCD},
        {"\2h*QF1*\3ABCD\r\n\x1a", true, true, true, false, 0xABCD},
        {"\2h*QF1*\3ABCD\x1a\x1a", true, true, false, true, 0},
        {"\2h*QF1\3ABCD", true, false, true, false, 0xABCD},
        {"\2h*QF1*L0 1\r\n\3ABCD", true, false, true, false, 0xABCD},
        {"\2h\3*", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const JedecFacts f = jfRead(c.text, false, 0);
        EXPECT_TRUE(f.hasEtx);
        EXPECT_EQ(f.complete, c.complete);
        EXPECT_EQ(f.fieldsEnded, c.fieldsEnded);
        EXPECT_EQ(f.hasTransmit, c.hasTransmit);
        EXPECT_EQ(f.transmitMalformed, c.malformed);
        if (c.hasTransmit) {
            EXPECT_EQ(f.transmit, c.transmit);
        }
    }
    EXPECT_FALSE(jfRead("\2h*QF1*", false, 0).hasEtx);
    EXPECT_FALSE(jfRead("\3\2h*QF1*", false, 0).hasEtx);
}

// A header text is compared as the writer writes it: '*' made a blank, and
// a line the writer cut at 511 characters as far as it reaches; a line
// holding a NUL is none the writer makes.
TEST(JedecFile, HeaderLinesAsWritten) {
    const std::string longName(600, 'n');
    const std::string text = "\2\n" + jfDeviceLine("p16l8", "1.0", 1, 2) + jfHeaderLine("Name", jfHeaderSafe("a*b")) +
                             jfHeaderLine("Partno", longName) + "*QF0*\3";
    const JedecFacts f = jfRead(text, false, 0);
    EXPECT_EQ(jfFindLine(f, "Device"), "Device          p16l8  Library 1.0-1-2");
    EXPECT_TRUE(jfLineIs(f, "Name", "a*b"));
    EXPECT_EQ(jfLineText(f, "Name"), "a b");
    EXPECT_TRUE(jfLineIs(f, "Partno", longName));
    EXPECT_TRUE(jfLineIs(f, "Partno", longName + "more"));
    EXPECT_FALSE(jfLineIs(f, "Partno", std::string(400, 'n')));
    EXPECT_EQ(jfFindLine(f, "Location"), "");
    EXPECT_FALSE(jfLineIs(f, "Location", ""));
    // a line's text as a message quotes it: whole, a NUL escaped
    const JedecFacts nul = jfRead(std::string("\2\nName            g\0te\n*QF0*\3", 29), false, 0);
    EXPECT_FALSE(jfLineIs(nul, "Name", "g"));
    EXPECT_FALSE(jfLineIs(nul, "Name", "gte"));
    EXPECT_EQ(jfLineText(nul, "Name"), "g\\x00te");
}

}  // namespace
