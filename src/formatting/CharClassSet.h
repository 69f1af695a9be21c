// A character class of the conversions compiled once for a call, and when it is one bracket
// expression, its members as a table of code points, so that a conversion can decide what the
// class's patterns would match in one scan of the text.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Formatting {

class CharClassSet {
public:
    explicit CharClassSet(const QString& charClass);

    // The class compiles as a pattern of its own.
    bool compiles() const { return compiles_; }
    // It compiles and is a single bracket expression, "[" … "]": it matches one character,
    // whatever stands around it, and contains() answers for it.
    bool isPlain() const { return plain_; }
    // Whether the class matches the code point (a lone surrogate is matched as U+FFFD, as the
    // pattern engine matches it). Only for a plain class.
    bool contains(char32_t codePoint) const {
        return codePoint < 0x110000 && ((*bits_)[codePoint >> 6] >> (codePoint & 63)) & 1;
    }
    bool containsAnyOf(const QString& characters) const;
    // Whether a code point is a member of both plain classes.
    bool sharesMembersWith(const CharClassSet& other) const;

    // Whether the text is one bracket expression: "[", then up to the "]" that closes it, which is
    // its last character. Answers false where unsure (a quoted \Q…\E part).
    static bool isOneBracketExpression(const QString& charClass);

    struct Members {
        bool compiles = false;
        bool plain = false;
        std::vector<std::uint64_t> bits;
    };

private:
    bool compiles_ = false;
    bool plain_ = false;
    std::shared_ptr<const Members> members_;
    const std::vector<std::uint64_t>* bits_ = nullptr;
};

// The code point at pos and its length in UTF-16 units; a lone surrogate reads as U+FFFD.
inline char32_t codePointAt(const QChar* s, qsizetype n, qsizetype pos, int& length) {
    const char16_t u = s[pos].unicode();
    if (QChar::isHighSurrogate(u) && pos + 1 < n && QChar::isLowSurrogate(s[pos + 1].unicode())) {
        length = 2;
        return QChar::surrogateToUcs4(u, s[pos + 1].unicode());
    }
    length = 1;
    return QChar::isSurrogate(u) ? 0xFFFD : u;
}

// The code point that ends just before pos (pos > 0); a lone surrogate reads as U+FFFD.
inline char32_t codePointBefore(const QChar* s, qsizetype pos) {
    const char16_t u = s[pos - 1].unicode();
    if (QChar::isLowSurrogate(u) && pos >= 2 && QChar::isHighSurrogate(s[pos - 2].unicode()))
        return QChar::surrogateToUcs4(s[pos - 2].unicode(), u);
    return QChar::isSurrogate(u) ? 0xFFFD : u;
}

} // namespace Formatting
