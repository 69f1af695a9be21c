// An input method's composition and commit never reach a window that an alert or a sheet blocks:
// they go to that alert's own text field, or nowhere, and the window takes them again once the
// alert has gone. A sheet blocks only its own window.
#include "shared/ui/InputMethodGate.h"

#include "InputMethodTestSupport.h"

#include "shared/ui/AlertDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using tovtest::checkupAlert;
using tovtest::commit;
using tovtest::compose;
using tovtest::takesInputMethod;

// A window with a text field, standing for a document.
struct TextWindow {
    QWidget window;
    QLineEdit* text = new QLineEdit(&window);
    TextWindow() {
        window.show();
        text->setFocus();
    }
};

enum class Blocker { Alert, Sheet };

struct Case {
    const char* name;
    Blocker blocker;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kBlockers[] = {
    {"ApplicationModalAlert", Blocker::Alert},
    {"SheetOnTheWindow", Blocker::Sheet},
};

class InputMethodGateTest : public testing::TestWithParam<Case> {
protected:
    InputMethodGate gate;
};

// The program's alert without a field: the blocked text takes nothing and says so, and takes the
// input method's text again once the alert has gone.
TEST_P(InputMethodGateTest, ABlockedWindowTakesNoInputMethodText) {
    TextWindow document;
    ASSERT_TRUE(takesInputMethod(document.text));
    {
        AlertDialog alert(checkupAlert(), GetParam().blocker == Blocker::Sheet ? &document.window : nullptr);
        alert.show();
        ASSERT_TRUE(gate.isBlocked(document.window.windowHandle()));
        EXPECT_FALSE(takesInputMethod(document.text));
        compose(document.text, QStringLiteral("にほんご"));
        commit(document.text, QStringLiteral("日本語"));
        EXPECT_EQ(document.text->text().toStdString(), "");
        alert.hide();
    }
    EXPECT_FALSE(gate.isBlocked(document.window.windowHandle()));
    EXPECT_TRUE(takesInputMethod(document.text));
    commit(document.text, QStringLiteral("日本語"));
    EXPECT_EQ(document.text->text().toStdString(), "日本語");
}

// An alert or sheet with a text field of its own: what the input method gives the blocked window
// goes into that field, and its questions are that field's.
TEST_P(InputMethodGateTest, ItGoesToTheBlockingWindowsOwnField) {
    TextWindow document;
    QDialog dialog(GetParam().blocker == Blocker::Sheet ? &document.window : nullptr);
    dialog.setWindowModality(GetParam().blocker == Blocker::Sheet ? Qt::WindowModal : Qt::ApplicationModal);
    auto* field = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(new QPushButton(QStringLiteral("Save"), &dialog));
    dialog.show();
    field->setFocus();
    ASSERT_TRUE(gate.isBlocked(document.window.windowHandle()));
    EXPECT_TRUE(takesInputMethod(document.text));
    commit(document.text, QStringLiteral("名前"));
    EXPECT_EQ(document.text->text().toStdString(), "");
    EXPECT_EQ(field->text().toStdString(), "名前");
    // A field that takes no input method's text (a disabled one) leaves it nowhere.
    field->setEnabled(false);
    EXPECT_FALSE(takesInputMethod(document.text));
    commit(document.text, QStringLiteral("語"));
    EXPECT_EQ(document.text->text().toStdString(), "");
    EXPECT_EQ(field->text().toStdString(), "名前");
}

INSTANTIATE_TEST_SUITE_P(Blockers, InputMethodGateTest, testing::ValuesIn(kBlockers),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// A sheet is modal to its own window only: another window's text takes the input method's as
// always, and the sheet's field gets nothing of it.
TEST(InputMethodGate, ASheetLeavesTheOtherWindowsFree) {
    const InputMethodGate gate;
    TextWindow sheeted;
    TextWindow other;
    AlertDialog sheet(checkupAlert(), &sheeted.window);
    sheet.show();
    EXPECT_TRUE(gate.isBlocked(sheeted.window.windowHandle()));
    EXPECT_FALSE(gate.isBlocked(other.window.windowHandle()));
    EXPECT_TRUE(takesInputMethod(other.text));
    commit(other.text, QStringLiteral("日本語"));
    commit(sheeted.text, QStringLiteral("語"));
    EXPECT_EQ(other.text->text().toStdString(), "日本語");
    EXPECT_EQ(sheeted.text->text().toStdString(), "");
}

} // namespace
