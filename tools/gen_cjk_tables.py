#!/usr/bin/env python3
"""Writes src/formatting/CjkTables.cpp: the tables of the CJK ideograph and punctuation conversions.

Run from the repository root: python3 tools/gen_cjk_tables.py
The Kangxi radicals, the standardized variation sequences of the CJK compatibility ideographs and
the vertical punctuation come from the Unicode character database of Python's unicodedata by the
rules below; the CJK Radicals Supplement rows and the Adobe-Japan1 rows are lists of our own.
"""
import unicodedata
import sys

OUT = "src/formatting/CjkTables.cpp"

# CJK Radicals Supplement (and two compatibility ideographs) to ideographs, in table order.
SUPPLEMENT = """2EE9>9EC4 2EE4>9B3C 2EF2>4E80 2EC1>864E 2EED>6B6F 2EC4>897F 2ED8>9752 2EEB>6589 2ED1>9577
2EE8>9EA6 2E9F>6BCD 2E92>5DF3 2EA0>6C11 2EEF>7ADC 2E8E>5140 2E90>5C22 2E93>5E7A 2E94>5F51 2E99>6535
2E9B>65E1 2EBD>26951 2EDF>98E0 2EDE>2967F 2E97>38FA 2E85>4EBB 2EC3>8980 2ECA>27FB7 2EAE>25AD7
2EAA>24D14 2EB9>8002 2E87>20628 2F82C>20984 2E8B>353E 2F8DB>233CC 2EA6>4E2C 2EB3>2626A 2EBE>8279
2EBF>FA5E 2EC0>FA5D 2E83>4E5A 2E89>5202 2E8F>5C23 2E96>5FC4 2E98>624C 2EA1>6C35 2EA3>706C 2EA8>72AD
2EAD>793B 2EB2>7F52 2EAB>7F52 2EB1>7F53 2EC2>8864 2ECD>8FB6 2ED2>9578 2ED6>961D 2ECF>961D 2EA4>FA49
2ECC>FA66 2E9E>6B7A"""

# Kangxi radicals whose Japanese ideograph differs from the compatibility decomposition.
KANGXI_JAPANESE = {0x2F3E: 0x6238, 0x2FCA: 0x9ED2}

