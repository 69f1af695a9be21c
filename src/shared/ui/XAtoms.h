// The X server's atoms by name, for the program's own X code.
#pragma once

#include <xcb/xcb.h>

#include <initializer_list>
#include <vector>

namespace XAtoms {

// The atom named `name` on `connection`, made when the server has none of that name yet; None
// when the server did not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// The atoms named `names`, in their order, asked for at once (one round trip for them all).
std::vector<xcb_atom_t> atoms(xcb_connection_t* connection, std::initializer_list<const char*> names);

} // namespace XAtoms
