// The toolkit's error texts, indexed by twerror.
#include "toolkit/windows.h"

namespace {

// Entry n is the text for twerror n. For example, TW_TOOLONG, which twpicklist reports as error 8,
// reads "String is too long", and 3 reads "Record not found".
constexpr const char* messages[] = {
    "No error",
    "Escape key was pressed",
    "Memory allocation error",
    "Record not found",
    "No active window",
    "Invalid coordinates",
    "Invalid format string",
    "No input fields defined",
    "String is too long",
    "Invalid box type",
    "Window has no border",
    "No hidden windows",
    "Window is not hidden",
    "No selectable menu items",
    "No menu items defined",
    "No end of menu specified",
    "No menu defined",
    "No begin of menu specified",
    "No form defined",
    "No begin of form specified",
    "No help record defined",
    "Help stack overflow",
    "Help stack underflow",
    "DOS error",
    "No files matched filespec",
    "Invalid tag identifier",
    "Path invalid or not found",
};

} // namespace

const char* twerrmsg() {
    // The count comes from the array itself, so adding a text extends the accepted range.
    constexpr int count = sizeof messages / sizeof messages[0];
    // Only codes 0..26 exist; anything else never indexes past the table.
    if (twerror < 0 || twerror >= count) return "Unknown error";
    // The result points at a string literal, so callers must not free or change it.
    return messages[twerror];
}
