// The text-window toolkit that both programs are built on: one header per concern.
#pragma once

#include "toolkit/forms.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/picklist.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"
#include "toolkit/menus.h"
