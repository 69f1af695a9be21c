// Applying a window group in its two passes and capturing the layout, against a host that keeps
// its windows as plain values and logs what it is asked to do.
#include "TestSupport.h"
#include "shared/forPlefs.h"
#include "windowgroups/WindowLayout.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace RegisterFrame;

namespace {

// Short aliases for the window kinds, used in the case table, in the hosts' starting states and in
// the expected preferences.
constexpr WindowKind kDoc = WindowKind::Document;
constexpr WindowKind kTheme = WindowKind::ThemePanel;
constexpr WindowKind kCheckup = WindowKind::CheckupPanel;
constexpr WindowKind kStock = WindowKind::StockPanel;
constexpr WindowKind kFormat = WindowKind::FormatPanel;
constexpr WindowKind kFind = WindowKind::FindPanel;
constexpr WindowKind kCodepoint = WindowKind::CodepointPanel;

// Formats a rect through realText so that log lines and preference checks share one text form and
// a mismatch prints readable numbers.
QString rectText(const FrameRect& r) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(realText(r.X), realText(r.Y), realText(r.Width), realText(r.Height));
}

// Keeps each window as a plain value in a map keyed by kind; every call that changes something
// appends a line to `log`, while queries log nothing. This is why an empty log proves a pass or a
// capture asked nothing of the windows.
class FakeHost : public WindowHost {
public:
    // `registered` decides `exists`; `visible` and `frame` are what show, hide and setFrame change
    // and what the capture reads back.
    struct Window {
        bool registered = false;
        bool visible = false;
        FrameRect frame;
    };
    // The const queries use `value()`, so an absent kind reads as an unregistered, hidden window
    // with a default frame and adds no entry; the mutators use `operator[]` and insert one.
    QMap<WindowKind, Window> windows;
    // Held apart from the theme window's `visible`, because `themePanelIsVisible` reads only this
    // flag; a test can set the two apart to show which one the capture uses.
    bool themeFlag = false;
    // At 0, none of the recorded heights in the cases is raised; a case sets it to test the
    // checkup panel's minimum height.
    double checkupMinimum = 0;
    // Turns of the event loop a new window takes before it registers (0: while it opens).
    int registerDelay = 0;
    QStringList log;

