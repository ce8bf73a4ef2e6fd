// fibu-fenster: the program with windows, which fibu becomes for every call
// that is not one of its uses without windows.
#include "shell/Start.h"

int main(int argc, char** argv) { return FibuMain(argc, argv); }
