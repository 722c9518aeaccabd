#pragma once

// The system's font configuration (fontconfig), which Qt reads on the first text it lays out.
namespace platform::fontconfiguration {

// Reads the configuration on a worker thread, so that the first text laid out finds it ready.
// Reading it takes as long as building the whole sign-in screen, and nothing else at start-up
// needs it before. Call it first thing, before the application object. Only the first call
// does anything.
void prepareInBackground();

// Waits for that reading, so that Qt does not read the configuration a second time beside it.
// Call it before the first text is laid out; without a reading started it returns at once.
void waitForPreparation();

} // namespace platform::fontconfiguration
