// Where the set naming and set managing sheets meet the formatting panel's gear menu.
#pragma once

namespace SetSheetsLinks {

// Gives the formatting panel its naming and managing sheets. Called once at start-up.
void install();

} // namespace SetSheetsLinks
