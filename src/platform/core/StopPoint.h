#pragma once

// Named instants of the long file operations (copies, archives, the restore's swap) at which the
// program can be made to stop dead, as by a kill or a power cut: when the environment variable
// KORVEL_STOP_AT names the step, the process kills itself there. The kill test of the file
// operations uses it to stop the program at each step instead of at random.
void StopPoint(const char* step);

// A test's own action at every named instant (pulling a disk away in the middle of a copy): called
// with the step's name before the kill check. nullptr: none.
using StopPointHook = void (*)(const char* step);
void SetStopPointHook(StopPointHook hook);
