#!/usr/bin/env python3
"""Writes the Font Awesome glyph names of the package's CSS as a QML
JavaScript library: one constant per icon, named in camel case
("arrows-h" becomes arrowsH), holding the glyph's character. A name that
begins with a digit gets a leading underscore, a JavaScript keyword a
trailing one ("try" becomes try_).

    fontawesome_glyphs.py FONT-AWESOME.CSS OUTPUT.js
"""
import re
import sys

RULE = re.compile(r'((?:\.fa-[a-z0-9-]+:before,?\s*)+)\{\s*content:\s*"\\([0-9a-fA-F]+)";\s*\}')
NAME = re.compile(r'\.fa-([a-z0-9-]+):before')
# Icon names that JavaScript keeps for itself get a trailing underscore.
RESERVED = set("""break case catch class const continue debugger default delete do else enum
export extends false finally for function if import in instanceof new null return super
switch this throw true try typeof var void while with yield let static implements interface
package private protected public""".split())


def camel_case(name):
    first, *rest = name.split('-')
    return first + ''.join(part[:1].upper() + part[1:] for part in rest)


def main(css_path, output_path):
    with open(css_path, encoding='utf-8') as css:
        text = css.read()
    glyphs = {}
    for selectors, codepoint in RULE.findall(text):
        for name in NAME.findall(selectors):
            glyphs[camel_case(name)] = int(codepoint, 16)
    if not glyphs:
        sys.exit('no glyphs found in ' + css_path)
    lines = ['.pragma library', '// Generated from ' + css_path + '; do not edit.']
    for name in sorted(glyphs):
        identifier = name if not name[0].isdigit() else '_' + name
        if identifier in RESERVED:
            identifier += '_'
        lines.append('var %s = "\\u%04x";' % (identifier, glyphs[name]))
    with open(output_path, 'w', encoding='utf-8') as output:
        output.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