    // Only a registered window exists, so a window made while `registerDelay` is above 0 is absent
    // until enough `settle` calls have passed.
    bool exists(WindowKind kind) const override { return windows.value(kind).registered; }
    // A second make of a kind already open or pending still logs, as in the checkup case below its
    // minimum, but `open` then returns without change.
    void makePanel(WindowKind kind) override {
        log << QStringLiteral("make ") + kindText(kind);
        open(kind);
    }
    // Unlike `makePanel`, this also marks the window visible at once, so no separate show is
    // logged for the document window.
    void newDocumentWindow() override {
        log << QStringLiteral("new document window");
        open(kDoc);
        windows[kDoc].visible = true;
    }
    // Only flips visibility; it neither checks nor changes registration.
    void show(WindowKind kind) override {
        log << QStringLiteral("show ") + kindText(kind);
        windows[kind].visible = true;
    }
    void hide(WindowKind kind) override {
        log << QStringLiteral("hide ") + kindText(kind);
        windows[kind].visible = false;
    }
    bool themePanelIsVisible() const override { return themeFlag; }
    // Mirrors the flag into the theme window's visibility so that `isWindowVisible` agrees with
    // the flag after the call.
    void setThemePanelIsVisible(bool visible) override {
        log << QStringLiteral("theme IsVisible ") +
                   (visible ? QStringLiteral("true") : QStringLiteral("false"));
        themeFlag = visible;
        windows[kTheme].visible = visible;
    }
    bool isWindowVisible(WindowKind kind) const override { return windows.value(kind).visible; }
    // Logs only; the cases check when the checkup panel is reset, not what resetting does.
    void resetCheckupPanel() override { log << QStringLiteral("reset CheckupPanel"); }
    double checkupMinimumHeight() const override { return checkupMinimum; }
    FrameRect frame(WindowKind kind) const override { return windows.value(kind).frame; }
    // Logs the rect exactly as applied, so fractions show here: for example "frame StockPanel
    // 5,6,7.5,8", while the stored preference becomes 5,6,7,8.
    void setFrame(WindowKind kind, const FrameRect& rect) override {
        log << QStringLiteral("frame %1 %2").arg(kindText(kind), rectText(rect));
        windows[kind].frame = rect;
    }
    // Stands for one turn of the event loop: each pending window's count drops by one, and one
    // that reaches 0 is registered. With `registerDelay` 2, the first settle takes it from 2 to 1
    // and the second registers it.
    void settle() override {
        log << QStringLiteral("settle");
        // `erase` returns the next iterator, so the loop advances only in the else branch;
        // incrementing after an erase would skip an entry or use a dead iterator.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (--it.value() <= 0) {
                windows[it.key()].registered = true;
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A window the program has open already: registered, shown or hidden, at `frame`.
    void openAlready(WindowKind kind, bool visible, FrameRect frame) {
        // Replaces the whole entry, so any earlier frame or registration for the kind is
        // discarded.
        windows[kind] = Window{true, visible, frame};
        // Keeps the theme flag in step with the window; a test can overwrite `themeFlag`
        // afterwards to set the two apart.
        if (kind == kTheme) themeFlag = visible;
    }

private:
    void open(WindowKind kind) {
        // Guards against a kind that is already registered, or still waiting, being opened twice.
        if (windows[kind].registered || pending_.contains(kind)) return;
        windows[kind].frame = framePreferences(kind); // a window opens at its stored frame
        // With no delay the window registers while it opens; otherwise it waits for
        // `registerDelay` settles.
        if (registerDelay == 0)
            windows[kind].registered = true;
        else
            pending_[kind] = registerDelay;
    }
    // Kind to the number of settle turns left before that window registers.
    QMap<WindowKind, int> pending_;
};

// Takes visibility second, for readable tables, though FrameClass stores it last.
FrameClass record(const char* kind, const char* visible, double x, double y, double w, double h) {
    return FrameClass{QString::fromUtf8(kind), x, y, w, h, QString::fromUtf8(visible)};
}

// The frame preference one kind is expected to hold after both passes of a case.
struct Prefs {
    WindowKind kind;
    FrameRect rect;
};

// Resets the stored preferences before and after each test, so every test starts from the defaults
// (FindPanel 100,780,600,250) and leaves none of its changes behind.
class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override { forPlefs::resetToDefaults(); }
    void TearDown() override { forPlefs::resetToDefaults(); }
};

} // namespace

// Names round-trip through kindOf in any letter case, but anything other than an exact name, such
// as a space, a suffix or an unknown kind, gives an empty result.
TEST(WindowKinds, TextsAndLetterCase) {
    for (const WindowKind kind : kCaptureOrder) {
        EXPECT_EQ(kindOf(kindText(kind)), kind);
        EXPECT_EQ(kindOf(kindText(kind).toUpper()), kind);
        EXPECT_EQ(kindOf(kindText(kind).toLower()), kind);
    }
    EXPECT_EQ(kindText(kFind), QStringLiteral("FindPanel"));
    EXPECT_EQ(kindText(kDoc), QStringLiteral("Document"));
    for (const char* other : {"", "Find Panel", " FindPanel", "FindPanel2", "ColorPanel", "documentt"})
        EXPECT_FALSE(kindOf(QString::fromUtf8(other))) << other;
}

