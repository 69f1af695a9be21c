// Where a text primitive's failure goes: an alert through the sink given, or the first failure
// kept in a text.
#include "shared/AlertedTextErrors.h"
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

TEST(TextFailures, TheFirstFailureIsKeptAndTheLaterOnesDropped) {
    QString error;
    FirstTextError failures(error);
    forRegExMBSGeneral::RegExMBS_Match(QStringLiteral("abc"), QStringLiteral("(a"), false, failures);
    forRegExMBSGeneral::RegExMBS_Match(QStringLiteral("abc"), QStringLiteral("[a"), false, failures);
    EXPECT_EQ(error, QStringLiteral("RegEx Error: \nmissing closing parenthesis"));
}
