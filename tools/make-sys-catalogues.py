#!/usr/bin/python3
# Writes the system module's catalogues (share/corvane/translations/sys.*.ts):
# every text the system scripts show (message boxes, questions, dialogs, labels,
# logs of the forms), the texts of its forms, the aliases of its actions and
# tables, and the messages the program's administration and main-window code
# shows. Spanish is the source language: sys.es.ts carries the source texts as
# translations, the other catalogues carry the source texts untranslated.
# Run by hand after a message changes: tools/make-sys-catalogues.py
# With --check it writes nothing and fails when a catalogue lacks a text.
import ast
import glob
import os
import re
import sys
from xml.sax import saxutils
from xml.sax.saxutils import escape

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARE = os.path.join(TOP, "share", "corvane")
LANGS = ["ca", "de", "en", "es", "eu", "fr", "gl", "it", "pt", "untranslated"]

# Calls whose text arguments the user sees.
SHOWN = {"warning", "critical", "information", "question", "infoMsgBox", "warnMsgBox", "errorMsgBox",
         "infoPopup", "warnPopup", "errorPopup", "questionMsgBox", "setWindowTitle", "Dialog", "QLabel",
         "QPushButton", "QCheckBox", "setTitle", "createProgressDialog", "setLabelText", "getOpenFileName",
         "getExistingDirectory", "_aviso", "_log", "selectModsDialog"}
# The C++ that shows administration and main-window messages.
CPP = ["corvanelib/project/hxmodulefolders.cpp", "corvanelib/project/hxpackageloader.cpp",
       "corvanelib/project/hxdbdumper.cpp", "corvanelib/project/hxstaticloaderdialog.cpp",
       "corvanelib/mainform/talmirmainform.cpp", "corvanelib/mainform/mainformenv.cpp"]
SQL = re.compile(r"\b(SELECT|INSERT|UPDATE|DELETE|WHERE|FROM|CREATE)\b")


def texts_of(node):
    """The text pieces of an argument: literals, also inside ustr(...) and "+"."""
    if isinstance(node, ast.Constant) and isinstance(node.value, str):
        return [node.value]
    if isinstance(node, ast.BinOp):
        return texts_of(node.left) + texts_of(node.right)
    if isinstance(node, ast.Call) and getattr(node.func, "id", None) == "ustr":
        return [t for a in node.args for t in texts_of(a)]
    if isinstance(node, ast.List):
        return [t for e in node.elts for t in texts_of(e)]
    return []


def message(text):
    """Whether a literal is a user text rather than a query piece, a key or a log format."""
    return bool(text.strip()) and any(c.isalpha() for c in text) and "= '" not in text and "%s" not in text and \
        not text.startswith(("'", '"', ",", "<", "PRAGMA", "QuestionMsgBox/", "scripts/", "rucomportamiento/",
                             "application/", ":/", "MainWindow/")) and \
        not re.match(r"[A-Za-z_]+: ", text) and not SQL.search(text)


def shown(text):
    return message(text) and (not re.fullmatch(r"[A-Za-z_]+", text) or text in ("Talmir", "Velmik", "Opciones"))


def script_texts():
    found = []
    for path in sorted(glob.glob(os.path.join(SHARE, "scripts", "*.qs.py.src"))):
        tree = ast.parse(open(path, encoding="utf-8").read(), path)
        for node in ast.walk(tree):
            if not isinstance(node, ast.Call):
                continue
            name = getattr(node.func, "attr", None) or getattr(node.func, "id", None)
            if name in SHOWN:
                found += [t for a in node.args for t in texts_of(a) if shown(t)]
            elif name == "ustr":
                # A text made into a message elsewhere (aviso = ustr(...)).
                found += [t for a in node.args for t in texts_of(a) if shown(t) and " " in t.strip()]
        for node in ast.walk(tree):
            # Messages kept in a variable first: aviso = u"..." / texto = u"...".
            if isinstance(node, ast.Assign) and isinstance(node.value, ast.Constant) and \
                    isinstance(node.value.value, str) and any(getattr(t, "id", "") in ("aviso", "texto") for t in node.targets):
                found.append(node.value.value)
    return found


