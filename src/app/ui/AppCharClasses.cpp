// The five built-in character classes the formatting engine starts from when none are stored.
#include "app/ui/AppInternal.h"

#include "formatting/CharacterClasses.h"

namespace App {

void setBuiltInCharClasses() {
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
}

} // namespace App
