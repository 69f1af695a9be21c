// The user's preferences: globals read once at launch from the preferences file and written at quit.
#pragma once

#include "shared/forAliasConvert.h"
#include "text/forNSColor.h"

#include <QString>
#include <QtGlobal>

namespace forPlefs {

// Not stored. The "Prefs Ver" found by the last read (0 when missing).
extern qint64 thisPrefsVer;

// Not stored here: the formatting engine's character classes, kept in its own file.
extern QString pCharClassWhitespacesA;
extern QString pCharClassWhitespacesB;
extern QString pCharClassFullWidthLeftBrackets;
extern QString pCharClassFullWidthRightBrackets;
extern QString pCharClassFullWidthChars;

// Stored preferences. Frames are four globals y, x, width, height in the window system's
// bottom-left coordinates (origin at the bottom-left of the primary screen, y upward).
extern qint64 pStockPanelY, pStockPanelX, pStockPanelWidth, pStockPanelHeight;
extern qint64 pThemeManageSheetWidth;
extern qint64 pThemeManageSheetHeight;
extern qint64 pFormatManageSheetWidth;
extern qint64 pFormatManageSheetHeight;
extern qint64 pFormatSheetWidth;
extern qint64 pFormatSheetHeight;
extern qint64 pFormattingPopupID;
extern bool pOpenReplaceAllWithLF;
extern bool pOpenConposite;
extern qint64 pOpenEncodingID; // the encoding's stored number (EncodingSetting::encodingFromStored)
extern qint64 pSaveLineBreaksID;
extern bool pSaveLineBreaksCP932CRLF;
extern bool pSaveForciblyAddTXT;
extern bool pSaveAttachEA;
extern qint64 pSaveEncodingID; // the encoding's stored number (EncodingSetting::encodingFromStored)
extern bool pSaveLineBreaksMacJPCR;
extern qint64 pWinY, pWinX, pWinWidth, pWinHeight;
extern bool pDocumentRunSelectOnly;
extern qint64 pThemePanelY, pThemePanelX, pThemePanelWidth, pThemePanelHeight;

// The editor snapshot: the theme of the document window that closed last.
extern QString pRecentThemeID;
extern QString pRecentParentThemeID;
extern Color pEditTextColor;
extern Color pEditBackColor;
extern QString pEditFontName;
extern double pEditFontSize;
extern double pEditLineSpacing;
extern Color pEditInvisiblesColor;
extern bool pEditShowInvisibles;
extern qint64 pEditInvisiblesFontID;
extern Color pEditSelectColor;
extern bool pEditSelectColorUseSystem;
extern qint64 pEditTabWidthBase;
extern qint64 pEditTabWidthCount;
extern Color pEditTabLinesColor;
extern bool pEditShowTabLines;
extern Color pEditInsertionPointColor;

// The file opened last.
extern AliasString pRecentUseFileAlias;

extern qint64 pFindWinY, pFindWinX, pFindWinWidth, pFindWinHeight;
extern double pFindFontSize;
extern bool pFindUseRegEx;
extern bool pFindIgnoreCase;
extern bool pFindWrapAround;
extern bool pFindOnlySelection;
extern QString pFindStr;
extern QString pFindReplaceStr;
extern qint64 pCheckupPanelY, pCheckupPanelX, pCheckupPanelWidth, pCheckupPanelHeight;
extern bool pCheckupCompositeOnUpdate;
extern qint64 pCheckupSplitterPos;
extern qint64 pCodepointPanelY, pCodepointPanelX, pCodepointPanelWidth, pCodepointPanelHeight;
extern qint64 pFormatPanelY, pFormatPanelX, pFormatPanelWidth, pFormatPanelHeight;
extern bool pNewDocPrioritizeReadingSpeed;
extern bool pNewDocLineWrapText;
extern qint64 pMarginLR;
extern qint64 pMarginTB;

// $XDG_CONFIG_HOME/quimbrel/<executable name>.ini, worked out at every call.
QString preferencesFilePath();

// Loads the preferences file into the globals and fills OpenRecent::arrOpenRecentFile with fresh
// aliases of the entries whose files still exist. Reads nothing when "Prefs Ver" is missing or
// below 6. A key that is missing or holds a malformed value leaves its global as it is.
void UserDefaultsRead();

// Stores the globals, the editor snapshot of AliveTheme::LastWindowThemeClass and the Open Recent
// entries whose files still exist, then flushes the file.
void UserDefaultsWrite();

// Puts every global of this module back to its value at process start.
void resetToDefaults();

} // namespace forPlefs
