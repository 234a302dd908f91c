// The VB<id> records, encoded and decoded field by field from the offset
// table of vbrecord.h.
#include "vbrecord.h"

#include <cstring>

// The whole record is zeroed before any field is written, so every byte that no put reaches reads
// as zero; the tenth byte of ext, which the put below never writes, is what ends its text.
void vbEncodeSymbol(const SymbolRecord& s, uint8_t out[vbSymbolSize]) {
    std::span<uint8_t> rec(out, vbSymbolSize);
    std::memset(out, 0, vbSymbolSize);
    vbPutText(rec, vbs::name, s.name.c_str(), vbs::name.width);      // 32 characters fill it without a NUL
    vbPutText(rec, vbs::ext, s.ext.c_str(), vbs::ext.width - 1);     // always NUL-terminated
    vbPutNumber(rec, vbs::pin, s.pin);
    vbPutNumber(rec, vbs::type, s.type);
    vbPutNumber(rec, vbs::flags, s.flags);
    vbPutNumber(rec, vbs::ord, s.ord);
    vbPutNumber(rec, vbs::demorg, s.demorg);
    vbPutNumber(rec, vbs::ff, s.ff);
    vbPutNumber(rec, vbs::declLine, s.declLine);
}

// Each number is narrowed back to its struct member with a cast; the field widths of vbs match the
// member sizes (two bytes for pin, ord and declLine, one for the rest), so a record that
// vbEncodeSymbol wrote decodes to the same values.
SymbolRecord vbDecodeSymbol(std::span<const uint8_t, vbSymbolSize> in) {
    SymbolRecord s;
    s.name = vbGetText(in, vbs::name);
    s.ext = vbGetText(in, vbs::ext);
    s.pin = static_cast<uint16_t>(vbGetNumber(in, vbs::pin));
    s.type = static_cast<uint8_t>(vbGetNumber(in, vbs::type));
    s.flags = static_cast<uint8_t>(vbGetNumber(in, vbs::flags));
    s.ord = static_cast<uint16_t>(vbGetNumber(in, vbs::ord));
    s.demorg = static_cast<uint8_t>(vbGetNumber(in, vbs::demorg));
    s.ff = static_cast<uint8_t>(vbGetNumber(in, vbs::ff));
    s.declLine = static_cast<uint16_t>(vbGetNumber(in, vbs::declLine));
    return s;
}

// No memset is needed here: tok, flags and value cover bytes 0, 1 and 2 to 5, so every one of the
// six bytes is written.
void vbEncodeToken(const TokenRecord& t, uint8_t out[vbTokenSize]) {
    std::span<uint8_t> rec(out, vbTokenSize);
    vbPutNumber(rec, vbt::tok, t.tok);
    vbPutNumber(rec, vbt::flags, t.flags);
    vbPutNumber(rec, vbt::value, t.value);
}

// value is taken at its full four bytes, with no narrowing.
TokenRecord vbDecodeToken(std::span<const uint8_t, vbTokenSize> in) {
    TokenRecord t;
    t.tok = static_cast<uint8_t>(vbGetNumber(in, vbt::tok));
    t.flags = static_cast<uint8_t>(vbGetNumber(in, vbt::flags));
    t.value = vbGetNumber(in, vbt::value);
    return t;
}
