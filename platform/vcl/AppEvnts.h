// TApplicationEvents lives with the application object.
#pragma once

#include "Forms.h"
