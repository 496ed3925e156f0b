// The front end's game-wide object: the menu cursor.
#include "frontend/MenuCursor.h"

cMenuCursor MenuCursor;
