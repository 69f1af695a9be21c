// Composition to NFC that leaves a fixed set of characters exactly as they are, and its helpers.
#pragma once

#include "text/TextServices.h"

#include <QString>
#include <QtGlobal>

#include <span>

typedef struct UNormalizer2 UNormalizer2; // ICU's C handle

namespace UnicodeNormalization {

// One entry of a protected class: a single code point (first == last) or a range.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The two protected classes, their entries in order: 75 entries (1,174 code points) kept by
// NFC_Safety, and the first 72 of them (617 code points) kept by NFC_SafetyMore.
std::span<const CodePointRange> protectedRangesSafety();
std::span<const CodePointRange> protectedRangesSafetyMore();

// The same classes as regular-expression bracket classes: "[\x{0340}\x{0341}…\x{0958}-\x{095F}…]".
QString kProtectedClassSafety();
QString kProtectedClassSafetyMore();

// The text in NFC, every protected character left as it was. The runs of text between protected
// characters are composed separately and joined, so nothing composes across a protected
// character and a combining mark after one stays. An empty text gives an empty text.
QString NFC_Safety(const QString& text);
// The same, written into `out` (whose room is reused, so that one string serves many texts):
// true with `out` holding the composed text, false when the text is already as NFC_Safety leaves
// it (`out` is then left as it was).
bool NFC_SafetyInto(QStringView text, QString& out);
QString NFC_SafetyMore(const QString& text);
// The text in NFC, nothing protected.
QString NFC(const QString& text);
// The text in the named form; only "NFC" (any letter case) is known, any other name leaves the
// text as it was.
QString Form(const QString& formName, const QString& text);

// A fresh random UUID in upper case without braces: 8-4-4-4-12 hexadecimal digits.
QString GetUUID();

// The text of the first match of `pattern` that starts at or after code point `position`, or an
// empty text (also for a pattern that does not compile). "^" and "$" also match at line breaks.
QString MachStr(const QString& subject, const QString& pattern, qint64 position, bool caseSensitive);
// Whether `pattern` matches at or after code point `position`, "^" and "$" anchored only at the
// start and end of the whole subject. A pattern that does not compile is reported to `failures`
// ("RegEx error: ") and gives false.
bool Mach_TreatAsOneLIne(const QString& subject, const QString& pattern, qint64 position, bool caseSensitive,
                         TextServices& failures);

// The text composed by the normaliser given, nothing protected (the protected forms use the same
// composition run by run). A text that needs no work is returned as it is (shared, not copied); a
// missing or failing normaliser leaves the text as it was.
QString composeWith(const UNormalizer2* normalizer, const QString& text);

} // namespace UnicodeNormalization
