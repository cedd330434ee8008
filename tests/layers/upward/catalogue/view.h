// Allowed: the catalogue may use the shell.
#include "shell/app.h"
