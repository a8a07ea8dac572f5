#pragma once

// Marks the library's published classes and functions. The library is built with hidden default
// visibility: whatever is not marked stays inside it.
#define PIVRA_EXPORT __attribute__((visibility("default")))
