// The alerts go through the sink each call is given.
#include "shared/Alerts.h"

#include "TestSupport.h"

#include <QObject>
#include <gtest/gtest.h>

// The helpers show their alerts through the sink they are given, never through the one installed,
// and answer from what that sink answers.
TEST(Alerts, TheHelpersShowThroughTheSinkTheyAreGiven) {
    // A local sink that records each request and answers from a queue, so every helper's result
    // can be traced to the answer it drew.
    struct GivenSink : Other::AlertSink {
        QList<Other::AlertRequest> shown;
        QList<Other::AlertButton> answers; // taken in turn
        Other::AlertButton showAlert(const Other::AlertRequest& request) override {
            shown.append(request);
            // Once the queue runs out, every further alert is answered None.
            return answers.isEmpty() ? Other::AlertButton::None : answers.takeFirst();
        }
    } given;
    // One answer per call below, in call order: the two OK alerts draw None, the yes/no question
    // draws Action, the save question draws Alternate, and the plain showAlert draws Cancel.
    given.answers = {Other::AlertButton::None, Other::AlertButton::None, Other::AlertButton::Action,
                     Other::AlertButton::Alternate, Other::AlertButton::Cancel};
    // Installed but never passed to a helper; it must record nothing.
    const tovtest::RecordingAlertSink installed;
    QObject window;

    Other::ShowAlertModalOK(given, QStringLiteral("caution"), QStringLiteral("why"), &window);
    Other::ShowModalOK(given, QStringLiteral("plain"), QStringLiteral("more"));
    // The given sink answers Action here, which the helper reports as true.
    EXPECT_TRUE(Other::ShowAlertModalYesNo(given, QStringLiteral("Go"), QStringLiteral("Stop"),
                                           QStringLiteral("question"), QString()));
    // The given sink answers Alternate here, which the helper returns as 2.
    EXPECT_EQ(
        Other::ShowAlertSaveCancelDiscard(given, QStringLiteral("Save"), QStringLiteral("save?"), QString()),
        2);
    Other::AlertRequest request;
    request.message = QStringLiteral("any");
    EXPECT_EQ(Other::showAlert(given, request), Other::AlertButton::Cancel);

    EXPECT_TRUE(installed.alerts.isEmpty());
    // Five calls leave five requests, read back by index in call order.
    ASSERT_EQ(given.shown.size(), 5);
    EXPECT_EQ(given.shown[0].icon, Other::AlertIcon::Caution);
    EXPECT_EQ(given.shown[0].message, QStringLiteral("caution"));
    EXPECT_EQ(given.shown[0].explanation, QStringLiteral("why"));
    EXPECT_EQ(given.shown[0].parent, &window);
    EXPECT_EQ(given.shown[1].icon, Other::AlertIcon::None);
    EXPECT_EQ(given.shown[1].message, QStringLiteral("plain"));
    EXPECT_EQ(given.shown[2].actionCaption, QStringLiteral("Go"));
    EXPECT_EQ(given.shown[2].cancelCaption, QStringLiteral("Stop"));
    EXPECT_EQ(given.shown[3].actionCaption, QStringLiteral("Save"));
    EXPECT_TRUE(given.shown[3].showAlternate);
    EXPECT_EQ(given.shown[4].message, QStringLiteral("any"));
}
