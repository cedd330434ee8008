// The current help category that windows, menu items and form fields make current as the
// user moves, and the category stack the toolkit pushes around callbacks. The stack itself
// belongs to the help system; until it is attached the hooks are empty and a push fails,
// which callers treat like any failed push (no pop follows).
#pragma once

extern int twhelpcurrent; // 0 = none

// Set by the help system while help is attached: push returns 0 on success, pop restores
// the top entry as the current category.
extern int (*twhelppushhook)(int category);
extern int (*twhelppophook)();

// Pushes the current category; true when the push succeeded and a pop must follow.
bool twhelpenter();
void twhelpleave(bool pushed);
