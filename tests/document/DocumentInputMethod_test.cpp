// What an input method gives a document window's text while an alert blocks the window (the
// checkup's alert after an opening) and while long work runs: nothing reaches the text, which stays
// unchanged and unmarked; once the alert or the work has gone, the text takes it as always.
#include "DocumentWindowTestSupport.h"
#include "InputMethodTestSupport.h"
#include "ShownLongWork.h"

#include "shared/ui/AlertDialog.h"
#include "shared/ui/InputMethodGate.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <gtest/gtest.h>

using doctest::Doc;

namespace {

using tovtest::commit;
using tovtest::compose;
using tovtest::takesInputMethod;

class DocumentInputMethod : public testing::Test {
protected:
    InputMethodGate gate; // as the launch makes it
};

TEST_F(DocumentInputMethod, NothingReachesTheTextUnderTheCheckupAlert) {
    Doc doc;
    doc.load(QStringLiteral("\u00A0text\n"));
    {
        AlertDialog alert(tovtest::checkupAlert(), nullptr, false);
        alert.show();
        EXPECT_FALSE(takesInputMethod(doc.view()));
        compose(doc.view(), QStringLiteral("にほんご"));
        commit(doc.view(), QStringLiteral("日本語"));
        EXPECT_EQ(doc.text(), QStringLiteral("\u00A0text\n"));
        EXPECT_FALSE(doc.view()->model()->isModified());
        alert.hide();
    }
    EXPECT_TRUE(takesInputMethod(doc.view()));
    commit(doc.view(), QStringLiteral("日本語"));
    EXPECT_EQ(doc.text(), QStringLiteral("日本語\u00A0text\n"));
}

TEST_F(DocumentInputMethod, NothingReachesTheTextDuringLongWork) {
    tovtest::ShownLongWork host;
    Doc doc;
    doc.load(QStringLiteral("text\n"));
    doc.select(0, 4); // a commit would replace it
    bool takenMeanwhile = true;
    LongWork::run(host, QStringLiteral("Saving"), false, [&] {
        takenMeanwhile = takesInputMethod(doc.view());
        compose(doc.view(), QStringLiteral("にほんご"));
        commit(doc.view(), QStringLiteral("日本語"));
    });
    EXPECT_FALSE(takenMeanwhile);
    EXPECT_EQ(doc.text(), QStringLiteral("text\n"));
    EXPECT_FALSE(doc.view()->model()->isModified());
    EXPECT_TRUE(takesInputMethod(doc.view()));
    commit(doc.view(), QStringLiteral("日本語"));
    EXPECT_EQ(doc.text(), QStringLiteral("日本語\n"));
}

} // namespace
