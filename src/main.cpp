// Starts the application.
#include "app/ui/Launcher.h"

int main(int argc, char** argv) { return Launcher::run(argc, argv); }
