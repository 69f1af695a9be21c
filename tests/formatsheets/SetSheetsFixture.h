// What the set sheets' tests share: a real formatting panel over a Formatting.xml written under
// the test's HOME, the sheets installed as the program installs them, and the gear menus driven
// by choosing an item's tag.
#pragma once

#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SettingButton.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingFile.h"
#include "shared/ui/ToolPanel.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace settest {

inline Formatting::RowClass row(const QString& name) {
    Formatting::RowClass r;
    r.kind = QStringLiteral("non-RegEx");
    r.name = name;
    r.find = QStringLiteral("f");
    r.replace = QStringLiteral("r");
    r.caseless = QStringLiteral("0");
    r.use = QStringLiteral("1");
    return r;
}

inline Formatting::SetPtr set(const QString& name, const QString& id,
                              const QList<Formatting::RowClass>& rows = {}) {
    auto s = std::make_shared<Formatting::SetClass>();
    s->setname = name;
    s->id = id;
    s->arrRow = rows;
    return s;
}

inline QStringList namesOf(const QList<Formatting::SetPtr>& sets) {
    QStringList names;
    for (const Formatting::SetPtr& s : sets)
        names << s->setname;
    return names;
}

// The sets as Formatting.xml holds them now (ALL is read back and then restored).
inline QList<Formatting::SetPtr> storedSets() {
    const QList<Formatting::SetPtr> held = Formatting::ALL;
    Formatting::ReadFormattingXML(tovtest::installedAlerts());
    const QList<Formatting::SetPtr> stored = Formatting::ALL;
    Formatting::ALL = held;
    return stored;
}

// The enabled state of each tagged item of a menu, by tag.
inline QMap<int, bool> enabledByTag(QMenu* menu) {
    QMap<int, bool> states;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) states.insert(action->data().toInt(), action->isEnabled());
    return states;
}

// Formatting.xml with `sets`, the panel open on the set at `current`, the sheets installed.
class PanelFixture : public ::testing::Test {
protected:
    void openPanel(const QList<Formatting::SetPtr>& sets, int current) {
        Formatting::ALL = sets;
        ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
        Formatting::ALL.clear();
        links.quitting = [this] { return quitting; };
        panel = new FormatPanel(links, links);
        panel->show();
        panel->selectSet(current);
        fileBefore = tovtest::readFile(Formatting::getFormattingFile());
    }
    void TearDown() override {
        links.menu = {};
        quitting = true;
        delete panel.data();
    }

    // Presses `button`; the menu's enabling is noted and the item tagged `choose` chosen (-1:
    // dismissed). Returns the enabling by tag.
    QMap<int, bool> pressGear(SettingButton* button, int choose = -1) {
        QMap<int, bool> states;
        links.menu = [&](QMenu* menu, const QPoint& at) -> QAction* {
            states = enabledByTag(menu);
            menuAt = at;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && choose >= 0 && action->data().toInt() == choose)
                    return action->isEnabled() ? action : nullptr;
            return nullptr;
        };
        QTest::mouseClick(button, Qt::LeftButton, {}, {5, 5});
        return states;
    }
    QStringList popupItems() const {
        QStringList items;
        for (int i = 0; i < panel->PopupFormSet->count(); ++i)
            items << panel->PopupFormSet->itemText(i);
        return items;
    }
    QStringList panelCaptions() const {
        QStringList captions;
        for (int r = 0; r < panel->Listbox1->rows()->count(); ++r)
            captions << panel->Listbox1->rows()->cell(r, 0);
        return captions;
    }
    bool fileUnchanged() const {
        return QFile::exists(Formatting::getFormattingFile()) &&
               tovtest::readFile(Formatting::getFormattingFile()) == fileBefore;
    }

    bool quitting = false;
    QPointer<FormatPanel> panel;
    QByteArray fileBefore;
    QPoint menuAt;
    tovtest::RecordingAlertSink alerts{Other::AlertButton::Cancel};
    tovtest::LowerLinksStandIn links;
};

} // namespace settest
