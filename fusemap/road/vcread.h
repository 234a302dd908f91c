// The reader of VC<id>, the term-frame file pass M wrote: section headers
// with their texts, symbol entries, term frames and markers, and the binding
// of every frame to the symbol of its first owner.
#pragma once

#include <cstdint>

#include "section.h"

void frmReset();
// Opens VC<id> for reading ("rb"); fatal 1 with the name when it cannot.
void frmOpenInput(SectionContext& sec);
void frmCloseInput(SectionContext& sec);
// The name VC<id> of this call (empty without a job id).
std::string frmInputName();
// 1 read, 0 wrong magic (error 2 printed). Short reads are fatal 12.
int frmReadHeader(SectionContext& sec);
// Header, texts and symbol entries of the next section; `lpol` of every
// entry with a `demorg` byte is inverted. A wrong magic ends the pass.
void frmReadSection(SectionContext& sec);
// 1 a frame was read into frame, 0 end-of-section marker, -1 end-of-file.
int frmRead(SectionContext& sec, FrameRecord& frame);
// One term from its `3 * width` words as the file holds them (little-endian).
void frmDecodeTerm(const uint8_t* row, size_t width, FrameTerm& term);
// The smallest owner column of the term below count, or -1.
int frmFirstOwner(const FrameTerm& term, int count);
// Reads the frames up to the marker, binding each to its first owner (a
// later frame of the same owner replaces the earlier one); returns the
// marker's result. A frame without terms is not bound; one with terms but
// without an owner is fatal 1011.
int frmBindFrames(SectionContext& sec);
// The section's entries hold table indexes of the loaded device: any that
// lies outside its table makes the file invalid (error 2, end of the pass).
void frmCheckIndexes(const SectionContext& sec, const DeviceRecord& device);
