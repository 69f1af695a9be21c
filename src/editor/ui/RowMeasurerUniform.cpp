// Text whose rows hold the same number of units wherever they start: a long run of digits or of one
// letter, which an edit before it shifts within its rows without moving a row start.
#include "editor/ui/RowMeasurer.h"

#include <algorithm>
#include <array>

std::uint64_t RowMeasurer::uniformKey(QStringView text, double wrapWidth) {
    if (text.isEmpty() || !enabled_ || reader_) return 0;
    const std::int32_t width = std::int32_t(std::min(wrapWidth, 1e6) * 64.0);
    Glyph first;
    std::int32_t bound = 0;
    int seen = -1; // no unit yet: a text may start with U+0000
    // ASCII characters already found alike: a run of digits looks each up once, not at every unit.
    std::array<bool, 128> alike{};
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == seen) continue; // alike the one before
        seen = u;
        if (u < 128) {
            if (alike[u]) continue;
            alike[u] = true;
        }
        // (A surrogate or a mark is never a plain character.)
        const Glyph& glyph = glyphOf(u);
        if (glyph.kind != Plain || glyph.glyphs != 1) return 0;
        if (first.kind == Unknown) {
            first = glyph;
            if (first.advance <= 0 || sureBreak(first.pair, first.pair) != 0) return 0;
        } else if (glyph.advance != first.advance || glyph.pair != first.pair ||
                   glyph.script != first.script) {
            return 0;
        }
        bound = std::max(bound, glyph.bound);
    }
    // A row holds `perRow` units when the last one's ink fits too, whichever it is; one more never fits.
    const std::int64_t perRow = width / first.advance;
    if (perRow < 1 || perRow * first.advance + bound > width) return 0;
    return std::uint64_t(std::uint32_t(first.advance)) | std::uint64_t(first.pair) << 32 |
           std::uint64_t(first.script) << 40 | std::uint64_t(1) << 48;
}
