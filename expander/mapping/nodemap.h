// The device of a section and the node map: every symbol tied to the
// device's records (extension code, input record, cell, product-term cell),
// relative node numbers resolved, the usage checks and the variant choice.
#pragma once

#include "reader/section.h"

// Loads the named device from the open library: fatal 8 when it is not
// there, 7 when its record cannot be read, 15 for revision 0; architectures
// 8 and 9 set slot 8 to "1".
void nmapLoadDevice(ExpandContext& ctx, DeviceState& device, const std::string& name);
// The node map of the section. Returns the variant the design needs, or
// none (the derived items are then created).
const VariantRecord* nmapBuild(ExpandContext& ctx, DeviceState& device);

// The code of an extension text, lower-cased in place: 0 for none, -1 when
// the device has no such extension (0 on architecture 9).
int nmapExtCode(char* ext, const DeviceState& device);
void nmapPin(ExpandContext& ctx, SymbolEntry& s);
void nmapNode(ExpandContext& ctx, SymbolEntry& s);
void nmapBuried(ExpandContext& ctx, SymbolEntry& s);
void nmapFindCell(ExpandContext& ctx, SymbolEntry& s);

// Searches of the device's tables; "not found" is -1, or 0 in mode 1 where
// marked. Pins are compared in full.
int libFindInputEx(int pin, int code, int flag);       // [mode 1: 0]
int libFindInput(int pin, int code);                   // [mode 1: 0]
int libFindCellByPinType(int pin, int code);           // [mode 1: 0]
int libFindCellByPinTypePol1(int pin, int code);
int libFindCellByCidType(int type, int cid);           // [mode 1: 0]
const ExtensionRecord* libExtensionByCode(int code);   // null when none
// The probe of a cell's connections (key: the records' byte 11).
ConnectionProbe libCellProbe(int cell, int key);

// Some symbol entry has the pin and one of the extensions (exact texts).
bool nmapPinHasExt(const ExpandContext& ctx, int pin, const char* ext1, const char* ext2);
// Some symbol entry has the name and one of the extensions.
bool nmapNameHasExt(const ExpandContext& ctx, const char* name, const char* ext1, const char* ext2);

void nmapReset();
