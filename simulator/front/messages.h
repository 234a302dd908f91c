// The simulator's message texts, indexed by code, and the codes its modules raise.
#pragma once

constexpr int saMessageCount = 35;
extern const char* const saMessages[saMessageCount];

enum SimMessage {
    smOpen = 1,            // could not open
    smNumber = 2,          // invalid number
    smFormat = 3,          // invalid file format
    smVectorsRefused = 4,  // the JEDEC file is not the design's, or changed
    smDevice = 7,          // device not in library
    smOutputFormat = 8,    // invalid output format
    smSyntax = 9,          // invalid syntax
    smExpectDevice = 10,   // expecting device
    smUnknownSymbol = 11,
    smTooManySymbols = 12,
    smExcessValue = 13,
    smInsufficient = 14,
    smFieldDefined = 15,
    smTooManyErrors = 16,
    smMissing = 17,        // missing symbol
    smMemory = 18,         // out of memory
    smExpected = 19,       // expected-value report
    smUnstable = 20,
    smTestValue = 21,
    smFaultId = 22,
    smCannotRead = 23,     // could not read file
    smWrite = 24,          // could not write file
    smHeaderDiffers = 25,
    smHeaderMissing = 26,
    smOldFormat = 27,
    smTooLong = 28,        // statement too long
    smTraceLevel = 29,
    smCharacter = 30,      // invalid character
    smShortRead = 31,
    smFeedback = 32,
    smPinUndefined = 33,
    smRegisterType = 34,   // virtual build only
};

// Internal checks print entry 0 with their own code and the area's name.
constexpr const char* saParser = "parser";
constexpr const char* saLists = "list processing";
constexpr const char* saActions = "parser actions";