// Every case of applying: where the windows start, the group, what each pass asks of the
// windows, and the frame preferences afterwards.
TEST_F(WindowLayout, BothPassesOfEveryCase) {
    // Used in the case where values that are no frame are held: NaN becomes 0, and ±infinity and
    // 1e300 are held at ±16777215.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case names its starting state, the group's records, the log expected from each pass and
    // the preferences expected afterwards; `start` may be empty.
    const struct Case {
        const char* what;
        std::function<void(FakeHost&)> start;
        QList<FrameClass> records;
        QStringList firstPass;
        QStringList secondPass;
        QList<Prefs> prefs;
    } cases[] = {
        {"document window open: framed in the second pass only, its visibility ignored",
         [](FakeHost& h) {
             h.openAlready(kDoc, true, {1, 1, 1, 1});
         },
         {record("Document", "0", 100.9, -20.5, 655.25, 400)},
         {},
         {"frame Document 100.9,-20.5,655.25,400"},
         {{kDoc, {100, -20, 655, 400}}}},
        {"no document window: made in the first pass at the stored frame, framed in the second",
         {},
         {record("document", "1", 10, 20, 300.5, 200)},
         {"new document window"},
         {"frame Document 10,20,300.5,200"},
         {{kDoc, {10, 20, 300, 200}}}},
        {"no document window and no document record: none is made",
         {},
         {record("FindPanel", "0", 1, 2, 3, 4)},
         {},
         {},
         {{kFind, {1, 2, 3, 4}}, {kDoc, {500, 530, 655, 400}}}},
        {"registered panel recorded shown: shown, then framed",
         [](FakeHost& h) {
             h.openAlready(kStock, false, {0, 0, 50, 50});
         },
         {record("StockPanel", "1", 5, 6, 7.5, 8)},
         {"show StockPanel"},
         {"frame StockPanel 5,6,7.5,8"},
         {{kStock, {5, 6, 7, 8}}}},
        {"registered panel recorded hidden: hidden and a turn of the event loop, kept where it is",
         [](FakeHost& h) {
             h.openAlready(kFormat, true, {0, 0, 50, 50});
         },
         {record("FormatPanel", "0", 5, 6, 7, 8)},
         {"hide FormatPanel", "settle"},
         {},
         {{kFormat, {5, 6, 7, 8}}}},
        {"panel not open, recorded shown: made and shown, framed in the second pass",
         {},
         {record("FINDPANEL", "1", 100, 780, 600.5, 250)},
         {"make FindPanel", "show FindPanel"},
         {"frame FindPanel 100,780,600.5,250"},
         {{kFind, {100, 780, 600, 250}}}},
        {"panel not open, recorded hidden: stays closed, its stored frame changes",
         {},
         {record("CodepointPanel", "0", -3.5, 4, 5, 6)},
         {},
         {},
         {{kCodepoint, {-3, 4, 5, 6}}}},
        {"theme panel shown through its own flag",
         [](FakeHost& h) {
             h.openAlready(kTheme, false, {0, 0, 50, 50});
         },
         {record("ThemePanel", "1", 1, 2, 3, 4)},
         {"theme IsVisible true", "show ThemePanel"},
         {"frame ThemePanel 1,2,3,4"},
         {{kTheme, {1, 2, 3, 4}}}},
        {"theme panel hidden through its own flag",
         [](FakeHost& h) {
             h.openAlready(kTheme, true, {0, 0, 50, 50});
         },
         {record("ThemePanel", "0", 1, 2, 3, 4)},
         {"theme IsVisible false", "settle"},
         {},
         {{kTheme, {1, 2, 3, 4}}}},
        {"theme panel not open, recorded shown: made, shown, flag set",
         {},
         {record("themepanel", "1", 1, 2, 3, 4)},
         {"make ThemePanel", "show ThemePanel", "theme IsVisible true"},
         {"frame ThemePanel 1,2,3,4"},
         {{kTheme, {1, 2, 3, 4}}}},
        {"checkup panel hidden loses its results",
         [](FakeHost& h) {
             h.openAlready(kCheckup, true, {0, 0, 50, 500});
         },
         {record("CheckupPanel", "0", 1, 2, 3, 400)},
         {"hide CheckupPanel", "reset CheckupPanel", "settle"},
         {},
         {{kCheckup, {1, 2, 3, 400}}}},
        {"checkup panel hidden with its window already hidden loses its results too",
         [](FakeHost& h) {
             h.openAlready(kCheckup, false, {0, 0, 50, 500});
         },
         {record("CheckupPanel", "", 1, 2, 3, 400)},
         {"hide CheckupPanel", "reset CheckupPanel", "settle"},
         {},
         {{kCheckup, {1, 2, 3, 400}}}},
        {"checkup panel below its minimum height is raised to it, frame and preference",
         [](FakeHost& h) {
             h.openAlready(kCheckup, false, {0, 0, 50, 500});
             h.checkupMinimum = 300;
         },
         {record("CheckupPanel", "1", 1.5, 2, 3, 200.5)},
         {"show CheckupPanel"},
         {"frame CheckupPanel 1.5,2,3,300"},
         {{kCheckup, {1, 2, 3, 300}}}},
        {"checkup panel not open and below its minimum: made first, then raised",
         [](FakeHost& h) { h.checkupMinimum = 250; },
         {record("CheckupPanel", "1", 1, 2, 3, 100)},
         {"make CheckupPanel", "make CheckupPanel", "show CheckupPanel"},
         {"frame CheckupPanel 1,2,3,250"},
         {{kCheckup, {1, 2, 3, 250}}}},
        {"checkup panel recorded hidden below its minimum: only the preference is raised",
         [](FakeHost& h) {
             h.openAlready(kCheckup, true, {0, 0, 50, 500});
             h.checkupMinimum = 300;
         },
         {record("CheckupPanel", "0", 1, 2, 3, 100)},
         {"hide CheckupPanel", "reset CheckupPanel", "settle"},
         {},
         {{kCheckup, {1, 2, 3, 300}}}},
        {"another panel below any minimum keeps the recorded frame",
         [](FakeHost& h) {
             h.openAlready(kStock, true, {0, 0, 50, 500});
             h.checkupMinimum = 300;
         },
         {record("StockPanel", "1", 1, 2, 3, 10)},
         {"show StockPanel"},
         {"frame StockPanel 1,2,3,10"},
         {{kStock, {1, 2, 3, 10}}}},
        {"unknown kinds are skipped; only \"1\" shows",
         [](FakeHost& h) {
             h.openAlready(kFind, true, {0, 0, 50, 50});
         },
         {record("Toolbox", "1", 1, 2, 3, 4), record("FindPanel", "true", 5, 6, 7, 8),
          record("StockPanel", " 1", 9, 9, 9, 9)},
         {"hide FindPanel", "settle"},
         {},
         {{kFind, {5, 6, 7, 8}}, {kStock, {9, 9, 9, 9}}}},
        {"two records of one kind: both in order, the later one decides",
         [](FakeHost& h) {
             h.openAlready(kFind, false, {0, 0, 50, 50});
         },
         {record("FindPanel", "1", 1, 1, 1, 1), record("FindPanel", "1", 2, 2, 2, 2)},
         {"show FindPanel", "show FindPanel"},
         {"frame FindPanel 1,1,1,1", "frame FindPanel 2,2,2,2"},
         {{kFind, {2, 2, 2, 2}}}},
        {"values that are no frame are held: not a number is 0, infinity the limit",
         [](FakeHost& h) {
             h.openAlready(kStock, true, {0, 0, 50, 50});
         },
         {record("StockPanel", "1", nan, -inf, inf, 1e300)},
         {"show StockPanel"},
         {"frame StockPanel 0,-16777215,16777215,16777215"},
         {{kStock, {0, -16777215, 16777215, 16777215}}}},
        {"a captured layout: panels in order, the document window made last",
         {},
         {record("ThemePanel", "0", 1, 1, 1, 1), record("CheckupPanel", "0", 2, 2, 2, 2),
          record("StockPanel", "1", 3, 3, 3, 3), record("FormatPanel", "0", 4, 4, 4, 4),
          record("FindPanel", "1", 5, 5, 5, 5), record("CodepointPanel", "0", 6, 6, 6, 6),
          record("Document", "1", 7, 7, 7, 7)},
         {"make StockPanel", "show StockPanel", "make FindPanel", "show FindPanel", "new document window"},
         {"frame StockPanel 3,3,3,3", "frame FindPanel 5,5,5,5", "frame Document 7,7,7,7"},
         {{kTheme, {1, 1, 1, 1}},
          {kCheckup, {2, 2, 2, 2}},
          {kStock, {3, 3, 3, 3}},
          {kFormat, {4, 4, 4, 4}},
          {kFind, {5, 5, 5, 5}},
          {kCodepoint, {6, 6, 6, 6}},
          {kDoc, {7, 7, 7, 7}}}},
    };
    // Preferences are reset for each case, since each case's expectations assume the defaults; the
    // case with no document record expects the document's default 500,530,655,400.
    for (const Case& c : cases) {
        forPlefs::resetToDefaults();
        FakeHost host;
        if (c.start) c.start(host);
        // The group's name plays no part in applying it.
        const WindowGroupClass group{c.records, QStringLiteral("any")};
        // The first pass (true) makes, shows and hides windows; the second (false) sets frames.
        // The log is cleared between them so each pass is compared on its own.
        setGroup(host, &group, true);
        EXPECT_EQ(host.log, c.firstPass) << c.what;
        host.log.clear();
        setGroup(host, &group, false);
        EXPECT_EQ(host.log, c.secondPass) << c.what;
        // Preferences hold the frame truncated toward zero: 100.9 becomes 100, -20.5 becomes -20,
        // and -3.5 becomes -3.
        for (const Prefs& p : c.prefs)
            EXPECT_EQ(rectText(host.framePreferences(p.kind)), rectText(p.rect))
                << c.what << " " << int(p.kind);
    }
}

