// What the form files share: the picture scanner, character classes, numeric
// normalisation, field drawing and the text edits on a field's working copy.
#pragma once

#include "toolkit/forms.h"

namespace twform {

// The shape of a picture. valid is false for an unknown character, an unterminated quote,
// '<' or '[', a second '.' or no input position at all.
struct PictureShape {
    bool valid = false;
    int length = 0;  // input positions
    int width = 0;   // cells
    int decimal = 0; // 1-based first input position after '.', or length + 1
};

// Scans picture. When inputs and face are not null they receive one entry per input
// position and one character per cell (the literal, or 0 for an input cell); the caller
// sizes them from a first scan without them.
PictureShape scanpicture(const char* picture, FieldInput* inputs = nullptr, char* face = nullptr);

// Whether the input position accepts c (a blank only when its class does).
bool accepts(const FieldRecord* f, int pos, unsigned char c);
// Whether typing may put c at pos: printable ASCII as the position accepts it, and the code
// page's letters and signs above 0x7F (not its box drawing) only in free-text positions.
bool typable(const FieldRecord* f, int pos, unsigned char c);
// The character a typed c becomes at pos by the field's mode and the picture's case letters.
unsigned char convertcase(const FieldRecord* f, int pos, unsigned char c);

// Right-justifies the integer part and zero-fills the fraction of a numeric field.
void normalise(FieldRecord* f);
// 0 when the text passes the picture (and the validate function); otherwise the 1-based
// position for the cursor. Numeric fields are normalised first.
int validatefield(FieldRecord* f);

bool isblankchar(unsigned char c); // the six white-space characters
bool fieldblank(const FieldRecord* f);
bool hidden(const FieldRecord* f, int pos);

// Drawing in the form's window, clipped to its interior.
void drawfield(const FormRecord* form, const FieldRecord* f, bool active);
void drawall(const FormRecord* form);
// Window-relative column of an input position.
inline int inputcol(const FieldRecord* f, int pos) {
    return f->col + f->inputs[pos].cell;
}

// Edits of the working text; positions are 0-based input positions.
void blankrange(FieldRecord* f, int from, int to);  // [from, to)
void deleterange(FieldRecord* f, int from, int to); // rest moves left, blanks at the end
void insertat(FieldRecord* f, int pos);             // rest moves right, the last drops off
int endofword(const FieldRecord* f, int pos);       // first position after the word at pos
int nextword(const FieldRecord* f, int pos);        // start of the next word, or length
int prevword(const FieldRecord* f, int pos);        // start of the word before pos, or -1
int textend(const FieldRecord* f);                  // just after the last non-blank

} // namespace twform
