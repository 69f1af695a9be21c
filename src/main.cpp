// Starts the application.
#include "app/ui/App.h"

#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit must fail the write (EFBIG, the save's error alert), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return App::run(argc, argv);
}
