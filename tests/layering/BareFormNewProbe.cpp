// A form made with a bare new would never fire OnCreate: it must not compile.
#include "Forms.h"

TForm* ProbeBareFormNew() { return new TForm(nullptr); }
