// Atoms asked of the X server: every request first, then every reply.
#include "shared/ui/XAtoms.h"

#include <cstdlib>
#include <cstring>

namespace XAtoms {

// The one-name form of atoms. Its list has exactly one element, so front() always exists.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    return atoms(connection, {name}).front();
}

// Sends every intern request before waiting on any reply, so the names cost one round trip rather
// than one each. Results come back in the order of the names.
std::vector<xcb_atom_t> atoms(xcb_connection_t* connection, std::initializer_list<const char*> names) {
    std::vector<xcb_intern_atom_cookie_t> asked;
    asked.reserve(names.size());
    for (const char* name : names)
        asked.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> found;
    found.reserve(names.size());
    for (const xcb_intern_atom_cookie_t& cookie : asked) {
        // A failed request gives a null reply, which becomes XCB_ATOM_NONE. free on a null reply
        // does nothing.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        found.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(reply);
    }
    return found;
}

} // namespace XAtoms
