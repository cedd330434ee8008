// The print runs live in a layer above the catalogue. The program that joins the two hands
// them over here before any screen of the catalogue runs.
#pragma once

// Select function of the six output items of the record view's Print menu (Printer, File
// and Rolodex under Current and under Matching); they do nothing while it is null.
extern void (*catviewprint)();
// The song list's Print key: the list's lines (null-terminated) on the printer or into a
// file; the key does nothing while it is null.
extern void (*catsongprint)(char** lines);
