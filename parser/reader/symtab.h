// Symbol tables of pass A: one table per design block, entries hashed by
// name with the extensions of a name in a search tree under its first entry,
// the interned texts, the name order, the DeMorgan levels with their
// "$demorg" twins, and the export to the sorted array VB is written from.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

struct TokenList;
struct TokenNode;
struct LibraryContext;  // the device library reader's context of one device

constexpr int symBuckets = 97;
constexpr int strInternLimit = 255;  // texts this long or longer are refused

// Symbol types (the `type` byte of VB).
constexpr uint8_t symField = 1;
constexpr uint8_t symPin = 2;
constexpr uint8_t symIntermediate = 3;
constexpr uint8_t symEndRecord = 4;
constexpr uint8_t symPinExt = 5;
constexpr uint8_t symPseudo0 = 6;
constexpr uint8_t symPseudo1 = 7;
constexpr uint8_t symNode = 9;
constexpr uint8_t symNodeExt = 10;
constexpr uint8_t symFunction = 11;
constexpr uint8_t symGroup = 14;

// Symbol flags.
constexpr uint8_t symMinLevel = 0x07;  // minimization level
constexpr uint8_t symMinGiven = 0x08;  // level set by MIN
constexpr uint8_t symDpol = 0x10;      // declared negated (PIN, PINNODE, NODE)
constexpr uint8_t symLpol = 0x20;      // negated on a left side
constexpr uint8_t symLhsv = 0x40;      // assigned
constexpr uint8_t symRhsv = 0x80;      // used on a right side

// The demorg byte: the level in bits 0-6, bit 7 when a statement gave it.
constexpr uint8_t symDemorgLevel = 0x7F;
constexpr uint8_t symDemorgGiven = 0x80;
inline constexpr const char* symTwinSuffix = "$demorg";

// One entry. Entries come from the symbol-entry pool (cleared, linked
// through `left` while free), so the record stays plain.
struct SymbolNode {
    const char* name;  // interned, case kept
    const char* ext;   // lower case; "" for none (null reads as none)
    uint16_t pin;      // pin or node number
    uint8_t type;
    uint8_t flags;
    uint16_t ord;      // set at export
    uint8_t demorg;
    uint16_t ff;       // register conversion: kind << 8 | level
    TokenList* expr;   // expression, or none
    uint32_t line;     // source line of the first equation that assigned it; 0 none
    uint32_t declLine; // source line of its PIN, PINNODE or NODE statement; 0 none
    SymbolNode* left;  // extension tree under the name's first entry
    SymbolNode* right;
    SymbolNode* next;  // bucket chain of first entries
};

// One design block.
struct SymbolTable {
    const char* name;        // interned; "no_name" for the root block
    LibraryContext* device;  // none until the device is loaded
    uint16_t index;          // counting blocks from 0
    const char* format;      // FORMAT header item, or none
    uint16_t count;          // entries
    SymbolNode* buckets[symBuckets];
    TokenList* header;       // header items: code = keyword, value = text
    SymbolTable* next;
};

inline const char* symExt(const SymbolNode* s) { return s->ext ? s->ext : ""; }
inline bool symHasExt(const SymbolNode* s) { return s->ext && *s->ext; }

void symReset();  // per call: no blocks, empty intern table, counters 0

// Interned texts: one stored copy per text, in the string space.
const char* strIntern(const char* text);  // null or "" gives null
int symHash(const char* text);
void strLowerCopy(char* dst, const char* src);  // dst may be src

// Names with a numeric index at their end.
long symIndexOf(const char* name);         // -1 without index
std::string symBaseName(const char* name);  // cut at "$demorg", without the index
int symCompareNames(const char* a, const char* b);
// The order of the export: names, then extensions (none, one letter, longer).
int symCompareEntries(const SymbolNode* a, const SymbolNode* b);
int symTruncate(char* text, int n);

// Blocks.
SymbolTable* symNewBlock(const char* name);
SymbolTable* symFirstBlock();
SymbolTable* symCurrentBlock();  // the last one opened
int symBlockCount();
SymbolTable* symFindBlock(const char* internedName);
SymbolTable* symFindBlockByDevice(const char* deviceName);
int symSymbolCount();  // entries of all blocks

// Entries.
SymbolNode* symLookup(const char* name, const char* ext, SymbolTable* table);
SymbolNode* symLookupTyped(const char* name, const char* ext, int type, SymbolTable* table);
SymbolNode* symInsert(const char* name, const char* ext, bool quiet, SymbolTable* table);
// Every entry of a table in bucket and tree order.
std::vector<SymbolNode*> symEntries(const SymbolTable* table);

// base0, base1 ... (after start up to end, up or down) as new tokens.
TokenList* varRangeNames(const char* base, long start, long end, int code, uint8_t flags);

// What the symbol tables and the VB writer ask of a block's device: by
// default the device library reader's lookups in the block's own context;
// tests set their own (null restores the reader's).
struct SymDeviceLookups {
    // The part name of the device's directory entry, or null.
    const char* (*partName)(const LibraryContext* device);
    // Its directory entry for the VB header: false when it has none.
    bool (*dirEntry)(const LibraryContext* device, char part[17], uint8_t* flags, uint32_t* size,
                     uint32_t* offset);
    int (*extensionCode)(const LibraryContext* device, const char* ext);  // 0 none, -1 unknown
    int (*findCell)(const LibraryContext* device, int pin, int type);     // index, -1 none
    int (*cellPolarity)(const LibraryContext* device, int cell);          // the cell's `pol`
    bool (*hasRegisterType)(const LibraryContext* device, int kind);
};
void symSetDeviceLookups(const SymDeviceLookups* lookups);
const SymDeviceLookups* symDeviceLookups();

// DeMorgan levels of a block against its device, before export; returns the
// number of entries that will get a twin. defaultLevel: option k.
int symApplyDemorgan(SymbolTable* table, int defaultLevel);

// The exported array of a block: copies of the entries, sorted, with
// ordinals from 2; twins and register-conversion entries own their names.
struct SymExport {
    std::vector<SymbolNode> entries;
    std::vector<SymbolNode*> origin;  // the table entry of each copy; null for added ones
    std::deque<std::string> names;    // texts of added entries
    std::unordered_map<const SymbolNode*, int> position;  // table entry -> array position

    void add(const SymbolNode& copy, SymbolNode* from);
    void addNamed(const SymbolNode& copy, const std::string& name);
    int find(const SymbolNode* tableEntry) const;  // -1 when not exported
    void sortAndNumber();                          // the export order, ordinals 2, 3, ...
};
void symExport(SymbolTable* table, SymExport* out);
void symExportSorted(SymbolTable* table, SymExport* array);
