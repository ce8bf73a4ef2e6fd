#include "shell/Start.h"

int main(int argc, char** argv) { return FibuMain(argc, argv); }
