#!/usr/bin/python3
# Draws the program's own small icons (share/icons, the system module's images
# and the action icons embedded in share/corvane/forms/sys.ui). Run by hand
# when an icon is added: QT_QPA_PLATFORM=offscreen tools/make-icons.py
# (with --missing it draws only the icons that are not there yet).
import os
import sys

from PyQt5 import QtCore, QtGui, QtWidgets

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICONS = os.path.join(TOP, "share", "icons")

# name: (background colour, glyph)
GLYPHS = {
    "folder.png": ("#d9a13b", "▤"), "plus.png": ("#3a8f3a", "+"), "folder_update.png": ("#d9a13b", "↻"),
    "reload.png": ("#3b6fd9", "↻"), "consola.png": ("#333333", ">_"), "terminal.png": ("#333333", ">_"),
    "exit.png": ("#c0392b", "⏻"), "aboutqt.png": ("#41cd52", "Qt"), "help_index.png": ("#3b6fd9", "?"),
    "font.png": ("#555555", "A"), "estilo.png": ("#8e44ad", "◐"), "about.png": ("#3b6fd9", "i"),
    "bug.png": ("#e67e22", "!"), "remove.png": ("#c0392b", "×"), "lock.png": ("#7f8c8d", "🔒"),
    "unlock.png": ("#95a5a6", "🔓"), "gtk-ok.png": ("#3a8f3a", "✓"), "gtk-cancel.png": ("#c0392b", "×"),
    "gtk-add.png": ("#3a8f3a", "+"), "gtk-edit.png": ("#3b6fd9", "✎"), "gtk-delete.png": ("#c0392b", "−"),
    "gtk-find.png": ("#555555", "⌕"), "gtk-copy.png": ("#3b6fd9", "⧉"), "gtk-print.png": ("#555555", "⎙"),
    "gtk-save.png": ("#3b6fd9", "⬇"), "gtk-open.png": ("#d9a13b", "▤"), "go-first.png": ("#3b6fd9", "⇤"),
    "go-previous.png": ("#3b6fd9", "←"), "go-next.png": ("#3b6fd9", "→"), "go-last.png": ("#3b6fd9", "⇥"),
    "gtk-clear.png": ("#7f8c8d", "⌫"), "gtk-go-back-ltr.png": ("#3b6fd9", "←"), "gtk-go-back-rtl.png": ("#3b6fd9", "→"),
    "gtk-goto-first-ltr.png": ("#3b6fd9", "⇤"), "gtk-goto-last-ltr.png": ("#3b6fd9", "⇥"),
    "gtk-paste.png": ("#3b6fd9", "▣"), "gtk-properties.png": ("#555555", "≡"), "gtk-refresh.png": ("#3b6fd9", "↻"),
    "gtk-stop.png": ("#c0392b", "■"), "hxfielddb.png": ("#3b6fd9", "…"), "hxtable-clean.png": ("#7f8c8d", "⌫"),
    "hxtable-data.png": ("#3b6fd9", "▦"), "hxtable-filter.png": ("#d9a13b", "▽"), "hxtable-odf.png": ("#3a8f3a", "▤"),
}
# Action icons of sys.ui: action name -> glyph.
ACTIONS = {
    "hxmodules": ("#3b6fd9", "M"), "hxareas": ("#d9a13b", "Á"), "hxloadmod": ("#3a8f3a", "C"),
    "hxreloadlast": ("#3a8f3a", "↻"), "hxreinit": ("#3b6fd9", "R"), "hxusers": ("#8e44ad", "U"),
    "hxgroups": ("#8e44ad", "G"), "hxreloadbatch": ("#3a8f3a", "D"), "hxmrproper": ("#c0392b", "✱"),
    "hxloadmodpkg": ("#3a8f3a", "P"), "hxdumpdb": ("#555555", "⬇"), "rucomportamiento": ("#555555", "⚙"),
}


def draw(size, colour, glyph):
    img = QtGui.QImage(size, size, QtGui.QImage.Format_ARGB32)
    img.fill(QtCore.Qt.transparent)
    p = QtGui.QPainter(img)
    p.setRenderHint(QtGui.QPainter.Antialiasing)
    p.setBrush(QtGui.QColor(colour))
    p.setPen(QtCore.Qt.NoPen)
    r = size * 0.18
    p.drawRoundedRect(QtCore.QRectF(1, 1, size - 2, size - 2), r, r)
    p.setPen(QtGui.QColor("white"))
    f = QtGui.QFont("DejaVu Sans")
    f.setPixelSize(int(size * (0.5 if len(glyph) > 1 else 0.7)))
    f.setBold(True)
    p.setFont(f)
    p.drawText(QtCore.QRectF(0, 0, size, size), QtCore.Qt.AlignCenter, glyph)
    p.end()
    return img


def png_bytes(img):
    buf = QtCore.QBuffer()
    buf.open(QtCore.QIODevice.WriteOnly)
    img.save(buf, "PNG")
    return bytes(buf.data())


def main():
    app = QtWidgets.QApplication(sys.argv)  # noqa: F841
    missing = "--missing" in sys.argv
    for name, (colour, glyph) in GLYPHS.items():
        if not (missing and os.path.exists(os.path.join(ICONS, name))):
            draw(32, colour, glyph).save(os.path.join(ICONS, name))
    if missing:
        return
    logo = QtGui.QImage(os.path.join(ICONS, "corvane-logo.png"))
    for s in (16, 24, 32, 48, 57, 64, 72, 128, 256):
        logo.scaled(s, s, QtCore.Qt.KeepAspectRatio, QtCore.Qt.SmoothTransformation).save(
            os.path.join(ICONS, "corvane-logo-%d.png" % s))
    alt = logo.convertToFormat(QtGui.QImage.Format_Grayscale8)
    alt.save(os.path.join(ICONS, "corvane2-logo.png"))
    for s in (16, 24, 32, 48, 64, 128, 256):
        alt.scaled(s, s, QtCore.Qt.KeepAspectRatio, QtCore.Qt.SmoothTransformation).save(
            os.path.join(ICONS, "corvane2-logo-%d.png" % s))
    images = os.path.join(TOP, "share", "corvane", "images")
    for s in (32, 48, 64):
        logo.scaled(s, s, QtCore.Qt.KeepAspectRatio, QtCore.Qt.SmoothTransformation).save(
            os.path.join(images, "icono%d.png" % s))
    # The embedded images of sys.ui, as the form's <images> section.
    out = []
    for i, (name, (colour, glyph)) in enumerate(ACTIONS.items()):
        data = png_bytes(draw(22, colour, glyph))
        out.append('    <image name="image%d">\n        <data format="PNG" length="%d">%s</data>\n    </image>'
                   % (i, len(data), data.hex()))
    form = os.path.join(TOP, "share", "corvane", "forms", "sys.ui")
    with open(form, encoding="iso-8859-15") as f:
        text = f.read()
    start, end = text.index("<images>") + len("<images>"), text.index("</images>")
    text = text[:start] + "\n" + "\n".join(out) + "\n" + text[end:]
    with open(form, "w", encoding="iso-8859-15") as f:
        f.write(text)


main()
