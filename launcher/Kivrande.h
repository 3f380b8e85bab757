// The launcher's program block.
#pragma once

// Makes the application, titles it "Tazmerin", creates the splash window as the main window
// and runs the message loop until it closes. Returns the exit code, 0.
int RunKivrande(int argc, char** argv);
