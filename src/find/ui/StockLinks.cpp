// The stock's links to the shell and the document windows.
#include "find/ui/StockLinks.h"

#include "document/ui/DocumentLinks.h"
#include "document/ui/Shell.h"
#include "find/Stock.h"
#include "find/ui/StockPanel.h"

namespace StockPanelLinks {

void install() {
    Shell::services().ReadStockFile = Stock::ReadStockFile;
    Shell::services().showStockPanel = [] { StockPanel::showPanel(); };
    DocumentLinks::ShowStockPanel = [] { StockPanel::showPanel(); };
}

} // namespace StockPanelLinks
