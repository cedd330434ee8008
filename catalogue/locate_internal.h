// What the record search and the song search share: the key source of their forms.
#pragma once

// Key source of the search forms: F10 accepts the form at once. Every key is handed on.
int catsearchkeys(int* stop);

// Positions curindex on the first album of the search (the search values and curindex
// chosen) in the current mode, and loads it. False after telling the user why not.
bool catlocatefirst();
