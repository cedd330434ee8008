// The shell reaching up into the catalogue: the layer check refuses this.
#include "catalogue/view.h"
#include "toolkit/menus.h"
