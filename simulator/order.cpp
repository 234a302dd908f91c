// The ORDER table of a run and the vector header built from it.
#include "order.h"

#include "errors.h"
#include "messages.h"

namespace {

OrderState ord;

}  // namespace

// The entries' item nodes go back with every other node at the per-call reset.
void ordReset() { ord = OrderState{}; }

void ordInit(int symbols) {
    ordReset();
    ord.entries.resize(static_cast<size_t>(symbols) + 1);
}

OrderState& ordState() { return ord; }
OrderEntry& ordEntry(int index) { return ord.entries[static_cast<size_t>(index)]; }
int ordCount() { return ord.count; }

void ordShowTestValues() {
    for (int i = 0; i < ord.count; ++i) ord.entries[i].actual = ord.entries[i].test;
}

void vecHeaderBuild() {}