def ui_texts():
    found = []
    for path in sorted(glob.glob(os.path.join(SHARE, "forms", "*.ui"))):
        text = open(path, encoding="iso-8859-15").read()
        for m in re.finditer(r'<property name="(?:text|caption|title|toolTip|whatsThis|menuText|statusTip|label)">'
                             r'\s*<string>([^<]+)</string>', text):
            found.append(unescape(m.group(1)))
        for m in re.finditer(r'<attribute name="title">\s*<string>([^<]+)</string>', text):
            found.append(unescape(m.group(1)))
    return [t for t in found if any(c.isalpha() for c in t)]


def metadata_texts():
    found = []
    for path in [os.path.join(SHARE, "sys.xml")] + sorted(glob.glob(os.path.join(SHARE, "tables", "*.mtd"))):
        raw = open(path, "rb").read()
        text = raw.decode("utf-8") if b"utf-8" in raw[:100].lower() else raw.decode("iso-8859-15")
        found += [m.group(1) for m in re.finditer(r'QT_TRANSLATE_NOOP\(\s*"MetaData"\s*,\s*"([^"]*)"\s*\)', text)]
    return [t for t in found if t]


def cpp_texts():
    scripts, sysctx = [], []
    for rel in CPP:
        text = open(os.path.join(TOP, rel), encoding="utf-8").read()
        for m in re.finditer(r'trScripts\(QStringLiteral\("((?:[^"\\]|\\.)*)"\)', text):
            scripts.append(cpp_unescape(m.group(1)))
        for m in re.finditer(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)', text):
            t = cpp_unescape(m.group(1))
            if " " in t.strip() and message(t) and "%1/" not in t and not t.startswith("%") and \
                    ("::" not in t or t.startswith("- ")):
                sysctx.append(t)
    return scripts, sysctx


def unescape(text):
    return saxutils.unescape(text, {"&quot;": '"', "&apos;": "'"})


def cpp_unescape(text):
    return text.replace("\\n", "\n").replace('\\"', '"').replace("\\\\", "\\")


def unique(items):
    return list(dict.fromkeys(items))


def kept():
    """The messages the Spanish catalogue holds already, by context (nothing is dropped)."""
    path = os.path.join(SHARE, "translations", "sys.es.ts")
    out = {}
    if os.path.exists(path):
        text = open(path, encoding="utf-8").read()
        for c in re.finditer(r"<context>\s*<name>([^<]*)</name>(.*?)</context>", text, re.S):
            out[c.group(1)] = [unescape(m) for m in re.findall(r"<source>(.*?)</source>", c.group(2), re.S)]
    return out


def contexts():
    scripts, sysctx = cpp_texts()
    old = kept()
    made = [("MetaData", metadata_texts()), ("scripts", scripts), ("sys", script_texts() + ui_texts() + sysctx)]
    return [(name, unique(old.get(name, []) + texts)) for name, texts in made]


def catalogue(lang, ctxs):
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
           '<TS version="2.1" language="%s">' % ("es" if lang == "untranslated" else lang)]
    for name, messages in ctxs:
        out += ["<context>", "    <name>%s</name>" % name]
        for m in messages:
            out += ["    <message>", "        <source>%s</source>" % escape(m)]
            if lang == "es":
                out.append("        <translation>%s</translation>" % escape(m))
            else:
                out.append('        <translation type="unfinished"></translation>')
            out.append("    </message>")
        out.append("</context>")
    out.append("</TS>")
    return "\n".join(out) + "\n"


def main():
    ctxs = contexts()
    check = "--check" in sys.argv
    missing = 0
    for lang in LANGS:
        path = os.path.join(SHARE, "translations", "sys.%s.ts" % lang)
        text = catalogue(lang, ctxs)
        if check:
            have = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
            if have != text:
                print("%s is not up to date (tools/make-sys-catalogues.py)" % path)
                missing += 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if not check:
        print("%d messages in %d contexts" % (sum(len(m) for _, m in ctxs), len(ctxs)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