# CJK compatibility ideograph to the Adobe-Japan1 ideographic variation sequence of the same glyph.
ADOBE = """F9A2>5EC9+E0100 F9C3>907C+E0101 F9D0>985E+E0100 F9DC>9686+E0101 F9EC>6EBA+E0101 F91D>6B04+E0100
F91F>862D+E0101 F95F>5BE7+E0100 F99A>9023+E0100 F909>5951+E0101 F928>5ECA+E0101 F929>6717+E0100
F936>865C+E0100 F970>6BBA+E0100 F983>65C5+E0101 F992>6F23+E0100 F993>7149+E0100 F999>84EE+E0100
FA1A>7965+E0100 FA1B>798F+E0101 FA1C>9756+E0101 FA1D>7CBE+E0100 FA1E>7FBD+E0100 FA2A>98EF+E0100
FA2B>98FC+E0101 FA2C>9928+E0101 FA2D>9DB4+E0100 FA03>7CD6+E0100 FA3A>58A8+E0100 FA3B>5C64+E0101
FA3C>5C6E+E0100 FA3D>6094+E0100 FA3E>6168+E0101 FA3F>618E+E0100 FA4A>7422+E0100 FA4B>7891+E0100
FA4C>793E+E0101 FA4D>7949+E0101 FA4E>7948+E0100 FA4F>7950+E0100 FA5A>7F72+E0100 FA5B>8005+E0101
FA5C>81ED+E0101 FA5D>8279+E0101 FA5E>8279+E0102 FA5F>8457+E0101 FA6A>983B+E0100 FA6B>6075+E0101
FA6C>242EE+E0101 FA6D>8218+E0101 FA10>585A+E0101 FA12>6674+E0100 FA15>51DE+E0101 FA16>732A+E0100
FA17>76CA+E0101 FA18>793C+E0101 FA19>795E+E0100 FA20>8612+E0102 FA22>8AF8+E0100 FA25>9038+E0102
FA26>90FD+E0100 FA30>4FAE+E0101 FA31>50E7+E0101 FA32>514D+E0101 FA33>52C9+E0100 FA34>52E4+E0101
FA35>5351+E0100 FA36>559D+E0101 FA37>5606+E0100 FA38>5668+E0101 FA39>5840+E0101 FA40>61F2+E0103
FA41>654F+E0100 FA42>65E2+E0100 FA43>6691+E0101 FA44>6885+E0100 FA45>6D77+E0100 FA46>6E1A+E0100
FA47>6F22+E0101 FA48>716E+E0100 FA49>722B+E0101 FA50>7956+E0101 FA51>795D+E0100 FA52>798D+E0100
FA53>798E+E0101 FA54>7A40+E0100 FA55>7A81+E0101 FA56>7BC0+E0101 FA57>7DF4+E0100 FA58>7E09+E0101
FA59>7E41+E0101 FA60>8910+E0101 FA61>8996+E0101 FA62>8B01+E0100 FA63>8B39+E0100 FA64>8CD3+E0100
FA65>8D08+E0101 FA66>8FB6+E0101 FA67>9038+E0101 FA68>96E3+E0100 FA69>97FF+E0101 2F8A6>6148+E0101
2F8AC>61B2+E0101 2F8B2>6210+E0101 2F8B6>62D4+E0100 2F8D3>5195+E0100 2F8DB>675E+E0101 2F8DC>6753+E0101
2F8E1>6852+E0100 2F8E5>681F+E0101 2F8EA>69EA+E0101 2F8ED>6ADB+E0100 2F8FC>6CBF+E0100 2F9D0>8AED+E0100
2F9DE>8ED4+E0100 2F9DF>8F38+E0101 2F9F4>5DB2+E0100 2F80F>5154+E0100 2F81A>51AC+E0100 2F82C>20984+E0100
2F83F>5468+E0100 2F86D>5BC3+E0101 2F89A>5F6B+E0101 2F90B>6ECB+E0101 2F90F>6F6E+E0100 2F91A>70AD+E0101
2F96C>7D63+E0101 2F804>4F60+E0101 2F815>518D+E0100 2F818>51A4+E0101 2F822>5272+E0100 2F828>52FA+E0100
2F833>537F+E0100 2F846>5584+E0101 2F852>57CE+E0100 2F862>59EC+E0101 2F873>5C06+E0100 2F877>5C60+E0101
2F884>5DFD+E0100 2F899>5F62+E0101 2F903>6D69+E0101 2F920>7228+E0100 2F921>7235+E0100 2F945>771E+E0100
2F947>771F+E0101 2F995>82BD+E0100"""

# Vertical forms whose horizontal character is not their decomposition (or its full-width form).
VERTICAL_OWN = {0xFE31: 0x2015, 0xFE32: 0x2010, 0xFE34: 0xFE4F}


def fail(message):
    sys.exit("gen_cjk_tables: " + message)


def decomposition(cp):
    """(tag or None, [code points])"""
    d = unicodedata.decomposition(chr(cp))
    if not d:
        return None, []
    parts = d.split()
    tag = parts.pop(0) if parts[0].startswith("<") else None
    return tag, [int(p, 16) for p in parts]


def radicals():
    rows = []
    for cp in range(0x2F00, 0x2FD6):
        tag, target = decomposition(cp)
        if tag != "<compat>" or len(target) != 1:
            fail("Kangxi radical U+%04X has no single compatibility decomposition" % cp)
        rows.append((cp, KANGXI_JAPANESE.get(cp, target[0])))
    for pair in SUPPLEMENT.split():
        s, t = pair.split(">")
        rows.append((int(s, 16), int(t, 16)))
    if len(rows) != 273 or len({s for s, _ in rows}) != 273:
        fail("radical table: %d rows" % len(rows))
    return rows


