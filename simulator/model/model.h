// The macrocell model: the feature table indexed by feature code, one model
// record per signal with its state blocks, and the set-up that finds, through
// the device's connections, the signals every feature depends on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int mdlFeatureCount = 68;

struct FeatureEntry {
    uint32_t stateSize = 0;             // bytes of the state block; 0: no feature
    void (*init)(int signal) = nullptr;
    int (*eval)(int signal, int phase) = nullptr;   // returns the unsettled flag
    // The context texts of the routines' internal errors: short names in
    // kesta, descriptive texts in the virtual-device build.
    const char* initName = "";
    const char* evalName = "";
    const char* initText = "";
    const char* evalText = "";
};
extern const FeatureEntry featureTable[mdlFeatureCount];

// The context text of the initialisation or evaluation routine of a code,
// for the build that runs.
const char* mdlInitContext(int code);
const char* mdlEvalContext(int code);

struct SignalModel {
    uint16_t cellCode = 0;   // feature code of the cell side (the cell's type)
    uint16_t inCode = 0;     // feature code of the input side (the input record's ctype)
    uint16_t pin = 0;        // of the cell, else of the input record
    uint16_t cid = 0;
    int16_t outPol = 0;      // 0: the output inverts
    int16_t fbPol = 0;       // 1: the feedback keeps the register's value
    std::vector<int32_t> cellState, inState;   // empty: none
    uint8_t modelKind = 0;   // 0 none, 1 input only, 2 macrocell output, 3 I/O pin or pin feedback
    uint8_t hasFeature = 0;
    uint8_t assigned = 0;
    int owner = -1;          // of a feedback: the macrocell output it belongs to
};

constexpr int mdlCounterBits = 6;

struct CellRecord;
struct GeneralRecord;
struct InputRecord;
struct SymbolEntry;

// What the engine reads of a signal at every vector, resolved once per load
// when the model is set up (the device lookups search; these are their
// answers, which nothing changes during the run).
struct SignalView {
    const SymbolEntry* symbol = nullptr;
    const InputRecord* input = nullptr;      // archInput
    const CellRecord* cell = nullptr;        // archCell
    const InputRecord* pinInput = nullptr;   // its own input record, else the first of its pin
    int itype = -1;                          // pinInput's itype, -1 without one
    int ioPartner = -1;                      // archFindInputOfType(s, 37): the "io" input of its pin
    bool hasInput = false;                   // vrtHasInput: an input index (lin 0 or more)
    bool assigned = false;                   // the cell side is evaluated
    // The cell-side routine with a state block to run on, or none: the
    // output is then the OR of its terms as it stands.
    int (*cellEval)(int signal, int phase) = nullptr;
    // The output buffer's rules: whether it shows the complement of what it
    // is given (mdlBufferInverts with flag 0 and 1), once more for a T
    // register written inverted on a virtual device of fpga kind 10; the
    // input type its feedback column follows, and whether that column holds
    // the complement of the pin.
    bool bufferInverts[2] = {false, false};
    bool showsInverted = false;
    int bufferItype = -1;
    bool feedbackInverts = false;
};

struct ModelState {
    std::vector<SignalModel> models;
    std::vector<SignalView> views;   // per signal, from mdlResolve
    std::vector<int> inputSide;      // the signals with an input-side routine and its block, lowest first
    const GeneralRecord* general = nullptr;   // the device's, from mdlResolve
    bool hasSetResetPair = false;
    bool devP7c330 = false;
    bool famDualClock = false;
    bool famSetResetD = false;
    bool devV750 = false;
    bool devF507 = false;
    int counter[mdlCounterBits] = {-1, -1, -1, -1, -1, -1};   // signal of each counter bit
};
extern ModelState mdl;

// Per call: drops the models and their blocks, the flags and the counter's bits.
void mdlReset();
// Once per run, after the lookups are bound and the engine's arrays exist.
void mdlSetUp();

// The view of every signal, from the records the set-up left (its last step).
void mdlResolve();

// null for an index out of range
inline const SignalModel* mdlModel(int s) {
    return s >= 0 && size_t(s) < mdl.models.size() ? &mdl.models[size_t(s)] : nullptr;
}
// The resolved view of a signal (all none for an index out of range).
inline const SignalView& mdlView(int s) {
    static const SignalView none;
    return s >= 0 && size_t(s) < mdl.views.size() ? mdl.views[size_t(s)] : none;
}
// The slot of a state block, -1 when the block has no such slot.
inline int mdlSlot(const std::vector<int32_t>& block, int slot) {
    return slot >= 0 && size_t(slot) < block.size() ? block[size_t(slot)] : -1;
}
// The register holder of a macrocell output: slot 2 of SR and JK, else slot 1.
int mdlRegisterHolder(int owner);

// The other signals whose values the cell-side routine of s reads (its
// data, enables, controls and clocks): the signals its block names.
std::vector<int> mdlCellReads(int s);
// The model of every signal as text: codes, kind, pin, polarities and the
// slots of each state block by role.
std::string mdlDump();
