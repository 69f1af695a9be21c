// The one-scan forms of the class conversions, on classes compiled by the caller, so that a text
// cut into parts can be converted on several threads at once with the classes compiled once.
// Each gives what its conversion gives when the classes fit it (the fits... test below says so);
// none compiles a pattern or shows anything, and each works on any thread.
#pragma once

#include "formatting/CharClassSet.h"

#include <QString>

namespace FormattingMethods {

// The line-start and line-end rows: a plain class without CR or LF.
bool fitsLineScan(const Formatting::CharClassSet& wa);
// Every run of class members at a line start replaced by replacement.
QString lineStartsScan(const QString& text, const Formatting::CharClassSet& wa, const QString& replacement);
// Every run of class members before a line break or the end deleted.
QString lineEndsScan(const QString& text, const Formatting::CharClassSet& wa);

// Whitespace around brackets: every class compiles and is plain, and no whitespace is a bracket.
bool fitsBracketScan(const Formatting::CharClassSet& white, const Formatting::CharClassSet& opening,
                     const Formatting::CharClassSet& closing);
QString bracketScan(const QString& text, const Formatting::CharClassSet& white,
                    const Formatting::CharClassSet& opening, const Formatting::CharClassSet& closing);

// SPACE runs between full-width and other characters: a plain class without SPACE.
bool fitsSpacingScan(const Formatting::CharClassSet& fullWidth);
QString spacingScan(const QString& text, const Formatting::CharClassSet& fullWidth);

// Standalone runs of letters or digits: a plain class without ASCII letters or digits.
bool fitsRunScan(const Formatting::CharClassSet& fullWidth);
QString lettersUpToScan(const QString& text, int limit, const Formatting::CharClassSet& fullWidth);
QString singleDigitsScan(const QString& text, const Formatting::CharClassSet& fullWidth);
QString digitsNotTwoScan(const QString& text, const Formatting::CharClassSet& fullWidth);

} // namespace FormattingMethods