def variation_sequences():
    compat = [cp for cp in list(range(0xF900, 0xFADA)) + list(range(0x2F800, 0x2FA1E))
              if unicodedata.name(chr(cp), "").startswith("CJK COMPATIBILITY IDEOGRAPH")
              and decomposition(cp)[0] is None and len(decomposition(cp)[1]) == 1]
    seen = {}
    rows = []
    for cp in compat:  # code-point order: the first of a base takes VS1
        base = decomposition(cp)[1][0]
        n = seen.get(base, 0)
        seen[base] = n + 1
        rows.append((base, 0xFE00 + n, cp))
    rows.sort()
    counts = [sum(1 for r in rows if r[1] == 0xFE00 + i) for i in range(3)]
    small = sum(1 for r in rows if r[2] < 0x10000)
    if len(rows) != 1002 or counts != [902, 88, 12] or small != 460:
        fail("variation sequences: %d rows, %s, %d in the BMP" % (len(rows), counts, small))
    if rows[0] != (0x349E, 0xFE00, 0x2F80C) or rows[1] != (0x34B9, 0xFE00, 0x2F813) or \
            rows[2] != (0x34BB, 0xFE00, 0x2F9CA) or rows[-1] != (0x2A600, 0xFE00, 0x2FA1D):
        fail("variation sequences: unexpected first or last rows")
    return rows


def adobe():
    rows = []
    for pair in ADOBE.split():
        c, seq = pair.split(">")
        base, sel = seq.split("+")
        rows.append((int(c, 16), int(base, 16), int(sel, 16)))
    counts = [sum(1 for r in rows if r[2] == 0xE0100 + i) for i in range(4)]
    if len(rows) != 146 or counts != [73, 69, 3, 1] or len({r[0] for r in rows}) != 146:
        fail("Adobe table: %d rows, %s" % (len(rows), counts))
    for c, base, _ in rows:
        if decomposition(c)[1] != [base] and (c, base) != (0x2F82C, 0x20984):
            fail("Adobe table: U+%04X is not based on its decomposition" % c)
    return rows


def vertical():
    rows = []
    for cp in list(range(0xFE10, 0xFE1A)) + list(range(0xFE30, 0xFE49)):
        if cp in (0xFE45, 0xFE46):
            continue
        tag, target = decomposition(cp)
        if tag != "<vertical>" or len(target) != 1:
            fail("vertical form U+%04X has no single decomposition" % cp)
        t = target[0] + 0xFEE0 if target[0] < 0x80 else target[0]
        rows.append((cp, VERTICAL_OWN.get(cp, t)))
    if len(rows) != 33:
        fail("vertical table: %d rows" % len(rows))
    return rows


def u32(cps):
    return 'U"' + "".join("\\U%08X" % cp for cp in cps) + '"'


def u32_lines(cps, per_line=8):
    chunks = [cps[i:i + per_line] for i in range(0, len(cps), per_line)]
    return "\n".join("    " + u32(chunk) for chunk in chunks)


def main():
    rad = radicals()
    svs = variation_sequences()
    ivs = adobe()
    ver = vertical()
    out = []
    out.append("// Generated by tools/gen_cjk_tables.py from the Unicode character database (Unicode %s) and"
               % unicodedata.unidata_version)
    out.append("// the script's own lists. Do not edit: change the script and run it again.")
    out.append("// clang-format off")
    out.append('#include "formatting/CjkTables.h"')
    out.append("")
    out.append("namespace Formatting::CjkTables {")
    out.append("")
    out.append("// Radicals and the ideographs they become, two equally long lists.")
    out.append("const std::u32string_view radicalFrom =\n" + u32_lines([s for s, _ in rad]) + ";")
    out.append("const std::u32string_view radicalTo =\n" + u32_lines([t for _, t in rad]) + ";")
    out.append("")
    out.append("// Standardized variation sequence, TAB, compatibility ideograph; one row per line.")
    out.append("const std::u32string_view variationSequences =\n" +
               "\n".join("    " + u32([b, s, 9, c, 10]) for b, s, c in svs) + ";")
    out.append("")
    out.append("// Compatibility ideograph, TAB, Adobe-Japan1 variation sequence; one row per line.")
    out.append("const std::u32string_view adobeSequences =\n" +
               "\n".join("    " + u32([c, 9, b, s, 10]) for c, b, s in ivs) + ";")
    out.append("")
    out.append("// Vertical presentation forms and their horizontal characters, two equally long lists.")
    out.append("const std::u32string_view verticalFrom =\n" + u32_lines([s for s, _ in ver]) + ";")
    out.append("const std::u32string_view verticalTo =\n" + u32_lines([t for _, t in ver]) + ";")
    out.append("")
    out.append("} // namespace Formatting::CjkTables")
    out.append("// clang-format on")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
