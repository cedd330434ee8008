// The small boxes every screen of spinfile talks to the user through: the yes/no question,
// the exit question, the error window beside the cursor, the centred message box, and the
// reports of storage-engine errors. All of them are white on red whatever the settings.
#pragma once

// Frame and interior of every box.
constexpr int appboxattr = 0x4F;
// The default letter of a question.
constexpr int appanswerattr = 0x41;

// Asks question in a box in the middle of the screen; Y or N answers, Enter takes dflt
// ('Y' or 'N'), Esc and every other key are ignored. Leaves the cursor hidden.
int appyesno(const char* question, int dflt);
// "Exit Opaltune?" with the hot keys off while it is up; Yes ends the program.
void appexitconfirm();
// The error window beside the cursor; waits for a key. 0, or 8 (also in twerror) when
// text is too long to fit on the screen, in which case nothing is shown.
int apperror(const char* text);
// A centred message box that beeps and waits for a key. A text wider than the screen
// allows is wrapped at blanks onto further lines.
void appmessage(const char* text);

// The line a message box of width columns takes from text: at most width characters,
// broken after the last blank that fits when the text goes on; *next is where the rest
// begins (blanks at the break skipped).
int appwrapline(const char* text, int width, const char** next);
