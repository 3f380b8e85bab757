// The launcher's program block.
#pragma once

// Initialises the application, titles it "Tazmerin", creates the splash window as the main
// window and runs the message loop until it closes. Returns the exit code, 0. The toolkit is
// initialised first (InitializeToolkit).
int RunKivrande();
