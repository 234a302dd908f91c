// POF images read back by the test's own reader: the file header, twelve
// packets with their tags and lengths, the texts, the security flag, where
// single fuses land in the electrical packets, and a CRC packet equal to an
// independent CRC-16/X.25 of every byte before it.
#include "writers/pof.h"
#include "pofread.h"

namespace {

std::vector<uint8_t> image(const PofJob& job, const std::vector<uint32_t>& set, uint32_t nfuses = 46724) {
    std::vector<uint8_t> fuses((nfuses + 7) / 8, 0);
    for (uint32_t f : set) fuses[f >> 3] |= uint8_t(1u << (f & 7));
    return pofImage(job, fuses, nfuses);
}

PofJob demoJob() {
    PofJob job;
    job.serial = "S123";
    job.texts = std::string("demo\0p1\0r1\0d1\0me\0co\0as\0lo\0", 27);
    return job;
}

std::string text(const Packet& k) { return std::string(k.data.begin(), k.data.end()); }

TEST(Pof, PacketsTagsLengthsTextsAndCrc) {
    EXPECT_EQ(crcX25(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x906E);
    const std::vector<uint8_t> b = image(demoJob(), {});
    PofFile pof;
    ASSERT_TRUE(readPof(b, pof));
    EXPECT_EQ(pof.magic, std::string("POF\0", 4));
    EXPECT_EQ(pof.count, 12u);
    ASSERT_EQ(pof.packets.size(), 12u);
    const uint16_t tags[12] = {1, 2, 3, 5, 7, 7, 7, 7, 7, 7, 7, 8};
    const size_t sizes[12] = {0, 8, 0, 2, 12 + 40 * 128, 12 + 40 * 8, 12 + 40, 12 + 40 * 8, 12 + 40, 13, 13, 2};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(pof.packets[i].tag, tags[i]) << i;
        if (sizes[i]) {
            EXPECT_EQ(pof.packets[i].data.size(), sizes[i]) << i;
        }
    }
    EXPECT_EQ(text(pof.packets[0]).rfind("Created by Vorn(QX) 4.8a  Serial# S123 on ", 0), 0u);
    EXPECT_EQ(text(pof.packets[0]).back(), '\0');
    EXPECT_EQ(text(pof.packets[0]).find('\n'), std::string::npos);
    EXPECT_EQ(text(pof.packets[1]), std::string("EPM5032\0", 8));
    EXPECT_EQ(text(pof.packets[2]),
              std::string("Name        demo | Partno      p1 | Revision    r1 | Date        d1 | "
                          "Designer    me | Company     co | Assembly    as | Location    lo | ") +
                  '\0');
    EXPECT_EQ(le(pof.packets[3].data, 0, 2), 0u);
    // the six words of each electrical packet
    const unsigned words[7][6] = {{0, 0, 40, 128, 255, 0},  {0, 160, 40, 8, 255, 0}, {0, 173, 40, 1, 255, 0},
                                  {0, 176, 40, 8, 255, 0}, {0, 189, 40, 1, 255, 0}, {40, 255, 1, 1, 15, 0},
                                  {255, 254, 1, 1, 255, 0}};
    for (size_t e = 0; e < 7; ++e)
        for (size_t w = 0; w < 6; ++w) EXPECT_EQ(le(pof.packets[4 + e].data, 2 * w, 2), words[e][w]) << e << w;
    EXPECT_EQ(pof.packets[10].data[12], 255);
    // the CRC of every byte before its packet
    const Packet& crc = pof.packets[11];
    EXPECT_EQ(crc.at + 8, b.size());
    EXPECT_EQ(le(crc.data, 0, 2), crcX25(b.data(), crc.at));
}

TEST(Pof, SecurityFlagAndCrcFollowTheBytes) {
    PofJob job = demoJob();
    job.security = true;
    const std::vector<uint8_t> b = image(job, {5});
    PofFile pof;
    ASSERT_TRUE(readPof(b, pof));
    EXPECT_EQ(le(pof.packets[3].data, 0, 2), 1u);
    const Packet& crc = pof.packets[11];
    EXPECT_EQ(le(crc.data, 0, 2), crcX25(b.data(), crc.at));
    PofFile plain;
    ASSERT_TRUE(readPof(image(demoJob(), {5}), plain));
    EXPECT_NE(le(crc.data, 0, 2), le(plain.packets[11].data, 0, 2));
}

TEST(Pof, CommentStopsBeforeTheItemThatWouldReach256) {
    PofJob job = demoJob();
    job.texts.clear();
    for (int k = 0; k < 8; ++k) job.texts += std::string(50, char('a' + k)) + '\0';
    PofFile pof;
    ASSERT_TRUE(readPof(image(job, {}), pof));
    // each item is 12 + 50 + 3 = 65 characters: three fit, a fourth reaches 260
    const std::string c = text(pof.packets[2]);
    EXPECT_EQ(c.size(), 3 * 65 + 1u);
    EXPECT_EQ(c.substr(c.size() - 3), std::string("| \0", 3));
    EXPECT_EQ(c.find("Date"), std::string::npos);
}

TEST(Pof, SingleFusesLandInTheirPacketByte) {
    struct Case {
        uint32_t fuse;
        size_t packet;  // index among the twelve
        size_t byte;    // after the six words
        uint8_t value;
    } cases[] = {
        // macrocell 0 is M[1] (q 0, bit 64), row 0, column 0
        {0, 4, 0, 64},
        // macrocell 1 is M[32] (q 2, bit 7 = 4), row 7, column 5
        {1440 + 7 * 144 + 5, 4, (4 * 7 + 2) * 128 + 5, 4},
        // macrocell 9 is M[14] (q 1, bit 5 = 2), row 2, column 130 (packet of columns 128-135)
        {9 * 1440 + 2 * 144 + 130, 5, (4 * 2 + 1) * 8 + 2, 2},
        // column 140 in the packet of columns 136-143
        {9 * 1440 + 2 * 144 + 140, 7, (4 * 2 + 1) * 8 + 4, 2},
        // column fuse 46080 + 2r + 20q + 80b: r 3, q 1, b 2
        {46080 + 6 + 20 + 160, 6, 4 * 3 + 1, 4},
        {46081 + 18 + 60 + 560, 8, 4 * 9 + 3, 128},
        // the last four fuses
        {46720, 9, 0, 1},
        {46723, 9, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuse);
        PofFile pof;
        ASSERT_TRUE(readPof(image(demoJob(), {c.fuse}), pof));
        for (size_t p = 4; p < 10; ++p)
            for (size_t i = 12; i < pof.packets[p].data.size(); ++i) {
                const uint8_t want = p == c.packet && i == 12 + c.byte ? c.value : 0;
                ASSERT_EQ(pof.packets[p].data[i], want) << "packet " << p << " byte " << i - 12;
            }
    }
}

TEST(Pof, FusesBeyondASmallerMapReadAsZero) {
    // a map of 1440 fuses, all 1, where the bytes go on: only macrocell 0
    // (bit 64 of the bytes of q 0) is set, the column fuses read 0
    std::vector<uint8_t> fuses(46724 / 8 + 1, 0xFF);
    PofFile small, empty;
    ASSERT_TRUE(readPof(pofImage(demoJob(), fuses, 1440), small));
    ASSERT_TRUE(readPof(image(demoJob(), {}), empty));
    for (size_t p : {4u, 5u, 7u}) {
        const size_t columns = p == 4 ? 128 : 8;
        for (size_t i = 12; i < small.packets[p].data.size(); ++i)
            ASSERT_EQ(small.packets[p].data[i], ((i - 12) / columns) % 4 == 0 ? 64 : 0) << p << " " << i;
    }
    for (size_t p : {6u, 8u, 9u}) EXPECT_EQ(small.packets[p].data, empty.packets[p].data) << p;
}

}  // namespace
