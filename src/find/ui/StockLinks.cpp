// The stock's links to the shell and the document windows.
#include "find/ui/StockLinks.h"

#include "app/ui/App.h"
#include "document/ui/DocumentLinks.h"
#include "find/Stock.h"
#include "find/ui/StockPanel.h"

namespace StockPanelLinks {

void install() {
    App::services().ReadStockFile = Stock::ReadStockFile;
    App::services().showStockPanel = [] { StockPanel::showPanel(); };
    DocumentLinks::ShowStockPanel = [] { StockPanel::showPanel(); };
}

} // namespace StockPanelLinks
