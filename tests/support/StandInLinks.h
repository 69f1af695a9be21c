// The application's links with some functions answered by the test: a subclass overrides what it
// stands in for, and while it lives it is installed into every interface in place of the
// application's object, which is put back when it goes. A panel or document window keeps the links
// it was made with: one made before the stand-in never reaches it. A LowerLinksStandIn for the same
// test is made after it, so that its answers are installed over these ones.
#pragma once

#include "app/ui/AppLinks.h"

namespace tovtest {

class StandInLinks : public AppLinks {
public:
    StandInLinks() { App::installLinks(*this); }
    ~StandInLinks() override { App::installLinks(App::links()); }
};

} // namespace tovtest
