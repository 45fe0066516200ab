// The program-wide reading state.
#include "ReadingState.h"

TReadingState ReadingState;
