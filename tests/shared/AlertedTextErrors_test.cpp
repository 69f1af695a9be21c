// Where a text primitive's failure goes: an alert through the sink given, or the first failure
// kept in a text.
#include "shared/AlertedTextErrors.h"
#include "shared/Localization.h"
#include "text/forRegExMBSGeneral.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(TextFailures, AnAlertedFailureIsAPlainOkAlertOfTheSinkGiven) {
    tovtest::RecordingAlertSink installed; // the sink a test installs, which must stay silent
    struct : Other::AlertSink {
        QList<Other::AlertRequest> alerts;
        Other::AlertButton showAlert(const Other::AlertRequest& request) override {
            alerts.append(request);
            return Other::AlertButton::Action;
        }
    } given;
    Other::AlertedTextErrors failures(given);
    EXPECT_FALSE(
        forRegExMBSGeneral::RegExMBS_Match(QStringLiteral("abc"), QStringLiteral("(a"), false, failures));
    ASSERT_EQ(given.alerts.size(), 1);
    const Other::AlertRequest& alert = given.alerts.first();
    EXPECT_EQ(alert.message, QStringLiteral("RegEx Error: \nmissing closing parenthesis"));
    EXPECT_EQ(alert.explanation, QString());
    EXPECT_EQ(alert.icon, Other::AlertIcon::None);
    EXPECT_EQ(alert.actionCaption, QStringLiteral("OK"));
    EXPECT_FALSE(alert.showCancel);
    EXPECT_EQ(alert.parent, nullptr);
    EXPECT_TRUE(installed.alerts.isEmpty());
}

// The primitives write a regular expression's failure in English; shown, its label is in the
// interface's language and the engine's message as it came.
TEST(TextFailures, AnAlertedFailuresLabelIsInTheInterfacesLanguage) {
    const struct {
        const char* language;
        const char* message;
    } cases[] = {
        {"en", "RegEx Error: \nmissing closing parenthesis"},
        {"ja", "正規表現エラー：\nmissing closing parenthesis"},
    };
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.language));
        tovtest::RecordingAlertSink alerts;
        Other::AlertedTextErrors failures(tovtest::installedAlerts());
        forRegExMBSGeneral::RegExMBS_Match(QStringLiteral("abc"), QStringLiteral("(a"), false, failures);
        ASSERT_EQ(alerts.alerts.size(), 1) << c.language;
        EXPECT_EQ(alerts.alerts[0].message.toStdString(), c.message);
        // Any other failure is shown as it came.
        EXPECT_EQ(Other::shownTextError(QStringLiteral("RegEx error: \nx")),
                  QStringLiteral("RegEx error: \nx"));
    }
    Localization::setInterfaceLanguage(QString());
}

TEST(TextFailures, TheFirstFailureIsKeptAndTheLaterOnesDropped) {
    QString error;
    FirstTextError failures(error);
    forRegExMBSGeneral::RegExMBS_Match(QStringLiteral("abc"), QStringLiteral("(a"), false, failures);
    forRegExMBSGeneral::RegExMBS_Match(QStringLiteral("abc"), QStringLiteral("[a"), false, failures);
    EXPECT_EQ(error, QStringLiteral("RegEx Error: \nmissing closing parenthesis"));
}
