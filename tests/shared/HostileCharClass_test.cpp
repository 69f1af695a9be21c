// A character class is a pattern the user types: one that backtracks without end must end on the
// pattern-error path with the text unchanged, as a PCRE row or a checkup item does.
#include "TestSupport.h"
#include "formatting/FormattingMethods.h"
#include "text/PcreRegex.h"

#include <gtest/gtest.h>

namespace FM = FormattingMethods;

TEST(HostileCharClass, CatastrophicClassEndsOnTheRegExErrorPath) {
    // (a+)+c against a run of a's that a "!" ends before the c the engine looks for: every way of
    // cutting the run is tried, exponential without the limits.
    const QString text = QString(QString(30, QLatin1Char('a')) + QStringLiteral("!c\n")).repeated(3);
    const QString catastrophic = QStringLiteral("(a+)+c");
    const struct {
        const char* name;
        QString (*run)(const QString&, const QString&, QString&);
    } cases[] = {
        {"line starts", FM::BOL_DeleteWhitespaces},
        {"line ends", FM::EOL_DelWhite},
    };
    for (const PcreAllowance allowance : {PcreAllowance{}, PcreAllowance{std::chrono::milliseconds(0), 1}}) {
        PcreBudget::setAllowance(allowance);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QString error;
            EXPECT_EQ(c.run(text, catastrophic, error), text);
            EXPECT_TRUE(error.startsWith(QStringLiteral("RegEx Error: \n"))) << qPrintable(error);
            EXPECT_GT(error.size(), 14); // the engine's reason follows
        }
    }
    PcreBudget::setAllowance(PcreAllowance{});
}
