// The program's watchers of long work.
#include "app/ui/AppLongWork.h"

AppLongWork::AppLongWork() = default;

AppLongWork::~AppLongWork() = default;