// A null group and a group with no records, in either pass, call nothing on the host, and leave
// the FindPanel preference at its default although the window sits at 1,2,3,4.
TEST_F(WindowLayout, NoGroupOrNoRecordsChangeNothing) {
    FakeHost host;
    host.openAlready(kFind, true, {1, 2, 3, 4});
    const WindowGroupClass empty{{}, QStringLiteral("empty")};
    for (const bool pass : {true, false}) {
        setGroup(host, nullptr, pass);
        setGroup(host, &empty, pass);
    }
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(host.framePreferences(kFind), (FrameRect{100, 780, 600, 250}));
}

TEST_F(WindowLayout, WaitsForANewWindowToRegister) {
    FakeHost host;
    // Each new window needs two settles, so the first pass waits through two after making the
    // FindPanel and two after making the document window, and only the second pass frames them.
    host.registerDelay = 2;
    const WindowGroupClass group{{record("FindPanel", "1", 1, 2, 3, 4), record("Document", "1", 5, 6, 7, 8)},
                                 {}};
    setGroup(host, &group, true);
    EXPECT_EQ(host.log, (QStringList{"make FindPanel", "show FindPanel", "settle", "settle",
                                     "new document window", "settle", "settle"}));
    host.log.clear();
    setGroup(host, &group, false);
    EXPECT_EQ(host.log, (QStringList{"frame FindPanel 1,2,3,4", "frame Document 5,6,7,8"}));

    // A window that never registers holds nothing up for ever.
    FakeHost stuck;
    // Far more turns than the wait allows, so this window never registers during the pass.
    stuck.registerDelay = kRegisterWaitTurns * 10;
    const WindowGroupClass find{{record("FindPanel", "1", 1, 2, 3, 4)}, {}};
    setGroup(stuck, &find, true);
    // The first pass stops waiting after exactly kRegisterWaitTurns settles.
    EXPECT_EQ(stuck.log.count(QStringLiteral("settle")), kRegisterWaitTurns);
}

