// The one line every failure prints, on every platform. A #define, so that
// the DOS start-up code, in assembly, prints the same bytes.
#pragma once

#define BRIMZEL_FAILURE_MESSAGE "Brimzel error...\r\n"
