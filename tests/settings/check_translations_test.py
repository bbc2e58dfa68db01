#!/usr/bin/env python3
"""The translation check of the build, on a small source tree of its own.

    check_translations_test.py CHECK_SCRIPT LUPDATE

A QML text and a C++ text missing from the catalogue, an unfinished one and a
plural text without its English forms fail the check, which names each of
them and the update command, and leaves the catalogues as they were; once all
are translated the check passes and touches its stamp.
"""

import os
import subprocess
import sys
import tempfile

CHECK, LUPDATE = sys.argv[1], sys.argv[2]
UPDATE = "cmake --build build --target update_translations"

QML = """import QtQuick 2.12
Text {
    text: qsTr("Show the scale bar")
    property string other: qsTr("Export %n track(s)", "", 2)
}
"""

CPP = """#include <QObject>
class Page : public QObject
{
    Q_OBJECT
public:
    QString title() const { return tr("Track manager"); }
    QString unit() const { return tr("km", "kilometers"); }
};
"""


def catalogue(language, messages):
    body = ""
    for context, source, translation in messages:
        if isinstance(translation, tuple):
            forms = "".join("<numerusform>%s</numerusform>" % form for form in translation)
            body += ('<context><name>%s</name><message numerus="yes"><source>%s</source>'
                     '<translation>%s</translation></message></context>\n' % (context, source, forms))
        else:
            state = ' type="unfinished"' if translation is None else ""
            comment = "<comment>kilometers</comment>" if source == "km" else ""
            body += ('<context><name>%s</name><message><source>%s</source>%s<translation%s>%s</translation>'
                     '</message></context>\n' % (context, source, comment, state, translation or ""))
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'
            '<TS version="2.1" language="%s" sourcelanguage="en">\n%s</TS>\n' % (language, body))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def run_check(root):
    stamp = os.path.join(root, "build", "checked.stamp")
    result = subprocess.run(
        [sys.executable, CHECK, "--lupdate", LUPDATE, "--work", os.path.join(root, "build", "work"),
         "--stamp", stamp, "--update-command", UPDATE, "--source-root", root,
         os.path.join(root, "translations", "app_de.ts"),
         "--plural-only", os.path.join(root, "translations", "app_en.ts"),
         "--", "-extensions", "cpp,h,qml", os.path.join(root, "src")],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result, os.path.exists(stamp)


def expect(condition, what, output=""):
    if not condition:
        sys.exit("FAIL: %s\n%s" % (what, output))


def main():
    with tempfile.TemporaryDirectory() as root:
        write(os.path.join(root, "src", "qml", "Page.qml"), QML)
        write(os.path.join(root, "src", "app", "Page.h"), CPP)
        german = os.path.join(root, "translations", "app_de.ts")
        english = os.path.join(root, "translations", "app_en.ts")
        # "Show the scale bar" and the plural text are missing, "Track manager" is unfinished.
        write(german, catalogue("de_DE", [("Page", "Track manager", None), ("Page", "km", "km")]))
        write(english, catalogue("en_US", []))
        before = {path: open(path, encoding="utf-8").read() for path in (german, english)}

        result, stamped = run_check(root)
        output = result.stderr + result.stdout
        expect(result.returncode == 1, "a catalogue with untranslated texts passes", output)
        expect(not stamped, "the failed check leaves its stamp", output)
        for line in ('src/qml/Page.qml:3: [Page] "Show the scale bar"  (missing from the catalogue)',
                     '[Page] "Export %n track(s)"  (missing from the catalogue)',
                     '[Page] "Track manager"  (unfinished)',
                     "translations/app_de.ts: 3 interface texts without German translation:",
                     "translations/app_en.ts: 1 text with plural forms without English translation:",
                     UPDATE):
            expect(line in output, "the message does not say: " + line, output)
        expect('"km"' not in output, "a translated text is named", output)
        for path, text in before.items():
            expect(open(path, encoding="utf-8").read() == text, "the check rewrote " + path)

        write(german, catalogue("de_DE", [("Page", "Track manager", "Track-Verwaltung"), ("Page", "km", "km"),
                                          ("Page", "Show the scale bar", "Maßstabsleiste anzeigen"),
                                          ("Page", "Export %n track(s)",
                                           ("%n Track exportieren", "%n Tracks exportieren"))]))
        write(english, catalogue("en_US", [("Page", "Export %n track(s)", ("Export %n track", "Export %n tracks"))]))
        result, stamped = run_check(root)
        output = result.stderr + result.stdout
        expect(result.returncode == 0, "a complete catalogue fails", output)
        expect(stamped, "the passed check leaves no stamp", output)

        # An empty plural form is no translation either.
        write(german, catalogue("de_DE", [("Page", "Track manager", "Track-Verwaltung"), ("Page", "km", "km"),
                                          ("Page", "Show the scale bar", "Maßstabsleiste anzeigen"),
                                          ("Page", "Export %n track(s)", ("%n Track exportieren", ""))]))
        result, stamped = run_check(root)
        output = result.stderr + result.stdout
        expect(result.returncode == 1 and '"Export %n track(s)"  (unfinished)' in output,
               "an empty plural form passes", output)
    print("PASS")


if __name__ == "__main__":
    main()
