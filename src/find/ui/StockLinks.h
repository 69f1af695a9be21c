// Where the stock meets the shell and the document windows.
#pragma once

namespace StockPanelLinks {

// Fills the launch's reading of the stock, Tools > Stock Panel and the switch bar's Stock Panel
// (both show the one stock window, made on first use). Called once at start-up.
void install();

} // namespace StockPanelLinks
