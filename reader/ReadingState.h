// The reading state: the few program-wide values through which the main window,
// book loading and the search dialog work together.
#pragma once

#include "TReadingState.h"

// The one instance, shared by every window for the whole run.
extern TReadingState ReadingState;
