// Reading a form: the key loop with its editing keys, moving between fields with
// validation on the way out and the before and after functions, finishing and Esc.
#include "toolkit/forms_internal.h"

#include "platform/cp437.h"
#include "toolkit/helpcontext.h"
#include "toolkit/screen.h"
#include "toolkit/window_cells.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace twform;

namespace {

// Result of handling one key. None keeps the read loop running, while Accepted and Cancelled are
// returned only after the form has been freed.
enum class Ending { None, Accepted, Cancelled };

// The field list starts at the newest field, so the first-defined field is reached by walking
// older links. The list must not be empty.
FieldRecord* oldest(const FormRecord* form) {
    FieldRecord* f = form->fields;
    while (f->older)
        f = f->older;
    return f;
}
FieldRecord* newest(const FormRecord* form) {
    return form->fields;
}
// Steps through fields in definition order, wrapping from the newest field to the oldest.
// prevfield wraps the other way.
FieldRecord* nextfield(const FormRecord* form, FieldRecord* f) {
    return f->newer ? f->newer : oldest(form);
}
FieldRecord* prevfield(const FormRecord* form, FieldRecord* f) {
    return f->older ? f->older : newest(form);
}

// The cursor is stored form-relative, where Up and Down measure from it, and window-relative. The
// window column is held to the last interior column, matching how drawfield clips.
void placecursor(FormRecord* form) {
    using namespace twwin;
    FieldRecord* f = form->current;
    WindowRecord* w = form->window;
    form->currow = f->row;
    form->curcol = inputcol(f, form->pos);
    w->currow = firstrow(w) + form->currow;
    w->curcol = firstcol(w) + std::min(form->curcol, interiorcols(w) - 1);
    twsetpos(w->currow, w->curcol);
}

void redraw(FormRecord* form) {
    drawfield(form, form->current, true);
    placecursor(form);
}

// A null function does nothing. Otherwise the function runs between twhelpenter and twhelpleave,
// and leave is passed what enter returned.
void callback(TwFunc fn) {
    if (!fn) return;
    bool pushed = twhelpenter();
    fn();
    twhelpleave(pushed);
}

// The caller's buffer back into the working text, read only up to its end.
void restorefield(FieldRecord* f) {
    // Once the buffer's terminator is met, the remaining positions become blanks. For example, the
    // buffer "ab" in a field of length 4 gives "ab  ".
    bool ended = false;
    for (int i = 0; i < f->length; ++i) {
        if (!f->buffer[i]) ended = true;
        f->text[i] = ended ? ' ' : f->buffer[i];
    }
}

// Validates the current field; when it fails the cursor goes to the offending position.
bool checkcurrent(FormRecord* form) {
    // The field is redrawn active whether or not it passes.
    FieldRecord* f = form->current;
    int at = validatefield(f);
    if (at != 0) form->pos = at - 1;
    redraw(form);
    return at == 0;
}

// The after function runs only when validation passes. On failure the field stays current, with
// the cursor on the offending position.
bool leave(FormRecord* form) {
    if (!checkcurrent(form)) return false;
    callback(form->current->after);
    drawfield(form, form->current, false);
    return true;
}

// For example, length 10 and text "abc" give n = 3. From pos 0 the cursor goes to 3, and from 3 it
// goes to 9. A blank or full field always goes to 9.
int endpos(const FieldRecord* f, int pos) {
    int n = textend(f);
    if (n == 0 || n >= f->length || pos == n) return f->length - 1;
    return n;
}

// pos is clamped into the field. The field's help category becomes current before the before
// function runs. With arm and keep 2, the next key sees armed set, and a non-blank field puts the
// cursor just after its text. The cursor is placed again after the before function and that move.
void enter(FormRecord* form, FieldRecord* f, int pos, bool arm) {
    form->current = f;
    form->pos = std::clamp(pos, 0, f->length - 1);
    twhelpcurrent = f->helpcat;
    redraw(form);
    callback(f->before);
    if (arm && f->keep == 2) {
        form->armed = true;
        if (!fieldblank(f)) form->pos = endpos(f, 0);
    }
    placecursor(form);
}

// Leaves the current field (validating it) and enters another, or the same one again.
bool go(FormRecord* form, FieldRecord* to, int pos, bool arm = false) {
    // When validation fails, nothing moves and the current field stays as it was.
    if (!leave(form)) return false;
    enter(form, to, pos, arm);
    return true;
}

// Within the field when it is the current one, else through leaving and entering.
void movetofield(FormRecord* form, FieldRecord* to, int pos) {
    if (to == form->current) {
        form->pos = pos;
        placecursor(form);
    } else {
        go(form, to, pos);
    }
}

// Unlinks the form from the window's stack; when it is the newest form, w->form falls back to the
// older one. It then frees every field and the form, so no pointer to either may be used
// afterwards.
void endform(FormRecord* form) {
    WindowRecord* w = form->window;
    if (form->newer)
        form->newer->older = form->older;
    else
        w->form = form->older;
    if (form->older) form->older->newer = form->newer;
    FieldRecord* f = form->fields;
    while (f) {
        FieldRecord* older = f->older;
        delete f;
        f = older;
    }
    delete form;
}

Ending finish(FormRecord* form, int key) {
    // laststore is written before validation, so a finish that validation refuses still records
    // the key. The read loop then simply goes on.
    if (form->laststore) *form->laststore = key;
    if (!checkcurrent(form)) return Ending::None;
    callback(form->current->after);
    drawfield(form, form->current, false);
    // Each working text is copied into its caller's buffer as length characters plus a terminator.
    for (FieldRecord* f = form->fields; f; f = f->older) {
        std::memcpy(f->buffer, f->text.get(), static_cast<size_t>(f->length));
        f->buffer[f->length] = 0;
    }
    endform(form);
    twerror = TW_OK;
    return Ending::Accepted;
}

Ending cancel(FormRecord* form) {
    // There is no validation on Esc, but the current field's after function still runs. Buffers
    // are left unchanged, and every working text is reloaded from its buffer and drawn inactive
    // before the form is freed.
    callback(form->current->after);
    for (FieldRecord* f = form->fields; f; f = f->older)
        restorefield(f);
    drawall(form);
    if (form->laststore) *form->laststore = KC_ESC;
    endform(form);
    twerror = TW_ESCAPE;
    return Ending::Cancelled;
}

// Up / Down: the field on the nearest row above or below whose columns come nearest the
// cursor; ties go to the field defined later (met first, newest first).
FieldRecord* verticalfield(const FormRecord* form, int dir) {
    FieldRecord* best = nullptr;
    int bestrow = 0, bestdist = INT_MAX;
    for (FieldRecord* f = form->fields; f; f = f->older) {
        // drow is positive only for fields strictly in the chosen direction. dist is 0 when the
        // cursor column lies within the field's cells. For example, cursor column 10 and field
        // columns 2..6 give dist 4. The nearer row wins first, then the smaller dist.
        int drow = (f->row - form->currow) * dir;
        if (drow <= 0) continue;
        int last = f->col + f->width - 1;
        int dist = form->curcol < f->col ? f->col - form->curcol
                   : form->curcol > last ? form->curcol - last
                                         : 0;
        if (!best || drow < bestrow || (drow == bestrow && dist < bestdist)) {
            best = f;
            bestrow = drow;
            bestdist = dist;
        }
    }
    return best;
}

// Ties keep the lower position, because only a strictly smaller distance replaces best.
int nearestpos(const FieldRecord* f, int col) {
    int best = 0;
    for (int i = 1; i < f->length; ++i)
        if (std::abs(inputcol(f, i) - col) < std::abs(inputcol(f, best) - col)) best = i;
    return best;
}

void vertical(FormRecord* form, int dir) {
    FieldRecord* to = verticalfield(form, dir);
    // With no field in that direction, going to the current field still validates it and runs its
    // after and before functions again.
    if (!to) {
        go(form, form->current, form->pos);
        return;
    }
    go(form, to, nearestpos(to, form->curcol));
}

void type(FormRecord* form, unsigned char c, bool armed) {
    FieldRecord* f = form->current;
    // An armed field is blanked and the cursor is sent to its start before the character is
    // stored.
    if (armed) {
        form->pos = 0;
        blankrange(f, 0, f->length);
        redraw(form);
    }
    c = convertcase(f, form->pos, c);
    // A blank is stored even where the position's class refuses it.
    if (c != ' ' && !typable(f, form->pos, c)) return;
    if (form->insert) insertat(f, form->pos);
    f->text[form->pos] = static_cast<char>(c);
    drawfield(form, f, true);
    if (form->pos < f->length - 1) {
        ++form->pos;
        placecursor(form);
    } else if (f != newest(form)) {
        go(form, f->newer, 0, true);
    }
}

void backspace(FormRecord* form) {
    FieldRecord* f = form->current;
    // At a field's start, the cursor moves to the last non-blank character of the previous field,
    // and that character is erased. The oldest field has no previous field, so the wrap is never
    // taken. If leaving fails, nothing is erased.
    if (form->pos == 0) {
        if (f == oldest(form)) return;
        FieldRecord* to = prevfield(form, f);
        if (!go(form, to, std::max(textend(to) - 1, 0))) return;
        f = to;
    } else {
        --form->pos;
    }
    // Insert mode pulls the rest of the field left, while overtype leaves a blank in place.
    if (form->insert)
        deleterange(f, form->pos, form->pos + 1);
    else
        blankrange(f, form->pos, form->pos + 1);
    redraw(form);
}

void ctrlbackspace(FormRecord* form) {
    FieldRecord* f = form->current;
    if (form->pos == 0) {
        backspace(form);
        return;
    }
    // prevword gives -1 when only blanks precede the cursor, so erasing then runs from the field's
    // start.
    int from = std::max(prevword(f, form->pos), 0);
    if (form->insert)
        deleterange(f, from, form->pos);
    else
        blankrange(f, from, form->pos);
    form->pos = from;
    redraw(form);
}

void decimalpoint(FormRecord* form) {
    FieldRecord* f = form->current;
    int intlen = f->decimal - 1;
    // What was typed before the cursor becomes the integer part. For example, decimal 4, text
    // "12345" and cursor 2 become "12 45", which normalises to " 1245" with the cursor on 3.
    if (form->pos < intlen) blankrange(f, form->pos, intlen);
    normalise(f);
    // Without a decimal point in the picture the cursor stops on the last position.
    form->pos = std::min(intlen, f->length - 1);
    redraw(form);
}

Ending handle(FormRecord* form, int key, bool armed) {
    FieldRecord* f = form->current;
    switch (key) {
    case KC_ESC:
        // Esc cancels only when twesc is set; otherwise the key is ignored.
        if (twesc) return cancel(form);
        break;
    case KC_ENTER:
        // For example, in a numeric field of length 5 with no point, text "12345" and the cursor
        // at 2 become "12   " and then "   12".
        if (f->mode == FIELD_NUMERIC) {
            if (form->pos > 0) blankrange(f, form->pos, f->length);
            normalise(f);
            redraw(form);
        }
        // Enter finishes the form only from the newest field; from any other field it moves on to
        // the next field, armed.
        if (f == newest(form)) return finish(form, key);
        go(form, nextfield(form, f), 0, true);
        break;
    case KC_CTRL_ENTER:
        return finish(form, key);
    case KC_TAB:
        go(form, nextfield(form, f), 0, true);
        break;
    case KC_SHIFT_TAB:
        go(form, prevfield(form, f), 0, true);
        break;
    case KC_UP:
        vertical(form, -1);
        break;
    case KC_DOWN:
        vertical(form, 1);
        break;
    // When the target is already current, these keys move the cursor without validating.
    case KC_CTRL_HOME:
        movetofield(form, oldest(form), 0);
        break;
    case KC_CTRL_END:
        movetofield(form, newest(form), newest(form)->length - 1);
        break;
    case KC_LEFT:
        if (form->pos > 0) {
            --form->pos;
            placecursor(form);
        } else {
            FieldRecord* to = prevfield(form, f);
            go(form, to, to->length - 1);
        }
        break;
    case KC_RIGHT:
        if (form->pos < f->length - 1) {
            ++form->pos;
            placecursor(form);
        } else {
            go(form, nextfield(form, f), 0);
        }
        break;
    case KC_HOME:
        form->pos = 0;
        placecursor(form);
        break;
    case KC_END:
        form->pos = endpos(f, form->pos);
        placecursor(form);
        break;
    case KC_CTRL_LEFT:
        if (form->pos == 0) {
            FieldRecord* to = prevfield(form, f);
            // From a field's start, this goes to the start of the last word in the previous field,
            // or to 0 when that field is blank.
            go(form, to, std::max(prevword(to, to->length), 0));
        } else {
            form->pos = std::max(prevword(f, form->pos), 0);
            placecursor(form);
        }
        break;
    case KC_CTRL_RIGHT: {
        int to = nextword(f, form->pos);
        if (to < f->length) {
            form->pos = to;
            placecursor(form);
        } else {
            go(form, nextfield(form, f), 0);
        }
        break;
    }
    case KC_INS:
        form->insert = !form->insert;
        // A block cursor shows insert mode and a line cursor shows overtype.
        if (form->insert)
            twcursorblock();
        else
            twcursorline();
        break;
    case KC_DEL:
        // Delete always pulls the rest left, in either mode.
        deleterange(f, form->pos, form->pos + 1);
        redraw(form);
        break;
    case KC_BACKSPACE:
        backspace(form);
        break;
    case KC_CTRL_BACKSPACE:
        ctrlbackspace(form);
        break;
    case KC_CTRL_T:
        deleterange(f, form->pos, nextword(f, form->pos));
        redraw(form);
        break;
    case KC_CTRL_U:
        blankrange(f, form->pos, f->length);
        redraw(form);
        break;
    case KC_CTRL_Y:
        blankrange(f, form->pos, f->length);
        // Every field defined after this one is blanked too.
        for (FieldRecord* later = f->newer; later; later = later->newer) {
            blankrange(later, 0, later->length);
            drawfield(form, later, false);
        }
        redraw(form);
        break;
    case KC_CTRL_R:
        restorefield(f);
        redraw(form);
        break;
    case KC_FOREIGN_CHAR:
        twdosputc(7); // nothing can store it: the user hears that it was not taken
        break;
    default:
        if ((key == KC_PERIOD || key == KC_PAD_PERIOD) && f->mode == FIELD_NUMERIC) {
            decimalpoint(form);
        } else {
            // Printable ASCII, and the code page's text characters above it as the
            // terminal's UTF-8 or Alt and the keypad digits give them (scan code 0).
            int c = key & 0xFF;
            // key == c holds only when the key's high byte, the scan code, is 0.
            if ((c >= 0x20 && c <= 0x7E) || (key == c && platform::cp437istext(uint8_t(c))))
                type(form, static_cast<unsigned char>(c), armed);
        }
        break;
    }
    return Ending::None;
}

} // namespace

