#!/usr/bin/env python3
"""Fails when a catalogue lacks the translation of an interface text.

Runs lupdate over the sources into a copy of each catalogue, so that the
catalogues in the source tree stay as they are, and lists every message of
the copy that has no finished translation: texts new in the code (missing
from the catalogue) and texts the catalogue holds unfinished. On success it
touches the stamp file; on failure it names the texts, says how to update the
catalogue, and exits with 1.

    check-translations.py --lupdate LUPDATE --work DIR --stamp FILE
        --update-command TEXT [--plural-only CATALOGUE ...] [CATALOGUE ...]
        -- LUPDATE_ARGUMENTS...

LUPDATE_ARGUMENTS are the sources and options that the update command gives
lupdate too; the check adds only the catalogue and absolute line numbers.
"""

import argparse
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

LANGUAGE_NAMES = {"de": "German", "en": "English"}


def message_key(context, message):
    comment = message.find("comment")
    return (context, message.findtext("source"), comment.text if comment is not None else None)


def messages(path):
    """(key, message element, location) of each current message of the catalogue at path."""
    root = ElementTree.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is not None and translation.get("type") in ("obsolete", "vanished"):
                continue
            location = message.find("location")
            where = ""
            if location is not None and location.get("filename"):
                where = os.path.normpath(os.path.join(os.path.dirname(path), location.get("filename")))
                if location.get("line"):
                    where += ":" + location.get("line")
            yield message_key(name, message), message, where


def finished(message):
    translation = message.find("translation")
    if translation is None or translation.get("type") == "unfinished":
        return False
    if message.get("numerus") == "yes":
        forms = translation.findall("numerusform")
        return bool(forms) and all((form.text or "").strip() for form in forms)
    return bool((translation.text or "").strip())


def language_name(path):
    code = (ElementTree.parse(path).getroot().get("language") or "").split("_")[0]
    return LANGUAGE_NAMES.get(code, code or "the catalogue's language")


def check(catalogue, plural_only, args, source_root):
    """The untranslated messages of the catalogue as printable lines."""
    os.makedirs(args.work, exist_ok=True)
    copy = os.path.join(args.work, os.path.basename(catalogue))
    shutil.copyfile(catalogue, copy)
    command = [args.lupdate, "-silent", "-locations", "absolute", "-no-obsolete"]
    if plural_only:
        command.append("-pluralonly")
    command += args.lupdate_arguments + ["-ts", copy]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit("lupdate failed on %s:\n%s" % (catalogue, run.stdout))
    if run.stdout.strip():
        # lupdate warns of texts it cannot read, such as a tr() in a class without Q_OBJECT.
        print(run.stdout.rstrip())
    known = {key for key, _, _ in messages(catalogue)}
    lines = []
    for key, message, where in messages(copy):
        if finished(message):
            continue
        context, source, comment = key
        state = "unfinished" if key in known else "missing from the catalogue"
        where = os.path.relpath(where, source_root) if where else "(no location)"
        text = source.replace("\n", "\\n")
        lines.append('  %s: [%s] "%s"%s  (%s)' % (where, context, text,
                                                  ' (comment "%s")' % comment if comment else "", state))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--work", required=True, help="folder for the updated copies")
    parser.add_argument("--stamp", required=True, help="file touched when every text is translated")
    parser.add_argument("--update-command", required=True, help="the command that updates the catalogues")
    parser.add_argument("--source-root", default=os.getcwd(), help="paths are printed relative to this folder")
    parser.add_argument("--plural-only", action="append", default=[],
                        help="a catalogue that holds only the texts with plural forms")
    parser.add_argument("catalogues", nargs="*")
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:split])
    args.lupdate_arguments = argv[split + 1:]

    if os.path.exists(args.stamp):
        os.remove(args.stamp)
    failed = False
    for catalogue, plural_only in [(c, False) for c in args.catalogues] + [(c, True) for c in args.plural_only]:
        lines = check(catalogue, plural_only, args, args.source_root)
        if not lines:
            continue
        failed = True
        shown = os.path.relpath(catalogue, args.source_root)
        kind = "text%s with plural forms" if plural_only else "interface text%s"
        print("%s: %d %s without %s translation:" % (shown, len(lines), kind % ("s" if len(lines) > 1 else ""),
                                                    language_name(catalogue)), file=sys.stderr)
        print("\n".join(lines), file=sys.stderr)
        print("Update the catalogue with\n    %s\nthen give each message that %s marks type=\"unfinished\" its %s "
              "text%s (in an editor, or with `linguist %s`), delete the mark, and build again."
              % (args.update_command, shown, language_name(catalogue),
                 " for every plural form" if plural_only else "", shown), file=sys.stderr)
    if failed:
        return 1
    with open(args.stamp, "w"):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
