// What a user does with long work in tests: cancel it with the mouse, or with Escape, once its
// window shows.
#pragma once

#include "StandInLinks.h"
#include "TestSupport.h"

#include "formatting/FormattingRun.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace tovtest {

// From the host's next pump on: at the first progress window, its text goes into `named` and its
// Cancel is clicked.
inline void cancelAtFirstWindow(LongWorkHost& host, QString& named) {
    host.setPumpHook([&named] {
        QWidget* window = LongWorkHost::progressWindow();
        if (!window || !named.isEmpty()) return;
        named = LongWorkHost::nameShown(window);
        QTest::mouseClick(LongWorkHost::cancelButton(window), Qt::LeftButton);
    });
}

// The same with Cancel or, given `escapeTo`, an Escape typed there; `offered` tells whether the
// window had Cancel enabled.
inline void endAtFirstWindow(LongWorkHost& host, QString& named, bool& offered, QWidget* escapeTo) {
    host.setPumpHook([&named, &offered, escapeTo] {
        QWidget* window = LongWorkHost::progressWindow();
        if (!window || !named.isEmpty()) return;
        named = LongWorkHost::nameShown(window);
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        offered = cancel && cancel->isEnabled();
        if (escapeTo)
            QTest::keyClick(escapeTo, Qt::Key_Escape);
        else if (offered)
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
}

// The switch bar's one set, "Blanks": one PCRE row, blanks to "_", whose result comes whole, as a
// set gives it when its rows cannot give edits; the switch bar's menu, when it pops up, chooses it.
class BlanksSetLinks : public StandInLinks {
public:
    QStringList ReadFormattingSetNames() override { return {QStringLiteral("Blanks")}; }
    QString runUserSet(qsizetype, const QString& text) override {
        Formatting::RowClass row;
        row.kind = QStringLiteral("RegEx: PCRE");
        row.find = QStringLiteral(" ");
        row.replace = QStringLiteral("_");
        row.caseless = QStringLiteral("0");
        return Formatting::runUserSet(Installed<FormattingServices>::get(), text, {row});
    }
    std::optional<TextEdits> runUserSetEdits(qsizetype, const QString&, qsizetype) override { return {}; }
    QAction* popUpMenu(QMenu* menu, const QPoint&) override {
        return actionAt(menu, {QStringLiteral("User Set"), QStringLiteral("Blanks")});
    }
};

} // namespace tovtest
