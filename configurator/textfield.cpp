/*
 * Trims a field in place, then zeroes every byte from the text's end to the field's end.
 */
#include "configurator/textfield.h"

#include "toolkit/forms.h"

#include <cstring>

void cfgtrimfield(char* text, size_t width) {
    twtrimright(twtrimleft(text));
    size_t len = strnlen(text, width);
    if (len < width) std::memset(text + len, 0, width - len);
}
