// Helpers for the document-window tests: a shown window, typing, the save sheet and palettes.
#pragma once

#include "WindowServices.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/ui/SavePanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTest>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace doctest {

// A shown, active document window; closed without the question at the end of the test.
struct Doc {
    QPointer<Window1> window;

    Doc() {
        window = new Window1(tovtest::installedWindowServices());
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
    }
    ~Doc() {
        if (window) window->closeWithoutAsking();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Window1* operator->() const { return window.data(); }
    QuimbrelTextView* view() const { return window->myTextView; }
    QString text() const { return view()->copyOfWholeText(); }
    void type(const QString& keys) const { QTest::keyClicks(view(), keys); }
    void select(qsizetype start, qsizetype length) const { view()->setSelectedRange(start, length); }
    // Loads a text as an opened, unchanged document would be.
    void load(const QString& text) const {
        view()->setString(text);
        window->CheckUndo();
    }
};

// The save sheet on the window, or null.
inline SavePanel::MyNSSavePanel* savePanel(Window1* window) {
    return window->findChild<SavePanel::MyNSSavePanel*>();
}

// Types a file name into the save sheet and presses Return, as a user does.
inline void confirmSavePanel(SavePanel::MyNSSavePanel* panel, const QString& folder, const QString& name) {
    panel->setDirectory(folder);
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    field->clear();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    p.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    p.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x5A, 0xA8));
    return p;
}

inline QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, QColor(0xF4, 0xF4, 0xF4));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0xB3, 0xD7, 0xFF));
    return p;
}

} // namespace doctest