TEST_F(WindowLayout, CapturesTheLayoutInOrder) {
    FakeHost host;
    // Right after launch: stored frames and "0" for every panel, the document window last.
    forPlefs::pStockPanelX = 42;
    // The name is kept as given, spaces included; the document record takes the frame passed in
    // and is recorded as shown.
    WindowGroupPtr group = captureGroup(host, QStringLiteral(" name "), {10.5, 20, 655, 400.25});
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Name, QStringLiteral(" name "));
    QStringList texts;
    for (const FrameClass& f : group->Frames)
        texts << f.Kind + QLatin1Char(' ') + f.Visible + QLatin1Char(' ') +
                     rectText({f.X, f.Y, f.Width, f.Height});
    EXPECT_EQ(texts, (QStringList{"ThemePanel 0 500,400,290,590", "CheckupPanel 0 140,170,330,570",
                                  "StockPanel 0 42,820,320,300", "FormatPanel 0 500,470,300,450",
                                  "FindPanel 0 100,780,600,250", "CodepointPanel 0 500,1390,300,220",
                                  "Document 1 10.5,20,655,400.25"}));

    // Open panels give their windows' frames; the theme panel its own flag, not its window.
    host.openAlready(kTheme, true, {1.25, 2, 3, 4});
    // The theme window is visible but its flag is false, and the capture records "0", showing that
    // it reads the flag.
    host.themeFlag = false;
    host.openAlready(kCheckup, false, {5, 6, 7, 8});
    host.openAlready(kFind, true, {9, 10, 11, 12.75});
    group = captureGroup(host, QString(), {0, 0, 1, 1});
    texts.clear();
    for (const FrameClass& f : group->Frames)
        texts << f.Kind + QLatin1Char(' ') + f.Visible + QLatin1Char(' ') +
                     rectText({f.X, f.Y, f.Width, f.Height});
    EXPECT_EQ(texts,
              (QStringList{"ThemePanel 0 1.25,2,3,4", "CheckupPanel 0 5,6,7,8", "StockPanel 0 42,820,320,300",
                           "FormatPanel 0 500,470,300,450", "FindPanel 1 9,10,11,12.75",
                           "CodepointPanel 0 500,1390,300,220", "Document 1 0,0,1,1"}));
    // Capturing asked the host only its const queries.
    EXPECT_TRUE(host.log.isEmpty()); // capturing changes nothing
}

