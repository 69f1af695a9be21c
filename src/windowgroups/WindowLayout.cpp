// Applying and capturing window groups.
#include "windowgroups/WindowLayout.h"
#include "shared/forPlefs.h"
#include "themes/Theme.h"

#include <algorithm>
#include <cmath>

namespace RegisterFrame {
namespace {

// Pairs each window kind with its file text; kindText and kindOf both search this table.
struct KindName {
    WindowKind kind;
    const char* text;
};
// Table order is only the search order; the order of a captured group comes from kCaptureOrder.
constexpr KindName kKindNames[] = {
    {WindowKind::Document, "Document"},
    {WindowKind::ThemePanel, "ThemePanel"},
    {WindowKind::CheckupPanel, "CheckupPanel"},
    {WindowKind::StockPanel, "StockPanel"},
    {WindowKind::FormatPanel, "FormatPanel"},
    {WindowKind::FindPanel, "FindPanel"},
    {WindowKind::CodepointPanel, "CodepointPanel"},
};

// The four frame globals of a window, in the order x, y, width, height.
std::array<qint64*, 4> preferenceGlobals(WindowKind kind) {
    using namespace forPlefs;
    switch (kind) {
    case WindowKind::Document:
        return {&pWinX, &pWinY, &pWinWidth, &pWinHeight};
    case WindowKind::ThemePanel:
        return {&pThemePanelX, &pThemePanelY, &pThemePanelWidth, &pThemePanelHeight};
    case WindowKind::CheckupPanel:
        return {&pCheckupPanelX, &pCheckupPanelY, &pCheckupPanelWidth, &pCheckupPanelHeight};
    case WindowKind::StockPanel:
        return {&pStockPanelX, &pStockPanelY, &pStockPanelWidth, &pStockPanelHeight};
    case WindowKind::FormatPanel:
        return {&pFormatPanelX, &pFormatPanelY, &pFormatPanelWidth, &pFormatPanelHeight};
    case WindowKind::FindPanel:
        return {&pFindWinX, &pFindWinY, &pFindWinWidth, &pFindWinHeight};
    case WindowKind::CodepointPanel:
        return {&pCodepointPanelX, &pCodepointPanelY, &pCodepointPanelWidth, &pCodepointPanelHeight};
    }
    // Reached only for a value outside the enum, which then uses the document window's globals.
    return {&pWinX, &pWinY, &pWinWidth, &pWinHeight};
}

// NaN becomes 0, and anything beyond ±kFrameValueLimit, infinities included, is held at the limit;
// for example 2e7 → 16777215 and -inf → -16777215.
double heldFrameValue(double value) {
    if (std::isnan(value)) return 0;
    return std::clamp(value, -kFrameValueLimit, kFrameValueLimit);
}

// A new window registers while it opens; the wait is bounded all the same, so that a window
// that never registers cannot hold the program.
void waitUntilRegistered(WindowHost& host, WindowKind kind) {
    // At most kRegisterWaitTurns settles; the loop ends on the first test that finds the window
    // registered.
    for (int turn = 0; turn < kRegisterWaitTurns && !host.exists(kind); ++turn)
        host.settle();
}

// The checkup panel never gets a frame lower than its minimum height, and its stored height
// follows.
void raiseToCheckupMinimum(WindowHost& host, FrameRect& rect) {
    // The minimum is read from the registered panel, so this is only called once the checkup panel
    // exists.
    const double minimum = host.checkupMinimumHeight();
    if (rect.Height >= minimum) return;
    rect.Height = minimum;
    FrameRect stored = host.framePreferences(WindowKind::CheckupPanel);
    // Overwrites the height that setGroup just stored from the record, so the stored height is
    // never below the minimum either.
    stored.Height = Theme::truncateToInteger(minimum);
    host.setFramePreferences(WindowKind::CheckupPanel, stored);
}

// First pass: with no current document window, one is made and waited for. Second pass: the
// existing window gets the record's frame. An existing window is left alone on the first pass.
void applyDocumentRecord(WindowHost& host, const FrameRect& rect, bool firstPass) {
    if (!host.exists(WindowKind::Document)) {
        // The new window opens at the frame preferences, which already hold this record's frame.
        host.newDocumentWindow();
        waitUntilRegistered(host, WindowKind::Document);
    } else if (!firstPass) {
        host.setFrame(WindowKind::Document, rect);
    }
}

// Registered and shown: the first pass shows it and the second sets its frame. Registered and
// hidden: the first pass hides it, and the second does nothing. Not registered: a panel recorded
// visible is made and shown on the first pass. By the second pass it is registered, so it takes
// the first branch and gets its frame.
void applyPanelRecord(WindowHost& host, WindowKind kind, FrameRect rect, bool visible, bool firstPass) {
    const bool theme = kind == WindowKind::ThemePanel;
    const bool checkup = kind == WindowKind::CheckupPanel;
    // The checkup height is raised before either pass uses `rect`, so neither setFrame nor a
    // stored frame falls below its minimum.
    if (checkup && host.exists(kind)) raiseToCheckupMinimum(host, rect);
    if (host.exists(kind)) {
        if (visible) {
            if (!firstPass) {
                host.setFrame(kind, rect);
                return;
            }
            // The theme panel is shown through its own flag as well as by show, so its flag and
            // its window agree.
            if (theme) host.setThemePanelIsVisible(true);
            host.show(kind);
        } else if (firstPass) {
            if (theme) {
                // The theme panel is hidden only through its flag, which hides it; other panels
                // are hidden directly.
                host.setThemePanelIsVisible(false);
            } else {
                host.hide(kind);
                if (checkup) host.resetCheckupPanel();
            }
            // Lets the hiding take effect before later records are applied.
            host.settle();
        }
        return;
    }
    // Not registered: a panel recorded hidden stays closed and opens at the stored frame later.
    if (!visible || !firstPass) return;
    // The checkup panel is made first so that its minimum height can be read; makePanel then finds
    // the instance and makes no second one.
    if (checkup) {
        host.makePanel(kind);
        raiseToCheckupMinimum(host, rect);
    }
    host.makePanel(kind);
    host.show(kind);
    if (theme) host.setThemePanelIsVisible(true);
    waitUntilRegistered(host, kind);
}

} // namespace

QString kindText(WindowKind kind) {
    for (const KindName& entry : kKindNames)
        if (entry.kind == kind) return QString::fromLatin1(entry.text);
    // Empty for a value outside the table.
    return {};
}

std::optional<WindowKind> kindOf(const QString& text) {
    for (const KindName& entry : kKindNames)
        if (text.compare(QLatin1String(entry.text), Qt::CaseInsensitive) == 0) return entry.kind;
    return std::nullopt;
}

FrameRect WindowHost::framePreferences(WindowKind kind) const {
    const std::array<qint64*, 4> globals = preferenceGlobals(kind);
    // The qint64 globals become doubles; the setter below truncates them back.
    return {double(*globals[0]), double(*globals[1]), double(*globals[2]), double(*globals[3])};
}

void WindowHost::setFramePreferences(WindowKind kind, const FrameRect& rect) {
    const std::array<qint64*, 4> globals = preferenceGlobals(kind);
    *globals[0] = Theme::truncateToInteger(rect.X);
    *globals[1] = Theme::truncateToInteger(rect.Y);
    *globals[2] = Theme::truncateToInteger(rect.Width);
    *globals[3] = Theme::truncateToInteger(rect.Height);
}

FrameRect appliedRect(const FrameClass& record) {
    return {heldFrameValue(record.X), heldFrameValue(record.Y), heldFrameValue(record.Width),
            heldFrameValue(record.Height)};
}

// A null group does nothing. Records are applied in file order, so a file may list a window twice,
// and the later record wins.
void setGroup(WindowHost& host, const WindowGroupClass* group, bool firstPass) {
    if (!group) return;
    for (const FrameClass& record : group->Frames) {
        const std::optional<WindowKind> kind = kindOf(record.Kind);
        // An unknown kind text is skipped entirely; nothing is stored for it.
        if (!kind) continue;
        const FrameRect rect = appliedRect(record);
        // Stored before applying, because a window made now opens at its frame preferences and so
        // at this record's frame.
        host.setFramePreferences(*kind, rect);
        if (*kind == WindowKind::Document)
            applyDocumentRecord(host, rect, firstPass);
        else
            applyPanelRecord(host, *kind, rect, record.Visible == QLatin1String("1"), firstPass);
    }
}

WindowGroupPtr captureGroup(const WindowHost& host, const QString& name, const FrameRect& documentFrame) {
    auto group = std::make_shared<WindowGroupClass>();
    group->Name = name;
    // Six panels, then the document window, so every captured group holds seven records.
    for (const WindowKind kind : kCaptureOrder) {
        FrameRect rect;
        bool visible = false;
        if (kind == WindowKind::Document) {
            rect = documentFrame;
            visible = true;
        } else if (host.exists(kind)) {
            rect = host.frame(kind);
            visible =
                kind == WindowKind::ThemePanel ? host.themePanelIsVisible() : host.isWindowVisible(kind);
        } else {
            // An unregistered panel reports its stored frame and is recorded hidden.
            rect = host.framePreferences(kind);
        }
        group->Frames.append(FrameClass{kindText(kind), rect.X, rect.Y, rect.Width, rect.Height,
                                        visible ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return group;
}

} // namespace RegisterFrame
