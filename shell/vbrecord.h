// The records of the intermediate file VB<id>: one table of field offsets
// for `SymbolRecord` and `TokenRecord`, the token codes and flags, and their
// little-endian encoding byte by byte. Pass A writes them, pass B reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "passfile.h"

constexpr uint16_t vbMagic = 0xD432;
constexpr size_t vbHeaderSize = passHeaderSize;
constexpr size_t vbSymbolSize = 52;
constexpr size_t vbTokenSize = 6;

// The field table entry, the field accessors and the section header are the
// shell's, shared with the term-frame files.
using VbField = RecField;
namespace vbh = pfh;
inline void vbPutNumber(std::span<uint8_t> r, const VbField& f, uint32_t v) { recPutNumber(r, f, v); }
inline uint32_t vbGetNumber(std::span<const uint8_t> r, const VbField& f) { return recGetNumber(r, f); }
inline void vbPutText(std::span<uint8_t> r, const VbField& f, const char* t, size_t n) { recPutText(r, f, t, n); }
inline void vbPutBytes(std::span<uint8_t> r, const VbField& f, const char* b) { recPutBytes(r, f, b); }
inline std::string vbGetText(std::span<const uint8_t> r, const VbField& f) { return recGetText(r, f); }

// `SymbolRecord`, 52 bytes.
namespace vbs {
inline constexpr VbField name{"name", 0, 32, true};
inline constexpr VbField ext{"ext", 32, 10, true};
inline constexpr VbField pin{"pin", 42, 2, false};
inline constexpr VbField type{"type", 44, 1, false};
inline constexpr VbField flags{"flags", 45, 1, false};
inline constexpr VbField ord{"ord", 46, 2, false};
inline constexpr VbField declLine{"declLine", 48, 2, false};  // 0: none, or beyond 65535
inline constexpr VbField demorg{"demorg", 50, 1, false};
inline constexpr VbField ff{"ff", 51, 1, false};
inline constexpr VbField all[] = {name, ext, pin, type, flags, ord, declLine, demorg, ff};
}  // namespace vbs

// `TokenRecord`, 6 bytes: the first three fields of a token node.
namespace vbt {
inline constexpr VbField tok{"tok", 0, 1, false};
inline constexpr VbField flags{"flags", 1, 1, false};
inline constexpr VbField value{"value", 2, 4, false};
inline constexpr VbField all[] = {tok, flags, value};
}  // namespace vbt

// Token codes of VB.
constexpr uint8_t vbTokOr = 2;
constexpr uint8_t vbTokXor = 3;
constexpr uint8_t vbTokAnd = 4;
constexpr uint8_t vbTokOpen = 7;
constexpr uint8_t vbTokClose = 8;
constexpr uint8_t vbTokFini = 16;
constexpr uint8_t vbTokPend = 20;
constexpr uint8_t vbTokXend = 21;
constexpr uint8_t vbTokVariable = 81;
constexpr uint8_t vbTokNumber = 82;
constexpr uint8_t vbTokBitNumber = 98;
constexpr uint8_t vbTokLine = 99;  // source line of the equation, after its target record
// Token flags of VB.
constexpr uint8_t vbFlagPol = 0x01;
constexpr uint8_t vbFlagSym = 0x02;
constexpr uint8_t vbFlagOwn = 0x08;
constexpr uint8_t vbFlagNum = 0x10;
constexpr uint8_t vbFlagTarget = vbFlagSym | vbFlagOwn;  // 10: the target record

struct SymbolRecord {
    std::string name;
    std::string ext;
    uint16_t pin = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
    uint16_t ord = 0;
    uint8_t demorg = 0;
    uint8_t ff = 0;
    uint16_t declLine = 0;  // source line of the pin's or node's declaration
};

struct TokenRecord {
    uint8_t tok = 0;
    uint8_t flags = 0;
    uint32_t value = 0;
};

// VB headers carry magic 0xD432.
inline void vbEncodeHeader(const PassFileHeader& h, uint8_t out[vbHeaderSize]) { pfEncodeHeader(h, out); }
inline PassFileHeader vbDecodeHeader(std::span<const uint8_t, vbHeaderSize> in) { return pfDecodeHeader(in); }
// Names longer than 32 characters and extensions longer than 9 are cut.
void vbEncodeSymbol(const SymbolRecord& s, uint8_t out[vbSymbolSize]);
SymbolRecord vbDecodeSymbol(std::span<const uint8_t, vbSymbolSize> in);
void vbEncodeToken(const TokenRecord& t, uint8_t out[vbTokenSize]);
TokenRecord vbDecodeToken(std::span<const uint8_t, vbTokenSize> in);
