// Where the checkup items meet the shell and the document windows.
#pragma once

namespace Checkup {

// Sets the hooks that need no panel: the launch's reading of Checkup.xml (and its save after an
// upgrade) and the quick test that a document window runs on a file it opens. Called once at
// start-up, before the launch reads the data files.
void install();

} // namespace Checkup