// The read fails when there is no window, no form, or the form is already being read. While
// reading is set, the definition calls refuse this form and twformsdiscard skips it. The read
// starts in the oldest field, armed and in overtype. It returns 0 when the form is accepted and 1
// when it is cancelled.
int twformread() {
    WindowRecord* w = twactivewin;
    if (!w) return twerror = TW_NOWINDOW;
    FormRecord* form = w->form;
    if (!form || form->reading) return twerror = TW_NOFORMBEGIN;
    if (!form->fields) {
        // A form without fields can never be read; ending it keeps it from lingering on
        // the window for ever.
        endform(form);
        return twerror = TW_NOFIELDS;
    }
    form->reading = true;
    form->insert = false;
    form->armed = false;
    twcursorline();
    enter(form, oldest(form), 0, true);
    for (;;) {
        int stop = 0;
        int key = form->keyfunc ? form->keyfunc(&stop) : twgetkey();
        key &= 0xFFFF;
        // The armed flag is taken and cleared for every key, so it lasts only for the one key that
        // follows the arming.
        bool armed = form->armed;
        form->armed = false;
        Ending ending = stop ? finish(form, key) : handle(form, key, armed);
        if (ending == Ending::Accepted) return 0;
        if (ending == Ending::Cancelled) return 1;
    }
}

void twformsdiscard(WindowRecord* w) {
    // A form being read ends through its own read loop; only forms left unread go here.
    FormRecord* form = w->form;
    while (form) {
        // The older link is saved before endform frees the form.
        FormRecord* older = form->older;
        if (!form->reading) endform(form);
        form = older;
    }
}
