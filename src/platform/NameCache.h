#pragma once

// Flushes the system's name (DNS) cache, detached: the result is never looked at
// and a system without the tool is simply skipped.
namespace NameCache {

void flush();

// How many flushes were started since the program began (for tests).
int flushCount();

}
