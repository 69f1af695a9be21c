// The shipped DefaultFormatting.xml as a user without a Formatting.xml gets it: every set runs
// without a message, every nested set resolves, and the rows hold only what the file promises.
#include "TestSupport.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "text/Installed.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Formatting;

namespace {

class DefaultFormatting : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(getFormattingFile());
        setCurrentCharClasses(builtInCharClasses());
        ReadFormattingXML(tovtest::installedAlerts());
    }
    void TearDown() override {
        ALL.clear();
        setCurrentCharClasses({});
    }
    tovtest::RecordingAlertSink alerts;
    FormattingServices& installed = Installed<FormattingServices>::get();
};

bool isKnownKind(const QString& kind) {
    for (const RowKind& known : rowKinds())
        if (kind == QLatin1String(known.key)) return true;
    return false;
}

SetPtr setNamed(const QString& name) {
    for (const SetPtr& set : std::as_const(ALL))
        if (set->setname == name) return set;
    return nullptr;
}

// A little of everything the shipped rows change: blanks at line ends and starts, a run of blank
// lines, spaces between Japanese and English and inside brackets, half-width katakana, letters and
// digits of both widths, the CP932 look-alikes, a compatibility ideograph, a radical, a vertical
// form and a combining sequence.
const QString kSample = QStringLiteral("  本文の始まり。 \t\n\n \n\n\n「 引用 」 日本語 English 日本語\n"
                                       "ｶﾀｶﾅ (a) Ｂ ｂ 1 ２ 123 ４５６\n"
                                       "〜−‖—¢£¬ \uF900 \u2F00 \uFE35 e\u0301\n");

} // namespace

TEST_F(DefaultFormatting, EveryShippedSetRunsSilentlyAndEveryNestedSetResolves) {
    ASSERT_GE(ALL.size(), 5);
    EXPECT_TRUE(QFile::exists(getFormattingFile())); // taken and saved as the user's file
    QSet<QString> ids;
    int separators = 0;
    for (const SetPtr& set : std::as_const(ALL)) {
        SCOPED_TRACE(set->setname.toStdString());
        EXPECT_FALSE(set->setname.isEmpty());
        EXPECT_TRUE(QDateTime::fromString(set->id, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        EXPECT_FALSE(ids.contains(set->id.toLower()));
        ids.insert(set->id.toLower());
        if (set->setname == QStringLiteral("-")) {
            ++separators;
            EXPECT_TRUE(set->arrRow.isEmpty());
            continue;
        }
        EXPECT_FALSE(set->arrRow.isEmpty());
        for (const RowClass& row : set->arrRow) {
            SCOPED_TRACE(row.kind.toStdString());
            EXPECT_TRUE(isKnownKind(row.kind));
            EXPECT_NE(row.kind, QStringLiteral("RegEx: Perl"));
            EXPECT_TRUE(row.name.isEmpty());
            EXPECT_EQ(row.use, QStringLiteral("1"));
            if (row.kind == QStringLiteral("UserSet")) {
                const SetPtr nested = getSetClassFromID(row.note);
                ASSERT_TRUE(nested) << row.note.toStdString();
                EXPECT_NE(nested->setname, QStringLiteral("-"));
                EXPECT_NE(nested->id, set->id);
            }
        }
        // Each set changes the sample, and running it again changes nothing more.
        const QString once = runUserSet(installed, kSample, *set);
        EXPECT_NE(once, kSample);
        EXPECT_FALSE(once.isEmpty());
        EXPECT_EQ(runUserSet(installed, once, *set).toStdString(), once.toStdString());
    }
    EXPECT_GE(separators, 1);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(DefaultFormatting, ShippedRowsDoWhatTheirSetsSay) {
    const SetPtr cp932 = setNamed(QStringLiteral("CP932 Characters"));
    ASSERT_TRUE(cp932);
    EXPECT_EQ(runUserSet(installed, QStringLiteral("〜−‖—¢£¬ ~-|"), *cp932),
              QStringLiteral("～－∥―￠￡￢ ~-|"));

    const SetPtr svs = setNamed(QStringLiteral("Compatibility Ideographs to SVS"));
    ASSERT_TRUE(svs);
    EXPECT_EQ(runUserSet(installed, QStringLiteral("\uF900"), *svs), QStringLiteral("\u8C48\uFE00"));

    const SetPtr whitespace = setNamed(QStringLiteral("Whitespace and Blank Lines"));
    ASSERT_TRUE(whitespace);
    EXPECT_EQ(runUserSet(installed, QStringLiteral("a  \n\n \n\n\nb\r\n\r\n\r\nc"), *whitespace),
              QStringLiteral("a\n\nb\r\n\r\nc"));

    // The tidy-up nests the whitespace, CP932 and short-word sets.
    const SetPtr tidy = setNamed(QStringLiteral("Japanese Tidy-Up"));
    ASSERT_TRUE(tidy);
    const QString tidied = runUserSet(installed, kSample, *tidy);
    for (const QString& gone : {QStringLiteral("〜"), QStringLiteral(" \n"), QStringLiteral("\n\n\n"),
                                QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("「 ")})
        EXPECT_FALSE(tidied.contains(gone)) << gone.toStdString() << "\n" << tidied.toStdString();
    for (const QString& there :
         {QStringLiteral("～－∥―￠￡￢"), QStringLiteral("カタカナ"), QStringLiteral("123")})
        EXPECT_TRUE(tidied.contains(there)) << there.toStdString() << "\n" << tidied.toStdString();
    EXPECT_TRUE(alerts.alerts.isEmpty());
}
