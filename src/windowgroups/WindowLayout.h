// Applying a window group to the windows and capturing the present layout as one, against a small
// interface to the windows so that the rules run the same with real windows and in tests.
#pragma once

#include "windowgroups/RegisterFrame.h"

#include <QString>

#include <array>
#include <optional>

namespace RegisterFrame {

// The windows a group can hold, in the order a captured group lists them (the document window
// last, so that one a group has to make is made after the panels).
enum class WindowKind {
    ThemePanel,
    CheckupPanel,
    StockPanel,
    FormatPanel,
    FindPanel,
    CodepointPanel,
    Document
};
inline constexpr std::array<WindowKind, 7> kCaptureOrder = {
    WindowKind::ThemePanel, WindowKind::CheckupPanel,   WindowKind::StockPanel, WindowKind::FormatPanel,
    WindowKind::FindPanel,  WindowKind::CodepointPanel, WindowKind::Document};

// "Document", "ThemePanel", "CheckupPanel", "StockPanel", "FormatPanel", "FindPanel",
// "CodepointPanel".
QString kindText(WindowKind kind);
// The window a record's kind text names, letter case ignored; none for any other text.
std::optional<WindowKind> kindOf(const QString& text);

// A window frame in stored form: origin at the bottom-left of the primary screen, y upward.
struct FrameRect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    bool operator==(const FrameRect&) const = default;
};

// What applying and capturing need of the windows. The document window is the current one; a
// panel "exists" while it is registered (from its opening until it closes for real: hiding it
// keeps it registered).
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Whether the panel is registered, or whether a document window is current.
    virtual bool exists(WindowKind kind) const = 0;
    // The panel's single instance: when there is none, one is made and opened at its frame
    // preferences (never below its minimum size), which registers it. Shows nothing by itself.
    virtual void makePanel(WindowKind kind) = 0;
    // A new untitled document window at the document-window frame preferences (moved onto a
    // screen, never below its minimum size); it becomes current while it opens.
    virtual void newDocumentWindow() = 0;
    // Shows a registered panel's window and brings it to the front of the panels.
    virtual void show(WindowKind kind) = 0;
    // Hides a registered panel's window without closing it.
    virtual void hide(WindowKind kind) = 0;
    // The theme panel's own visibility flag, through which every showing and hiding of that panel
    // goes (setting it false hides the panel).
    virtual bool themePanelIsVisible() const = 0;
    virtual void setThemePanelIsVisible(bool visible) = 0;
    // Whether a registered panel's window is visible.
    virtual bool isWindowVisible(WindowKind kind) const = 0;
    // The checkup panel back to its empty state (no results, default labels).
    virtual void resetCheckupPanel() = 0;
    // The registered checkup panel's present minimum height, which its splitter changes.
    virtual double checkupMinimumHeight() const = 0;
    // The window's frame, and setting it exactly as given (the host keeps it on a screen).
    virtual FrameRect frame(WindowKind kind) const = 0;
    virtual void setFrame(WindowKind kind, const FrameRect& rect) = 0;
    // Lets the window system catch up: one turn of the event loop, never a sleep. Used after
    // hiding a panel and while waiting for a new window to register.
    virtual void settle() = 0;

    // The window's frame preferences (the forPlefs frame globals unless a host keeps its own).
    virtual FrameRect framePreferences(WindowKind kind) const;
    virtual void setFramePreferences(WindowKind kind, const FrameRect& rect);
};

// Turns of the event loop a wait for a new window to register may take; windows register while
// they open, so the first test normally ends it.
inline constexpr int kRegisterWaitTurns = 100;

// Largest distance from the origin a frame value keeps; values further out (and infinities) are
// held to it, a value that is not a number counts as 0. No screen reaches it, and a window system
// given it cannot overflow.
inline constexpr double kFrameValueLimit = 16777215.0;

// The rectangle a record applies: its four values, each held as kFrameValueLimit says.
FrameRect appliedRect(const FrameClass& record);

// One pass of applying `group`: the first (`firstPass` true) makes, shows and hides the windows,
// the second sets the frames of the windows that are shown. Every record of a known kind also
// stores its frame, each value truncated toward zero, in its window's frame preferences; records
// of other kinds are skipped. Callers run both passes, one right after the other.
void setGroup(WindowHost& host, const WindowGroupClass* group, bool firstPass);

// The present layout as a group named `name` (unchanged): the six panels and then the document
// window at `documentFrame`. A registered panel gives its window frame and "1" or "0" as it is
// shown (the theme panel by its own flag); a panel that is not registered gives its frame
// preferences and "0"; the document window always "1".
WindowGroupPtr captureGroup(const WindowHost& host, const QString& name, const FrameRect& documentFrame);

} // namespace RegisterFrame