TEST_F(WindowLayout, ApplyingACapturedLayoutPutsEveryWindowBack) {
    FakeHost host;
    // Set below the captured checkup height of 570, so applying the group raises nothing and the
    // round trip can compare equal.
    host.checkupMinimum = 100;
    host.openAlready(kDoc, true, {300.5, 200, 655, 400});
    host.openAlready(kTheme, true, {1, 2, 290, 590});
    host.openAlready(kCheckup, false, {3, 4, 330, 570});
    host.openAlready(kFind, true, {5.5, 6, 600, 250});
    // Captures the starting layout, taking the document's current frame as its frame.
    const WindowGroupPtr before = captureGroup(host, QStringLiteral("g"), host.frame(kDoc));

    // Move, show and hide things, and open a panel the group does not show.
    host.setFrame(kDoc, {0, 0, 100, 100});
    // These changes also append to the log, which this test never checks.
    host.setThemePanelIsVisible(false);
    host.show(kCheckup);
    host.setFrame(kFind, {9, 9, 9, 9});
    host.makePanel(kStock);
    host.show(kStock);

    setGroup(host, before.get(), true);
    setGroup(host, before.get(), false);
    // The stock panel, opened since and not shown by the group, is hidden again at the frame it
    // opened at, which is the stored frame the capture recorded for it.
    const WindowGroupPtr after = captureGroup(host, QStringLiteral("g"), host.frame(kDoc));
    // Both passes restore every frame, flag and visibility, so a fresh capture equals the first
    // one.
    EXPECT_EQ(*after, *before);
    // The stock panel is hidden again by the group but not closed.
    EXPECT_TRUE(host.exists(kStock));
}
