// The simulation engine's steps of a run: loading the design and its device,
// setting up the model and the simulation state, and one step per complete
// test vector.
#pragma once

void engReset();
// Reads the absolute file, checks and loads the device, builds the model tables.
void engLoadModel();
// Allocates the simulation state and the ORDER table; power-up values.
void engInitModel();
// Simulates the current vector.
void engStep();
