// Text fields of the block after editing.
#pragma once

#include <cstddef>

// Removes leading and trailing white space from the NUL-terminated text in a field of
// width bytes, and zeroes the bytes after it, as in the factory block.
void cfgtrimfield(char* text, size_t width);
