// Putting the program's process-wide state back to its start-up values.
//
// Each subsystem registers the reset of its own state in the file that owns that state, so a new
// subsystem brings its reset along without anyone editing a central list, and a program that links
// the state also links its reset:
//
//   [[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetObjectList);
//
// ResetProgramState runs every registered reset; the tests run it before and after each test.
#pragma once

// Which part of the program a state belongs to. State that stands on other state goes back first:
// the application's before the tools', the model's before the kernel's, the platform's last.
enum class StateLayer { kApp, kTools, kView, kRender, kModel, kKernel, kPlatform };

using StateReset = void (*)();

// Registers a reset (the same function twice counts once). Returns true, so the registration can
// initialise a constant at namespace scope.
bool RegisterStateReset(StateLayer layer, StateReset reset);
// Runs every registered reset, layer by layer in the order above, in registration order within a layer.
void ResetProgramState();
// Runs the registered resets of one layer only.
void ResetStateLayer(StateLayer layer);
// How many resets are registered (tests).
int RegisteredStateResetCount();
