// Where the checkup items meet the shell and the document windows.
#pragma once

namespace Checkup {

// The checkup and code-point panels reached from the shell and the document windows.
// upgrade) and the quick test that a document window runs on a file it opens. Called once at
// start-up, before the launch reads the data files.
void install();

} // namespace Checkup
