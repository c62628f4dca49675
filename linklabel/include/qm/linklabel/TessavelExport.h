#pragma once
// Symbols of the Tessavel library that hosts may use; everything else stays inside the library.

#if defined(TESSAVEL_BUILDING)
#define TESSAVEL_EXPORT __attribute__((visibility("default")))
#else
#define TESSAVEL_EXPORT
#endif
