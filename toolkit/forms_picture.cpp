// The picture language: scanning a picture into its input positions and literal cells,
// the character classes, case conversion, numeric normalisation and field validation.
#include "toolkit/forms_internal.h"

#include "platform/cp437.h"

#include <cstring>

namespace twform {

namespace {

// Longest picture a field may have: its lengths are kept in 16 bits.
constexpr size_t maxpicture = 0xFFFF;

// Each picture character found in this string becomes one input position of its class. accepts
// gives the characters each class admits.
constexpr const char* classes = "*?#%9ALMUPXDHTYFW";

bool isletter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isdigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
// This version takes a length because the sets inside '<...>' and '[...]' are unterminated slices
// of the picture itself.
bool isoneof(unsigned char c, const char* set, size_t n) {
    return std::memchr(set, c, n) != nullptr;
}
bool isoneof(unsigned char c, const char* set) {
    return isoneof(c, set, std::strlen(set));
}
// Case conversion follows code page 437, so letters above ASCII change case too.
unsigned char upper(unsigned char c) {
    return platform::cp437upper(c);
}
unsigned char lower(unsigned char c) {
    return platform::cp437lower(c);
}

} // namespace

// Quoted text becomes literal cells. '<set>' or '[set]' becomes one input position carrying the
// offset and length of its set. A space is dropped and takes no cell. '.' is a literal cell that
// marks the decimal point, and a class letter is one input. Every input is also a cell, so width
// is never less than length. For example, "##.#" gives length 3, width 4 and decimal 3.
PictureShape scanpicture(const char* picture, FieldInput* inputs, char* face) {
    PictureShape shape;
    // A null picture, or one longer than the limit, returns the invalid default shape.
    if (!picture || std::strlen(picture) > maxpicture) return shape;
    bool decimal = false;
    int length = 0, width = 0;
    auto literal = [&](char ch) {
        if (face) face[width] = ch;
        ++width;
    };
    auto input = [&](char kind, int setstart, int setlength) {
        // The cell index is taken before width grows, so it is this input's own cell within the
        // field.
        if (inputs) inputs[length] = FieldInput{width, kind, setstart, setlength};
        if (face) face[width] = 0;
        ++length;
        ++width;
    };
    for (int i = 0; picture[i];) {
        char c = picture[i];
        if (c == '\'' || c == '"') {
            const char* close = std::strchr(picture + i + 1, c);
            if (!close) return shape;
            for (++i; picture + i < close; ++i)
                literal(picture[i]);
            ++i;
        } else if (c == '<' || c == '[') {
            const char* close = std::strchr(picture + i + 1, c == '<' ? '>' : ']');
            if (!close) return shape;
            int start = i + 1;
            // For example, with "<abc>" at i = 0 the close is at 4, so start is 1 and count is 3,
            // and scanning resumes at 5.
            int count = static_cast<int>(close - picture) - start;
            input(c, start, count);
            i = start + count + 1;
        } else if (c == ' ') {
            ++i;
        } else if (c == '.') {
            if (decimal) return shape;
            decimal = true;
            shape.decimal = length + 1;
            literal('.');
            ++i;
        } else if (std::strchr(classes, c)) {
            input(c, 0, 0);
            ++i;
        } else {
            return shape;
        }
    }
    if (length == 0) return shape;
    shape.valid = true;
    shape.length = length;
    shape.width = width;
    if (!decimal) shape.decimal = length + 1;
    return shape;
}

// The set classes look in the picture at the stored offset: '<' admits only the set's characters,
// and '[' refuses them. '?' admits any byte, including 0.
bool accepts(const FieldRecord* f, int pos, unsigned char c) {
    const FieldInput& in = f->inputs[pos];
    switch (in.kind) {
    case '*':
        return (c >= 0x20 && c <= 0x7E) || platform::cp437istext(c);
    case '?':
        return true;
    case '#':
        return isdigit(c);
    case '%':
        return isdigit(c) || c == ' ';
    case '9':
        return isdigit(c) || c == '+' || c == '-' || c == '.';
    case 'A':
    case 'L':
    case 'M':
    case 'U':
        return isletter(c) || c == ' ';
    case 'P':
    case 'X':
        return isletter(c) || isdigit(c) || c == ' ';
    case 'D':
        return isdigit(c) || c == '-' || c == '/';
    case 'H':
        return isdigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case 'T':
        return isdigit(c) || isoneof(c, " ()-");
    case 'Y':
        return isoneof(c, "YNyn");
    case 'F':
        return c != 0 && !isoneof(c, "*?;,=+<>|/[]\"");
    case 'W':
        return c != 0 && !isoneof(c, ";,=+<>|/[]\"");
    case '<':
        return c != 0 && isoneof(c, f->picture + in.setstart, in.setlength);
    case '[':
        return c != 0 && !isoneof(c, f->picture + in.setstart, in.setlength);
    default:
        return false;
    }
}

bool typable(const FieldRecord* f, int pos, unsigned char c) {
    // Bytes below 0x80 get exactly the class check.
    if (c < 0x80) return accepts(f, pos, c);
    // Letters and signs beyond ASCII belong in free text only; every other class, the
    // file-name ones among them, stays ASCII.
    const char kind = f->inputs[pos].kind;
    return (kind == '*' || kind == '?') && platform::cp437istext(c);
}

// The field's mode applies to every position, while a picture letter applies to its own position
// only. Mixed case is tested first, so it wins over the upper and lower rules. A word start is
// judged by the working text just before pos, not by what was typed.
unsigned char convertcase(const FieldRecord* f, int pos, unsigned char c) {
    char kind = f->inputs[pos].kind;
    if (kind == 'M' || f->mode == FIELD_MIXED) {
        // A word starts the field or follows a space, comma, period or slash; letters
        // inside a word stay as typed, so capitals are never lowered.
        if (pos == 0 || isoneof(static_cast<unsigned char>(f->text[pos - 1]), " ,./")) c = upper(c);
        return c;
    }
    if (kind == 'U' || f->mode == FIELD_UPPER) return upper(c);
    if (kind == 'L' || f->mode == FIELD_LOWER) return lower(c);
    return c;
}

// Works in place on the text. The integer part is the first decimal - 1 positions. Its non-blanks
// are moved to its right end in order, and the rest is blanked. An all-blank integer part gets '0'
// in its last position, and also in the one before it when the picture starts with '<'. The
// fraction's non-blanks are packed left and the rest is filled with '0'. For example, length 5,
// decimal 4 and "1 2 5" becomes " 1250".
void normalise(FieldRecord* f) {
    char* t = f->text.get();
    int intlen = f->decimal - 1;
    int to = intlen;
    for (int i = intlen - 1; i >= 0; --i)
        if (t[i] != ' ') t[--to] = t[i];
    for (int i = 0; i < to; ++i)
        t[i] = ' ';
    if (intlen > 0 && to == intlen) {
        t[intlen - 1] = '0';
        if (f->picture[0] == '<' && intlen > 1) t[intlen - 2] = '0';
    }
    to = intlen;
    for (int i = intlen; i < f->length; ++i)
        if (t[i] != ' ') t[to++] = t[i];
    for (int i = to; i < f->length; ++i)
        t[i] = '0';
}

// When the field is blank, the per-position check is skipped entirely. In a numeric field, blanks
// are passed over, since normalising leaves leading blanks there. The validate function gets the
// working text itself. A nonzero result outside 1..length is reported as 1.
int validatefield(FieldRecord* f) {
    bool numeric = f->mode == FIELD_NUMERIC;
    if (numeric) normalise(f);
    if (!fieldblank(f)) {
        for (int i = 0; i < f->length; ++i) {
            auto c = static_cast<unsigned char>(f->text[i]);
            if (numeric && c == ' ') continue;
            if (!accepts(f, i, c)) return i + 1;
        }
    }
    if (f->validate) {
        int at = f->validate(f->text.get());
        f->text[f->length] = 0; // the text stays one of length characters whatever it did
        if (at != 0) return at < 1 || at > f->length ? 1 : at;
    }
    return 0;
}

} // namespace twform
