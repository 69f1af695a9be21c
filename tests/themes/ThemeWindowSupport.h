// A document window for the theme tests: made current, shown, its text view holding some text.
#pragma once

#include "TestSupport.h"
#include "WindowServices.h"
#include "app/ui/App.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace themetest {

// Owns its window through the unique_ptr; the text view is a child of that window, so the view
// pointer is only valid while this Document lives.
struct Document {
    std::unique_ptr<Window1> window{new Window1(tovtest::installedWindowServices())};
    QuimbrelTextView* view = nullptr;
    explicit Document(const QString& text = QStringLiteral("a\tb\tc\nsecond line")) {
        // Turned off because the unique_ptr deletes the window; a close that also deleted it would
        // free the window twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowTitle(QStringLiteral("doc[*]"));
        if (!window->myTextView) {
            window->myTextView = new QuimbrelTextView(tovtest::installedAlerts(), window.get());
            window->setCentralWidget(window->myTextView);
        }
        view = window->myTextView;
        view->w = window.get();
        view->drawing().basicInvisible();
        view->basicSettings();
        view->setString(text);
        window->resize(500, 300);
        window->show();
        // The window becomes the application's current window, so code that reaches the document
        // through App::w finds this one.
        App::w = window.get();
        // Lets the show and resize be handled before the test's first check reads the window.
        QCoreApplication::processEvents();
    }
};

} // namespace themetest
