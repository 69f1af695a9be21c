// Small helpers the application tests share: the Window menu's entry texts and little text files.
#pragma once

#include "TestSupport.h"
#include "app/ui/WindowMenu.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace apptest {

// The texts of the Window menu's window entries, in menu order.
inline QStringList entryTexts() {
    QStringList texts;
    for (WindowMenuItem* entry : WindowMenu::entries())
        texts.append(entry->text());
    return texts;
}

// A small text file `name` in `folder`; its path.
inline QString makeFile(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(tovtest::writeFile(path, "text\n"));
    return path;
}

} // namespace apptest
