// Launch and quit of the program until the application shell takes them over.
#pragma once

namespace Launcher {
int run(int argc, char** argv);
}
