// Defining a form: beginning it on the active window's form stack, adding fields (the
// caller's buffer prepared in place, the working copy made, the field drawn), their
// callbacks and the form's key source; and drawing fields in the form's window.
#include "toolkit/forms_internal.h"
#include "toolkit/screen.h"
#include "toolkit/window_cells.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace twwin;

namespace twform {

// Each cell comes from the face. A nonzero face character is a picture literal. A zero marks an
// input cell, which shows the working text at the input position whose cell index equals i, or a
// blank when that position is hidden. The whole field takes the form's active or inactive
// attribute.
void drawfield(const FormRecord* form, const FieldRecord* f, bool active) {
    const WindowRecord* w = form->window;
    int attr = active ? form->activeattr : form->inactiveattr;
    int row = firstrow(w) + f->row;
    // A field longer than the room left on its row is cut at the window's edge.
    int cells = std::min(f->width, interiorcols(w) - f->col);
    int input = 0;
    for (int i = 0; i < cells; ++i) {
        int ch = static_cast<unsigned char>(f->face[i]);
        if (ch == 0) {
            // Input cells and input positions rise together, so the index only moves forward and
            // stops on the exact match. For example, the picture "'('##')'" gives the face '(' 0 0
            // ')' with input cells 1 and 2, so at i = 2 the index steps from 0 to 1.
            while (f->inputs[input].cell < i)
                ++input;
            ch = hidden(f, input) ? ' ' : static_cast<unsigned char>(f->text[input]);
        }
        setcell(row, firstcol(w) + f->col + i, makecell(ch, attr));
    }
}

// Every field is drawn inactive, walking the list from the newest field back to the oldest.
void drawall(const FormRecord* form) {
    for (const FieldRecord* f = form->fields; f; f = f->older)
        drawfield(form, f, false);
}

} // namespace twform

using namespace twform;

namespace {

// Records the code in twerror and returns it, so a caller can set and return in one statement.
// Success paths call it with TW_OK as well.
int fail(int code) {
    twerror = code;
    return code;
}

// The form being defined in the active window; a form already being read takes no more.
FormRecord* definingform() {
    WindowRecord* w = twactivewin;
    if (!w || !w->form || w->form->reading) return nullptr;
    return w->form;
}

} // namespace

// Pushes a new form onto the active window's form stack. w->form is always the newest form, and
// forms are linked both ways by older and newer. When monomap is set, the inactive attribute is
// the active one reversed and cut to a byte, and the inactiveattr argument is not used. The result
// goes only to twerror.
void twformbegin(int inactiveattr, int activeattr) {
    WindowRecord* w = twactivewin;
    if (!w) {
        fail(TW_NOWINDOW);
        return;
    }
    auto* form = new (std::nothrow) FormRecord;
    if (!form) {
        fail(TW_NOMEMORY);
        return;
    }
    form->window = w;
    form->older = w->form;
    if (w->form) w->form->newer = form;
    w->form = form;
    form->activeattr = mapattr(activeattr);
    form->inactiveattr =
        twvideo.monomap ? twreverseattr(form->activeattr) & 0xFF : mapattr(inactiveattr);
    fail(TW_OK);
}

// Adds a field at a window-relative row and column to the form being defined. The picture is
// scanned twice: once for the sizes, then again to fill the inputs and face arrays. The buffer
// must hold length + 1 characters. The new field becomes the newest one in the list and is drawn
// inactive at once.
int twfield(int row, int col, char* buffer, const char* picture, int mode, int keep,
            TwValidFunc validate, int helpcat) {
    if (!twactivewin) return fail(TW_NOWINDOW);
    FormRecord* form = definingform();
    if (!form) return fail(TW_NOFORMBEGIN);
    // twgoto checks the position, and its error code is left in twerror.
    if (twgoto(row, col) != TW_OK) return twerror;
    PictureShape shape = scanpicture(picture);
    if (!shape.valid || !buffer) return fail(TW_BADFORMAT);

    // Until the release below, any early return frees the record together with whichever arrays
    // were allocated.
    std::unique_ptr<FieldRecord> f(new (std::nothrow) FieldRecord);
    if (!f) return fail(TW_NOMEMORY);
    f->inputs.reset(new (std::nothrow) FieldInput[shape.length]);
    f->face.reset(new (std::nothrow) char[shape.width]);
    f->text.reset(new (std::nothrow) char[shape.length + 1]);
    if (!f->inputs || !f->face || !f->text) return fail(TW_NOMEMORY);
    scanpicture(picture, f->inputs.get(), f->face.get());

    // With keep 1 or 2, the buffer's text is kept and padded with blanks to the field length. Any
    // other value blanks the buffer and is stored as 0. Only keep 2 arms the field when it is
    // entered, so the first typed character replaces the text.
    if (keep == 1 || keep == 2) {
        twpad(buffer, shape.length);
    } else {
        keep = 0;
        std::memset(buffer, ' ', static_cast<size_t>(shape.length));
        buffer[shape.length] = 0;
    }
    std::memcpy(f->text.get(), buffer, static_cast<size_t>(shape.length) + 1);

    f->buffer = buffer;
    f->picture = picture;
    f->validate = validate;
    f->helpcat = helpcat & 0xFFFF;
    f->length = shape.length;
    f->width = shape.width;
    // The picture pointer is stored, not copied. The '<' and '[' classes later read their
    // character sets from it, so the caller's picture has to outlive the form.
    f->piclength = static_cast<int>(std::strlen(picture));
    f->row = row;
    f->col = col;
    f->keep = keep;
    f->decimal = shape.decimal;
    f->mode = mode;
    // A numeric field is normalised at once, so its first drawing already shows a right-justified
    // integer part and a zero-filled fraction.
    if (mode == FIELD_NUMERIC) normalise(f.get());

    // Ownership passes to the form's field list only after every failure path has been passed.
    FieldRecord* field = f.release();
    field->older = form->fields;
    if (form->fields) form->fields->newer = field;
    form->fields = field;
    drawfield(form, field, false);
    return fail(TW_OK);
}

// Sets the callbacks on the newest field, which is the one just added by twfield, so this call has
// to follow that field's twfield. It fails with TW_NOFIELDS when there is no field yet.
int twfieldfuncs(TwFunc before, TwFunc after) {
    FormRecord* form = definingform();
    if (!form) return fail(TW_NOFORMBEGIN);
    if (!form->fields) return fail(TW_NOFIELDS);
    form->fields->before = before;
    form->fields->after = after;
    return fail(TW_OK);
}

// The key function replaces twgetkey in twformread. When it sets its stop argument to nonzero, the
// form finishes with that key. If laststore is not null, it receives the finishing key, or KC_ESC
// on a cancel.
int twformkeys(TwKeyFunc keyfunc, int* laststore) {
    FormRecord* form = definingform();
    if (!form) return fail(TW_NOFORMBEGIN);
    form->keyfunc = keyfunc;
    form->laststore = laststore;
    return fail(TW_OK);
}
