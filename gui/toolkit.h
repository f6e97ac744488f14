#pragma once
// Dialog and control toolkit: dialogs hold controls in creation order, a shared resource
// manager holds the fonts, and each dialog reports user actions to one event callback.
// One header per control class; this one brings them all.
#include "gui/dialog.h"
