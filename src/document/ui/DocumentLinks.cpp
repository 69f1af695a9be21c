// The document window's calls into later subsystems, empty until they are installed.
#include "document/ui/DocumentLinks.h"

namespace DocumentLinks {

// Each link is an empty std::function until its subsystem assigns one; calling an empty one throws
// std::bad_function_call, so a caller tests it first, as it converts to false.
std::function<bool(const QString&)> CheckupCommon;
std::function<void()> ShowCheckupPanelAndStart;
std::function<QStringList()> ReadFormattingSetNames;
std::function<QString(qsizetype, const QString&)> runUserSet;
std::function<std::optional<TextEdits>(qsizetype, const QString&, qsizetype)> runUserSetEdits;
std::function<QStringList()> ReadWindowGroupNames;
// The index counts into the list from the last ReadWindowGroupNames call, so that call comes
// first.
std::function<void(qsizetype, bool)> setGroup;
std::function<void(Window1*)> ShowRegisterFrameSheet;
std::function<void()> ShowFormatPanel;
std::function<void()> ShowStockPanel;
std::function<void()> ShowCheckupPanel;
std::function<void()> ShowCodepointPanel;
std::function<void()> ShowThemePanel;
std::function<void()> ShowFindPanel;
std::function<void(int, int)> ShowPrefsPage;

} // namespace DocumentLinks
