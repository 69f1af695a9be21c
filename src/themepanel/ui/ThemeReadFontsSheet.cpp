// The "Loading font list..." sheet.
#include "themepanel/ui/ThemeReadFontsSheet.h"

#include "shared/Localized.h"
#include "text/NSFont.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

ThemeReadFontsSheet::ThemeReadFontsSheet(QWidget* parent) : SheetWindow(parent) {
    setWindowTitle(QString());
    setFixedSize(240, 100);
    auto* label = new QLabel(Localized::kLoadingFonts(), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFont(NSFont::getSystemFontDefault());
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(20, 26, 200, 20);
    // An indeterminate progress indicator, as the wheel spins while the list loads.
    auto* wheel = new QProgressBar(this);
    wheel->setObjectName(QStringLiteral("ProgressWheel1"));
    wheel->setRange(0, 0);
    wheel->setTextVisible(false);
    wheel->setGeometry(70, 58, 100, 16);
}

void ThemeReadFontsSheet::showNow() {
    setWindowModality(Qt::WindowModal);
    show();
    raise();
    // Let the window system map the sheet and paint it before the fill holds the event loop; no
    // timer, socket or typed key of the program runs in the middle of this call.
    constexpr auto kWindowSystemOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers |
                                       QEventLoop::ExcludeSocketNotifiers;
    QCoreApplication::processEvents(kWindowSystemOnly);
    repaint();
    QCoreApplication::processEvents(kWindowSystemOnly);
}
