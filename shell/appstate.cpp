/*
 * Defines the program-wide state with its start-up values: the break question and clock on, cursor
 * at 1,1.
 */
#include "shell/appstate.h"
#include "shell/app.h"

IsamDb* curdb = nullptr;
volatile sig_atomic_t breakflag = 0;
int breakexit = 1;
int clockon = 1;
int diskerror = 0;
int aboutshown = 0;

ScreenImage savedscreen = nullptr;
int savedattr = 0x07;
int savedrow = 1;
int savedcol = 1;
int mousepresent = 0;
const char* appusagenote = "";
