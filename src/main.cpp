// Starts the application.
#include "app/ui/App.h"
#include "shared/AtomicWrite.h"

int main(int argc, char** argv) {
    // A file-size limit must fail the write (EFBIG, the save's error alert), not end the program.
    failWritesOverFileSizeLimit();
    return App::run(argc, argv);
}
