// A command that memory runs out in after its change is never run again: the change stays made
// once, the undo history holds it as one step, as if made without the failure, and an alert names
// the command. The failure is made where those who follow the change hear of it (the view's change
// report, the clipboard's), once, while a cache holds memory: a command that trusted it had changed
// nothing would be run once more, as it is for a failure before its change.
#include "FindPanelWindow.h"
#include "RowBuilders.h"
#include "TestSupport.h"

#include "clipboard/ui/ClipboardText.h"
#include "controls/ui/TextAreaFind.h"
#include "editor/ui/ClipboardTextTrim.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"
#include "editor/ui/TextViewEditing.h"
#include "find/ui/FindPanel.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "shared/Localized.h"
#include "shared/PasteLocalized.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/TextServices.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

namespace {

const QString kLoaded = QStringLiteral("delta\nalpha\ncharlie\nbravo\n");

class AppliedOnce : public ::testing::Test, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        // A throw in these listeners stands for an allocation that failed there, once, when armed.
        QObject::connect(view, &QuimbrelTextView::textDidChange, view, [this] { failHere(); });
        clipboardListener =
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] { failHere(); });
    }
    void TearDown() override { QObject::disconnect(clipboardListener); }

public:
    void failHere() {
        if (!armed) {
            if (failures > 0) ++heardAfterFailure;
            return;
        }
        armed = false;
        ++failures;
        throw std::bad_alloc();
    }

    // The loaded text with a key typed at its end: its own step, which no command may take with it.
    void loadAndType() {
        view->setString(kLoaded);
        window->CheckUndo();
        view->setSelectedRange(kLoaded.size(), 0);
        QTest::keyClicks(view, QStringLiteral("x"));
    }

    QString text() const { return view->copyOfWholeText(); }

    // The text, then each one an Undo leads back to down to the first, then each one a Redo leads
    // forward to up to the last, and what the clipboard holds: the document's whole history.
    QStringList history() {
        QStringList seen{text()};
        while (view->model()->canUndo()) {
            view->editing().undo();
            seen << text();
        }
        while (view->model()->canRedo()) {
            view->editing().redo();
            seen << text();
        }
        seen << QStringLiteral("clipboard: ") + clipboardText();
        return seen;
    }

    static QString clipboardText() {
        LongWork::Unshown unshown;
        return ClipboardText::read(QClipboard::Clipboard, unshown, &SelectionOffer::ownOfferText).text;
    }

    bool armed = false;
    int failures = 0;
    // What the listeners heard after the failure.
    int heardAfterFailure = 0;
    QMetaObject::Connection clipboardListener;
};

QList<Formatting::RowClass> doublingL() {
    return {rowbuild::row(QStringLiteral("non-RegEx"), QStringLiteral("l"), QStringLiteral("ll"))};
}

void replaceAll(AppliedOnce& t, const QString& find, const QString& replacement) {
    t.view->setSelectedRange(0, 0);
    t.panel->findTextArea->setString(find);
    t.panel->replaceTextArea->setString(replacement);
    t.panel->CheckRegEx->setChecked(false);
    t.panel->CheckInSelection->setChecked(false);
    QTest::mouseClick(t.panel->ButtonReplaceAll, Qt::LeftButton);
}

// A step to undo and redo: a word replaced, a step of its own.
void replaceAlpha(AppliedOnce& t) {
    t.view->setSelectedRange(6, 5);
    t.view->editing().insertText(QStringLiteral("ALPHA"));
}

// Many lines, far more than an edit that the view writes at once: 3 Mi units.
QString largeText() {
    return QStringLiteral("0123456789abcde\n").repeated(3 << 16);
}

struct Case {
    const char* name;
    std::function<QString()> command; // the name the alert gives it
    std::function<void(AppliedOnce&)> prepare;
    std::function<void(AppliedOnce&)> run; // as a user gives it
    bool ofDocument = true;                // else of the clipboard
};

