// Kivrande: the splash window that starts the game.
#include "Kivrande.h"

int main(int argc, char** argv) { return RunKivrande(argc, argv); }
