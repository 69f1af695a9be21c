// The installed answer to a document window's questions to the models above it.
#include "document/ui/DocumentServices.h"

#include "text/Installed.h"

DocumentServices& documentServices() {
    return Installed<DocumentServices>::get();
}