TEST_F(AppliedOnce, ACommandThatRanOutOfMemoryAfterItsChangeIsAppliedOnceAndSaysSo) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const Case cases[] = {
        {"paste", [] { return PasteLocalized::kPaste(); },
         [](AppliedOnce&) { QGuiApplication::clipboard()->setText(QStringLiteral("PASTED")); },
         [](AppliedOnce& t) { QTest::keyClick(t.view, Qt::Key_V, Qt::ControlModifier); }},
        {"paste of 3 Mi units", [] { return PasteLocalized::kPaste(); },
         [](AppliedOnce&) { QGuiApplication::clipboard()->setText(largeText()); },
         [](AppliedOnce& t) { QTest::keyClick(t.view, Qt::Key_V, Qt::ControlModifier); }},
        {"Undo", [] { return QStringLiteral("Undo"); }, replaceAlpha,
         [](AppliedOnce& t) { QTest::keyClick(t.view, Qt::Key_Z, Qt::ControlModifier); }},
        {"Redo", [] { return QStringLiteral("Redo"); },
         [](AppliedOnce& t) {
             replaceAlpha(t);
             t.view->editing().undo();
         },
         [](AppliedOnce& t) { QTest::keyClick(t.view, Qt::Key_Y, Qt::ControlModifier); }},
        {"Replace All", [] { return QStringLiteral("Replace All"); }, [](AppliedOnce&) {},
         [](AppliedOnce& t) { replaceAll(t, QStringLiteral("a"), QStringLiteral("aa")); }},
        {"set run", [] { return QStringLiteral("Doubling"); }, [](AppliedOnce&) {},
         [](AppliedOnce& t) {
             const QList<Formatting::RowClass> rows = doublingL();
             Window1::runFormattingSet(
                 t.window, QStringLiteral("Doubling"), false,
                 [&](const QString& past, qsizetype offset) {
                     return Formatting::runUserSetEdits(Installed<FormattingServices>::get(), past, rows,
                                                        offset);
                 },
                 [&](const QString& text) {
                     return Formatting::runUserSet(Installed<FormattingServices>::get(), text, rows);
                 });
         }},
        {"Sort", [] { return Localized::kSorttheSelectedRow(); }, [](AppliedOnce&) {},
         [](AppliedOnce& t) {
             t.view->setSelectedRange(0, kLoaded.size());
             t.window->handleMenuCommand(QStringLiteral("ToolSortAscending"));
         }},
        {"Reverse", [] { return Localized::kReverseSelectedRows(); }, [](AppliedOnce&) {},
         [](AppliedOnce& t) {
             t.view->setSelectedRange(0, kLoaded.size());
             t.window->handleMenuCommand(QStringLiteral("ToolsReverseSelectedRows"));
         }},
        {"Trim Clipboard Text", [] { return Localized::kTrimClipboardText(); },
         [](AppliedOnce&) { QGuiApplication::clipboard()->setText(QStringLiteral("  trimmed \n")); },
         [](AppliedOnce&) {
             StandardErrorTextServices failures;
             ClipboardTextTrim::trim(
                 tovtest::installedAlerts(),
                 []() -> LongWork::Host& { return Installed<LongWork::Host>::get(); }, failures);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the command makes without a failure.
        clipboard->clear();
        loadAndType();
        c.prepare(*this);
        const QString before = text();
        const QString beforeClipboard = clipboardText();
        c.run(*this);
        const QStringList made = history();
        ASSERT_TRUE(made.first() != before || made.last() != QStringLiteral("clipboard: ") + beforeClipboard)
            << "the command changed nothing";

        // The same with a failure after its change.
        tovtest::RecordingAlertSink alerts;
        clipboard->clear();
        loadAndType();
        c.prepare(*this);
        const MemoryBound::CacheId cache = MemoryBound::addCache(1 << 20, [] {});
        failures = 0;
        heardAfterFailure = 0;
        armed = true;
        QString escaped;
        try {
            c.run(*this);
        } catch (const std::bad_alloc&) {
            escaped = QStringLiteral("memory that ran out ended the program");
        }
        armed = false;
        MemoryBound::removeCache(cache);
        ASSERT_EQ(failures, 1) << "no failure was made";
        EXPECT_EQ(escaped.toStdString(), "");
        // The view and its window heard of a change of the document all the same.
        EXPECT_EQ(heardAfterFailure > 0, c.ofDocument) << heardAfterFailure;
        // The change made once, the history as one step made: each Undo and Redo finds what it
        // finds without the failure.
        const QStringList got = history();
        EXPECT_EQ(got.size(), made.size());
        for (qsizetype i = 0; i < std::min(got.size(), made.size()); ++i)
            EXPECT_TRUE(got[i] == made[i])
                << "state " << i << " of the history: " << got[i].size() << " units, not " << made[i].size();
        QStringList messages;
        for (const Other::AlertRequest& alert : alerts.alerts)
            messages << alert.message;
        EXPECT_EQ(messages.join(u'\n').toStdString(),
                  QStringLiteral("“%1” was carried out, but memory ran out just after its change.")
                      .arg(c.command())
                      .toStdString());
    }
}

} // namespace
