// Compiled as game code is (the game library's include path and nothing more): the toolkit
// header must not be found. The layer's own public headers must be.
#include "Forms.h"

#include <QWidget>

int ProbeToolkitInclude() { return sizeof(QWidget) > 0 && Application != nullptr; }
