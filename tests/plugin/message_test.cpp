// The message record layout, its bounds, the message names and the global
// memory blocks the records live in.
#include <gtest/gtest.h>

#include <cstring>

#include "globalmem.h"
#include "message.h"

namespace {

// Checks where RouterRecord puts each field in a global memory block, that its reads and writes
// stay inside the block, the names given to message ids and router addresses, and the lock and
// free rules of global memory handles. le32 rebuilds a little-endian 32-bit value from four bytes,
// widening the top byte to uint32 before the shift by 24.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

TEST(MessageRecord, FieldsLieAtTheirOffsets) {
    // GHND blocks start zeroed, which is why the never-written first field reads 0.
    HGLOBAL h = GlobalAlloc(GHND, rtmsg::recordSize);
    {
        // The record lives in its own scope so nothing it holds on the block remains when the
        // block is locked and freed below; GlobalFree succeeds only on a block with no locks.
        RouterRecord r(h);
        ASSERT_TRUE(r.ok());
        r.SetMessageID(2040);
        r.SetSourceWindow(0x11223344);
        r.SetSourceModule(7);
        r.SetDestWindow(0xFFFF);
        r.SetDestModule(-2);
        r.SetText(rtmsg::offSourceMachine, rtmsg::nameSize, "ALPHA");
        r.SetText(rtmsg::offDestWorkGroup, rtmsg::nameSize, "GROUP");
        for (int i = 0; i < 6; ++i) r.SetNumber(i, 100 + i);
        r.SetNumber(20, -1);
        r.SetShortData("SETBRIMSTOW");
        r.SetParameterText("SetFocus=True");
    }
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(le32(p + 4), 2040u);
    EXPECT_EQ(le32(p + 8), 0x11223344u);
    EXPECT_EQ(le32(p + 12), 7u);
    EXPECT_EQ(le32(p + 54), 0xFFFFu);
    // -2 is stored as its two's complement.
    EXPECT_EQ(le32(p + 58), 0xFFFFFFFEu);
    EXPECT_STREQ(reinterpret_cast<char*>(p + 16), "ALPHA");
    EXPECT_STREQ(reinterpret_cast<char*>(p + 79), "GROUP");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(le32(p + 128 + 4 * i), 100u + i);
    // Number 20 lies at 128 + 4 * 20 = 208.
    EXPECT_EQ(le32(p + 208), 0xFFFFFFFFu);
    EXPECT_STREQ(reinterpret_cast<char*>(p + 212), "SETBRIMSTOW");
    // Parameter text begins at 469, right after the 257-byte short data field at 212: 256
    // characters and a terminator.
    EXPECT_STREQ(reinterpret_cast<char*>(p + 469), "SetFocus=True");
    EXPECT_EQ(le32(p + 0), 0u);  // never written
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(MessageRecord, ReadsAndWritesStayInsideTheBlock) {
    HGLOBAL small = GlobalAlloc(GHND, 100);
    {
        RouterRecord r(small);
        // A 100-byte block cannot hold the fixed fields; accessors still work within its bounds
        // and give 0, false or empty beyond them.
        EXPECT_FALSE(r.ok());  // too small to hold the fixed fields
        EXPECT_EQ(r.Number(0), 0);
        EXPECT_FALSE(r.SetNumber(0, 1));
        EXPECT_EQ(r.Get32(98), 0);
        EXPECT_FALSE(r.Set32(97, 1));
        // Bytes 96 to 99 are the last four in the block, so offset 96 fits while 97 would run one
        // byte past the end.
        EXPECT_TRUE(r.Set32(96, 5));
        EXPECT_EQ(r.ShortData(), "");
    }
    GlobalFree(small);

    HGLOBAL h = GlobalAlloc(GHND, rtmsg::recordMinSize);
    {
        RouterRecord r(h);
        ASSERT_TRUE(r.ok());
        // The short data field holds 256 characters plus the terminator, so 257 are refused and
        // the field keeps its empty value.
        EXPECT_FALSE(r.SetShortData(std::string(257, 'x')));  // no room for the terminator
        EXPECT_EQ(r.ShortData(), "");
        EXPECT_TRUE(r.SetShortData(std::string(256, 'y')));
        EXPECT_EQ(r.ShortData(), std::string(256, 'y'));
        EXPECT_FALSE(r.SetParameterText("A=1"));  // only the terminator fits
        EXPECT_TRUE(r.SetParameterText(""));
        // A field without a terminator reads to the field's end, not beyond.
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        std::memset(p + rtmsg::offSourceMachine, 'm', rtmsg::nameSize);
        // The one byte of parameter text is filled without a terminator.
        std::memset(p + rtmsg::offParameterText, 'p', 1);
        GlobalUnlock(h);
        EXPECT_EQ(r.GetText(rtmsg::offSourceMachine, rtmsg::nameSize), std::string(17, 'm'));
        EXPECT_EQ(r.ParameterText(), "p");
    }
    GlobalFree(h);

    // A freed handle and an invented one are both refused.
    RouterRecord stale(h);  // freed above
    EXPECT_FALSE(stale.ok());
    RouterRecord made(reinterpret_cast<HGLOBAL>(std::uintptr_t{0x1234}));
    EXPECT_FALSE(made.ok());
}

TEST(MessageRecord, NamesOfNumbersAndAddresses) {
    const struct {
        std::int32_t id;
        const char* name;
    } cases[] = {
        {1000, "RouterMsg_ReturnDocumentName"}, {1035, "RouterMsg_GetActiveWindow"},
        {1230, "RouterMsg_InitPercent"},        {2150, "RouterMsg_EmergencyShutDown"},
        {3220, "RouteMsg_ForceLoadClient"},     {4200, "RouterMsg_UpDateForNetworkChange"},
        {0xFFFC, "RouterAddress_All"},          {0xFFFF, "RouterAddress_Router"},
        {4210, "Unknown Message"},              {0, "Unknown Message"},
        {1001, "Unknown Message"},              {-1, "Unknown Message"},
    };
    // Ids without a name, negative ones included, read as Unknown Message.
    for (const auto& c : cases) EXPECT_STREQ(RouterMessageName(c.id), c.name) << c.id;
}

TEST(GlobalMemory, LocksFreesAndRefusesUnknownHandles) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    // Handles must fit a signed 32-bit field of the record.
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(h), 0x7FFFFFFFu);  // travels in a 32-bit field
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0);
    EXPECT_EQ(GlobalLock(h), p);
    // Locks nest: two locks give a count of 2, and GlobalFree returns the handle unfreed while any
    // lock remains.
    EXPECT_EQ(GlobalLockCount(h), 2u);
    EXPECT_EQ(GlobalFree(h), h);  // still locked
    // GlobalUnlock reports whether the block is still locked: 2 to 1 gives true, 1 to 0 false, and
    // unlocking at 0 also gives false.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
    // Free returns nullptr on success; a second free of the same handle fails and returns it.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    // A zero-byte request yields no block.
    EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
}

}  // namespace
