// Varn: the editor of the game's tag files. Run from the folder that holds
// "res"; the log file "varn_log.txt" is written there too.
#include "app/Shell.h"

int main() { return RunVarn(); }
