// Starts the application.
#include "app/ui/App.h"

int main(int argc, char** argv) {
    return App::run(argc, argv);
}
