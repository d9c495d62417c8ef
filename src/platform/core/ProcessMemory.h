#pragma once

// The memory a piece of work frees stays with the process for the next one, up to a bound, instead of
// going back to the system at every free at the top of the heap. A calculation that replaces stored
// queries lets go of the statements read through them and builds them again, many times a second; each
// time the heap's top went back to the system and was asked for again, and every such return makes the
// system clear the process's address mappings on every processor it ran on, which on a busy machine
// cost more than the statements themselves. Called once, as early as the process starts.
void KeepFreedMemoryForReuse();
