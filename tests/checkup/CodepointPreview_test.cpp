// The code-point panel's large characters show whole or not at all: at any width of the panel,
// what fits in the characters' place shows, and the first character that does not fit is not
// drawn in part at the edge.
#include "TestSupport.h"
#include "checkup/ui/CodepointPanel.h"
#include "controls/ui/SuperTextArea.h"
#include "document/ui/Shell.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"
#include "text/NSFont.h"

#include <QApplication>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

TEST(CodepointPreview, OnlyWholeCharactersShow) {
    const struct {
        const char* what;
        QString characters;
    } texts[] = {
        {"squares", QString(20, QChar(0x25A0))},
        {"kana", QStringLiteral("あいうえおかきくけこさしすせそたちつてと")},
        {"letters with marks",
         QStringLiteral("W\u0301W\u0301W\u0301W\u0301W\u0301W\u0301W\u0301W\u0301W\u0301W\u0301")},
        {"fits", QStringLiteral("ab")},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        CodepointPanel::showFilled(
            Installed<ShellServices>::get(),
            PanelServices::CodepointFill{QStringLiteral("25A0"), t.characters, NSFont::getSystemFont(58)});
        CodepointPanel* panel = CodepointPanel::instance(Installed<ShellServices>::get());
        SuperTextArea* area = panel->LabelChar;
        for (int width : {350, 200, 287, 500}) {
            SCOPED_TRACE(width);
            panel->resize(width, panel->height());
            QCoreApplication::processEvents();
            // The designed place: 10 from the left edge, 12 from the right.
            const int place = width - 22;
            EXPECT_EQ(area->x(), 10);
            EXPECT_LE(area->width(), place);
            const int shown = area->viewport()->width();
            QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, t.characters);
            qsizetype start = 0;
            bool hiddenSeen = false;
            for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
                const double left = area->caretRect(start).left();
                const double right = area->caretRect(end).left();
                // Positions fall between pixels: within one of the edge counts as at it.
                const bool whole = right <= shown + 1;
                const bool hidden = left >= shown - 1;
                EXPECT_TRUE(whole || hidden) << "cut: " << left << ".." << right << " at " << shown;
                if (hidden && !hiddenSeen) {
                    hiddenSeen = true;
                    EXPECT_GT(right, place) << "it would have fitted";
                }
                start = end;
            }
        }
    }
    delete Alive::myCodepointPanel.data();
}
