// The term-frame file module: hand-built files round-trip byte for byte,
// the bit and row conventions land where the layout puts them, the bounded
// reader stops at a cut with the place, and tfdump reports it as a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "termframe.h"
#include "testfiles.h"
#include "tfsamples.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The contents are returned even when tfReadFile fails, so callers can check what was read before
// a cut. The out-parameters carry the completion flag and the message.
TfContents readBytes(const Bytes& bytes, bool* complete, std::string* error) {
    TfContents c;
    *complete = tfReadFile(bytes, &c, error);
    return c;
}

TEST(TermFrame, HandBuiltFilesRoundTripByteIdentical) {
    for (const TfSample& s : tfSamples()) {
        SCOPED_TRACE(s.name);
        // tfWritten yields no bytes when a writer fails, so an empty sample would pass the round
        // trip vacuously.
        ASSERT_FALSE(s.bytes.empty());
        bool complete = false;
        std::string error;
        TfContents c = readBytes(s.bytes, &complete, &error);
        EXPECT_TRUE(complete) << error;
        // Writing the parsed contents back must reproduce every input byte.
        EXPECT_EQ(tfSampleFile(c), s.bytes);
    }
}

TEST(TermFrame, LayoutOfTheSamples) {
    const std::vector<TfSample> samples = tfSamples();
    auto find = [&](const std::string& name) {
        for (const TfSample& s : samples)
            if (s.name == name) return s.bytes;
        return Bytes{};
    };
    // Words are little-endian, with the low byte first.
    auto word = [](const Bytes& b, size_t at) { return unsigned(b[at] | b[at + 1] << 8); };

    // 17 columns: ptbase 3; column 16 of the first row is bit 0 of word 2.
    const Bytes wide = find("wide");
    // The 9 bytes are the text block "wide\0p1\0\0"; 17 entries follow the 131-byte header.
    const size_t frame0 = passHeaderSize + 9 + 17 * tfEntrySize;
    EXPECT_EQ(word(wide, frame0 + 4), 17u);                    // nvar
    EXPECT_EQ(word(wide, frame0 + 6), 3u);                     // cnt
    // Each vector gives word 0 to no column, so column c lands in word 1 + c/16 at bit c%16. With
    // ptbase 3, var takes row words 0–2, dat 3–5 and pol 6–8.
    const size_t row0 = frame0 + tfFrameHeaderSize;
    EXPECT_EQ(word(wide, row0 + 2 * 2), 0x0001u);              // var word 2: column 16
    // Dat word 0 carries the row kind rather than column bits.
    EXPECT_EQ(word(wide, row0 + 2 * 3), 1u);                   // dat word 0: another row follows
    EXPECT_EQ(word(wide, row0 + 2 * 4), 0x0004u);              // dat word 1: column 2
    EXPECT_EQ(word(wide, row0 + 2 * 5), 0x0001u);              // dat word 2: column 16
    EXPECT_EQ(word(wide, row0 + 2 * 7), 0x0004u);              // pol: column 2 true, 16 complemented
    // Pol word 2 is 0 because column 16 is a complemented literal.
    EXPECT_EQ(word(wide, row0 + 2 * 8), 0u);
    // The second row starts 9 words on; tfSampleWide set its kind to tfRowGroupEnd.
    EXPECT_EQ(word(wide, row0 + 9 * 2 + 2 * 3), unsigned(tfRowGroupEnd));
    EXPECT_EQ(word(wide, row0 + 18 * 2 + 2 * 3), unsigned(tfRowLast));
    // The entry's last four bytes are 0 on file whatever the record held.
    const size_t entry16 = passHeaderSize + 9 + 16 * tfEntrySize;
    // Byte 44 holds the type 2 that tfSampleEntries gives outputs, and the words at 52 and 54 hold
    // the lin 5 and extcode 0xFFFF set on entry 16.
    EXPECT_EQ(wide[entry16 + 44], 2);
    EXPECT_EQ(word(wide, entry16 + 52), 5u);
    EXPECT_EQ(word(wide, entry16 + 54), 0xFFFFu);
    for (int i = 60; i < 64; ++i) EXPECT_EQ(wide[entry16 + i], 0) << i;

    // A frame without rows is its 12-byte header alone; textlen 0 writes no texts.
    const Bytes empty = find("empty-frame");
    // Frames start after the 2-byte text block "x\0" and 3 entries.
    const size_t frames = passHeaderSize + 2 + 3 * tfEntrySize;
    // Frame 0 is a header alone, and frame 1 is a header plus one row of 3 vectors × 2 words × 2
    // bytes. The last 12 bytes are the end marker, which has the size of a frame header.
    EXPECT_EQ(empty.size(), frames + tfFrameHeaderSize + tfFrameHeaderSize + 3 * 2 * 2 + tfFrameHeaderSize);
    EXPECT_EQ(word(empty, frames + 6), 0u);
    const Bytes noTexts = find("no-texts");
    // The header is 131 bytes, since texts start at offset 131 in the cut test, so 129 is its last
    // word. The test reads it as the text length.
    EXPECT_EQ(word(noTexts, 129), 0u);
    EXPECT_EQ(noTexts.size(), passHeaderSize + 4 * tfEntrySize + tfFrameHeaderSize + 6 * 2 + tfFrameHeaderSize);

    // Two sections: 0x20 closes the first, 0x10 the last, nothing follows.
    const Bytes two = find("two-sections");
    // The first section is the header, "a\0", 3 entries, one frame header and 2 rows of 6 words
    // each.
    const size_t firstEnd = passHeaderSize + 2 + 3 * tfEntrySize + tfFrameHeaderSize + 2 * 6 * 2;
    EXPECT_EQ(Bytes(two.begin() + firstEnd, two.begin() + firstEnd + 12),
              Bytes({0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The second section's header follows the marker directly.
    EXPECT_EQ(word(two, firstEnd + 12), unsigned(tfMagic));
    EXPECT_EQ(Bytes(two.end() - 12, two.end()), Bytes({0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The absolute file: magic 23333, version 5, fmt all zero.
    const Bytes abs = find("absolute");
    EXPECT_EQ(word(abs, 0), 23333u);
    EXPECT_EQ(word(abs, 2), 5u);
    // tfSampleHeader copies ".j" into fmt only for tfMagic, so the absolute header's fmt bytes
    // stay zero.
    for (int i = 8; i < 24; ++i) EXPECT_EQ(abs[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(abs.data()) + 101), "p22v10");
    EXPECT_EQ(abs[118], 1);
    // The 32-bit values are stored as a low word followed by a high word.
    EXPECT_EQ(word(abs, 119) | word(abs, 121) << 16, 70000u);
    EXPECT_EQ(word(abs, 123) | word(abs, 125) << 16, 0x01020304u);
}

TEST(TermFrame, RowWidthFollowsTheColumnCount) {
    const struct {
        unsigned nvar;
        size_t ptbase;
    } cases[] = {{1, 2}, {2, 2}, {16, 2}, {17, 3}, {32, 3}, {33, 4}, {400, 26}};
    for (const auto& c : cases) {
        EXPECT_EQ(tfPtbase(c.nvar), c.ptbase) << c.nvar;
        EXPECT_EQ(tfRowWords(c.nvar), 3 * c.ptbase) << c.nvar;
    }
    // Four words reach column 33, which falls in word 1 + 33/16 = 3 at bit 1.
    uint16_t vec[4] = {};
    tfSetBit(vec, 16);
    tfSetBit(vec, 33);
    EXPECT_EQ(vec[2], 1);
    EXPECT_EQ(vec[3], 2);
    EXPECT_TRUE(tfTestBit(vec, 33));
    tfClearBit(vec, 33);
    EXPECT_FALSE(tfTestBit(vec, 33));
}

TEST(TermFrame, DumpOfTheWideSample) {
    bool complete = false;
    std::string error;
    TfContents c = readBytes(tfSampleFile(tfSampleWide()), &complete, &error);
    ASSERT_TRUE(complete) << error;
    EXPECT_EQ(tfFormatText(c), readFile(std::string(SHELL_TEST_DATA) + "/wide.tfdump"));
}

TEST(TermFrame, DumpOfWideRowsIsWhole) {
    // Three hundred columns: every bit string is printed to its end.
    TfContents c;
    c.sections.push_back(tfSampleSection(300, "", tfEndOfFile));
    c.sections[0].frames.push_back(tfSampleFrame(300, 299, {{{298, true}}}));
    const std::string text = tfFormatText(c);
    // Columns print from 0 up to 299, so the literal on column 298 shows as '1', followed by '0'
    // for column 299.
    const std::string pol = " pol=" + std::string(298, '0') + "10\n";
    EXPECT_NE(text.find(pol), std::string::npos) << text.substr(text.find("row 0"), 80);
}

// Where the reader stops on a file cut at a place, and what it says.
TEST(TermFrame, CutFilesStopWithThePlace) {
    // The offsets work out as follows: entries start at 140, frame 0 at 140 + 17 × 64 = 1228, and
    // its body at 1240.
    const Bytes wide = tfSampleFile(tfSampleWide());
    const size_t entries = passHeaderSize + 9, frame0 = entries + 17 * tfEntrySize;
    const size_t body0 = frame0 + tfFrameHeaderSize;
    const struct {
        size_t length;
        const char* error;
    } cases[] = {
        {0, "section 0: file ends before its header (offset 0)"},
        {70, "section 0: file ends inside the header (offset 0)"},
        {passHeaderSize + 4, "section 0: file ends inside the header texts (offset 131)"},
        {entries + 3 * tfEntrySize + 10, "section 0: file ends inside symbol entry 3 of 17 (offset 332)"},
        {frame0 + 5, "section 0: file ends inside the header of frame 0 (offset 1228)"},
        {body0 + 20, "section 0: file ends inside the body of frame 0 (3 rows, offset 1240)"},
        {wide.size() - 1, "section 0: file ends inside the header of frame 2 (offset 1324)"},
    };
    for (const auto& c : cases) {
        bool complete = true;
        std::string error;
        TfContents contents = readBytes(Bytes(wide.begin(), wide.begin() + c.length), &complete, &error);
        EXPECT_FALSE(complete) << c.length;
        EXPECT_EQ(error, c.error) << c.length;
    }
}

TEST(TermFrame, BadFilesAreRefused) {
    Bytes wide = tfSampleFile(tfSampleWide());
    bool complete = true;
    std::string error;
    Bytes bad = wide;
    // Overwriting byte 0 changes only the magic's low byte.
    bad[0] = 0x11;
    readBytes(bad, &complete, &error);
    EXPECT_FALSE(complete);
    EXPECT_EQ(error, "section 0: magic 12049 is neither 12222 nor 23333 (offset 0)");
    bad = wide;
    bad.push_back(0);
    TfContents c = readBytes(bad, &complete, &error);
    EXPECT_FALSE(complete);
    EXPECT_EQ(error, "1 bytes after the end marker");
    // Frames already read are kept when trailing bytes make the read fail.
    EXPECT_EQ(c.sections[0].frames.size(), 2u);  // what was read stays
    // Counts far beyond the bytes left are refused before anything is taken.
    bad = wide;
    const size_t frame0 = passHeaderSize + 9 + 17 * tfEntrySize;
    // Both nvar and cnt become 65535. The error names the body's start and its row count, so the
    // size is checked against what remains before any row is read.
    bad[frame0 + 4] = bad[frame0 + 5] = bad[frame0 + 6] = bad[frame0 + 7] = 0xFF;
    readBytes(bad, &complete, &error);
    EXPECT_EQ(error, "section 0: file ends inside the body of frame 0 (65535 rows, offset 1240)");
    bad = wide;
    // Bytes 4–5 carry the count the error reports as 65535 entries. The 1336-byte file has room
    // for (1336 − 140) / 64 = 18.7 entries, so entry 18 is the first that cannot fit. Only the
    // first 50 characters are compared.
    bad[4] = bad[5] = 0xFF;
    readBytes(bad, &complete, &error);
    EXPECT_EQ(error.substr(0, 50), "section 0: file ends inside symbol entry 18 of 655");
}

TEST(TermFrame, WritersReportAFullDisk) {
    FILE* full = std::fopen("/dev/full", "wb");
    // Writes to /dev/full fail, and the test is skipped where the device is absent.
    if (!full) GTEST_SKIP() << "no /dev/full";
    const TfContents wide = tfSampleWide();
    const TermFrame& fr = wide.sections[0].frames[0];
    EXPECT_FALSE(tfWriteHeader(full, wide.sections[0].header, wide.sections[0].texts.data()));
    // Clearing the stream's error flag after each call ensures the next writer's false comes from
    // its own write.
    std::clearerr(full);
    EXPECT_FALSE(tfWriteEntry(full, wide.sections[0].entries[0]));
    std::clearerr(full);
    EXPECT_FALSE(tfWriteFrame(full, fr.header, fr.body.data()));
    std::clearerr(full);
    EXPECT_FALSE(tfWriteMarker(full, tfEndOfFile));
    std::clearerr(full);
    EXPECT_FALSE(tfWriteBytes(full, "x", 1));
    std::fclose(full);
}

// tfdump as a process: the dump on standard output, the place of a cut on
// the error stream, exit 1.
TEST(TermFrame, DumpToolReportsCutFiles) {
    TempDir dir;
    auto run = [](const std::string& args, int* status) {
        std::string out;
        // Redirecting stderr to stdout lets one pipe capture both the dump and the cut message.
        FILE* p = popen((std::string(TFDUMP_PATH) + " " + args + " 2>&1").c_str(), "r");
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        *status = pclose(p);
        return out;
    };
    const Bytes wide = tfSampleFile(tfSampleWide());
    const std::string whole = dir.file("VM000042");
    writeFile(whole, std::string(wide.begin(), wide.end()));
    int status = -1;
    EXPECT_EQ(run(whole, &status), readFile(std::string(SHELL_TEST_DATA) + "/wide.tfdump"));
    EXPECT_EQ(status, 0);

    const size_t entries = passHeaderSize + 9, body0 = entries + 17 * tfEntrySize + tfFrameHeaderSize;
    const struct {
        size_t length;
        const char* place;
    } cuts[] = {
        {100, "section 0: file ends inside the header (offset 0)"},
        {entries + 64 + 1, "section 0: file ends inside symbol entry 1 of 17 (offset 204)"},
        {body0 + 7, "section 0: file ends inside the body of frame 0 (3 rows, offset 1240)"},
    };
    for (const auto& c : cuts) {
        const std::string cut = dir.file("VMcut");
        writeFile(cut, std::string(wide.begin(), wide.begin() + c.length));
        const std::string out = run(cut, &status);
        // A cut file must make tfdump exit with status 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_NE(out.find("tfdump: " + cut + ": " + c.place + "\n"), std::string::npos) << out;
    }
    EXPECT_NE(run(dir.file("missing"), &status).find("cannot open"), std::string::npos);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
