#!/usr/bin/env python3
"""Writes a renamed copy of an OpenType font whose plain digits are its tabular ones.

Qt cannot switch OpenType features on, so counters, times and live figures would jitter as their
digits change width. The copy maps the code points 0-9 straight to the glyphs that the font's own
"tnum" substitution picks, and carries a family name of its own, so it never replaces the
installed original.

usage: derive-tabular-font.py SOURCE.otf TARGET.otf "Family Name"
"""

import sys

from fontTools.ttLib import TTFont

DIGITS = [ord(c) for c in "0123456789"]


def tabular_substitutions(font):
    """The glyph that "tnum" gives each glyph, from its single substitutions."""
    if "GSUB" not in font:
        return {}
    table = font["GSUB"].table
    mapping = {}
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag != "tnum":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = table.LookupList.Lookup[index]
            for subtable in lookup.SubTable:
                # An extension lookup wraps the real one.
                if lookup.LookupType == 7:
                    subtable = subtable.ExtSubTable
                for source, target in getattr(subtable, "mapping", {}).items():
                    mapping.setdefault(source, target)
    return mapping


def rename(font, family):
    legacy_subfamily = font["name"].getDebugName(2) or "Regular"
    subfamily = font["name"].getDebugName(17) or legacy_subfamily
    # Weights beyond regular and bold carry their weight in the legacy family name.
    ribbi = subfamily in ("Regular", "Italic", "Bold", "Bold Italic")
    postscript_family = "".join(ch for ch in family if ch.isalnum())
    names = {
        1: family if ribbi else f"{family} {subfamily}",
        2: legacy_subfamily,
        3: f"{postscript_family}-{subfamily.replace(' ', '')}",
        4: f"{family} {subfamily}",
        6: f"{postscript_family}-{subfamily.replace(' ', '')}",
        16: family,
        17: subfamily,
    }
    name_table = font["name"]
    # The typographic names of the original would name it again; ours replace them.
    name_table.names = [
        record for record in name_table.names if record.nameID not in (1, 3, 4, 6, 16, 17, 21, 22)
    ]
    for name_id, text in names.items():
        name_table.setName(text, name_id, 3, 1, 0x409)
        name_table.setName(text, name_id, 1, 0, 0)
    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff.topDictIndex[0]
        cff.fontNames = [names[6]]
        top.FamilyName = family
        top.FullName = names[4]


def derive(source, target, family):
    font = TTFont(source)
    substitutions = tabular_substitutions(font)
    changed = 0
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        for code in DIGITS:
            glyph = table.cmap.get(code)
            if glyph in substitutions:
                table.cmap[code] = substitutions[glyph]
                changed += 1
    if changed == 0:
        raise SystemExit(f"{source}: no tabular digits to map")
    # Some weights draw one tabular digit a few units narrower than the rest; the widest
    # advance holds for all of them, so a figure never moves as it counts.
    metrics = font["hmtx"].metrics
    glyphs = {font.getBestCmap()[code] for code in DIGITS}
    widest = max(metrics[glyph][0] for glyph in glyphs)
    for glyph in glyphs:
        metrics[glyph] = (widest, metrics[glyph][1])
    rename(font, family)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    derive(sys.argv[1], sys.argv[2], sys.argv[3])
