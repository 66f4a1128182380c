# -*- coding: utf-8 -*-
# The forms' test module: every form reports its first show and its close here
# (recibeEvento), and this module drives the demo's customer forms from those
# reports, as a person would, then ends the program. HXTESTTEST_PLAN chooses
# what it does:
#   record  insert a customer through the record form (its province chosen
#           with Enter in the search form behind the field editor), then edit
#           it: a new name, a balance and a registration date typed in their
#           editors, another province chosen in the search form
#   fields  print whether the master form's summary shows, open the record form
#           of the first customer and print the state of its field editors
import os
import traceback
from corvanelib.qsa import *
from PyQt5 import QtCore, QtTest, QtWidgets


def say(text):
    print("hxtesttest: " + text, flush=True)


def later(fn):
    # A step that fails ends the run, so no test waits for it.
    def step():
        try:
            fn()
        except Exception:
            say("failed\n" + traceback.format_exc())
            QtWidgets.QApplication.instance().exit(3)
    QtCore.QTimer.singleShot(0, step)


def shown_form(name):
    for w in QtWidgets.QApplication.allWidgets():
        if w.inherits("corvane::HXFormDB") and w.isVisible() and w.name() == name:
            return w
    return None


def field(form, name):
    return form.findChild(QtWidgets.QWidget, name)


def type_over(editor, text):
    # Keys as a person types them, over all the editor shows.
    editor.setFocus()
    QtTest.QTest.keyClick(editor, QtCore.Qt.Key_A, QtCore.Qt.ControlModifier)
    QtTest.QTest.keyClicks(editor, text)
    return editor


def add_row(table, values):
    c = HXSqlCursor(table)
    c.setModeAccess(c.Insert)
    c.refreshBuffer()
    for k, v in values.items():
        c.setValueBuffer(k, v)
    return c.commitBuffer()


class Driver(object):
    def __init__(self):
        self.plan = os.environ.get("HXTESTTEST_PLAN", "")
        self.records = 0

    def master(self):
        return shown_form("formclientes")

    def start(self):
        m = self.master()
        if self.plan == "record":
            add_row("provincias", {"codprovincia": "AL", "nombre": "Almeria"})
            add_row("provincias", {"codprovincia": "GR", "nombre": "Granada"})
            m.cursor().insertRecord()
        elif self.plan == "fields":
            say("lblResumen visible=%s" % field(m, "lblResumen").isVisible())
            c = m.cursor()
            c.select()
            if c.size() == 0:
                say("customer added %s" % add_row("clientes", {"codcliente": "000001", "nombre": "Ana", "saldo": 5}))
                c.select()
            say("customers %s first %s" % (c.size(), c.first()))
            c.editRecord()
        else:
            self.finish()

    def record_ready(self):
        r = shown_form("formRecordclientes")
        self.records += 1
        if self.plan == "fields":
            for name in ("fdbCodCliente", "fdbNombre", "fdbSaldo"):
                ed = field(r, name).editor()
                say("%s readOnly=%s enabled=%s" % (name, ed.isReadOnly(), ed.isEnabled()))
            r.reject()
        elif self.records == 1:
            say("record mode %s" % r.cursor().modeAccess())
            field(r, "fdbCodCliente").setValue("000101")
            field(r, "fdbNombre").setValue("Cliente de prueba")
            field(r, "fdbCodProvincia").searchValue()
            say("province chosen %s" % r.cursor().valueBuffer("codprovincia"))
            r.accept()
        else:
            c = r.cursor()
            say("record mode %s" % c.modeAccess())
            nombre = type_over(field(r, "fdbNombre").editor(), "Cliente editado")
            say("nombre shows %s buffer %s" % (QtWidgets.QLineEdit.text(nombre), c.valueBuffer("nombre")))
            # A "." typed in the balance becomes the Spanish decimal comma.
            saldo = type_over(field(r, "fdbSaldo").editor(), "1234.5")
            say("saldo shows %s buffer %s" % (QtWidgets.QLineEdit.text(saldo), c.valueBuffer("saldo")))
            # The date's digits from its day on, each part moving to the next.
            fecha = field(r, "fdbFechaAlta").editor()
            say("fechaalta empty %s" % (c.valueBuffer("fechaalta") in (None, "")))
            fecha.setFocus()
            fecha.setSelectedSection(QtWidgets.QDateTimeEdit.DaySection)
            QtTest.QTest.keyClicks(fecha, "24122026")
            say("fechaalta shows %s buffer %s" % (fecha.text(), c.valueBuffer("fechaalta")))
            field(r, "fdbCodProvincia").searchValue()
            say("province chosen %s" % c.valueBuffer("codprovincia"))
            r.accept()

    def search_ready(self):
        s = shown_form("formprovincias")
        say("search over %s" % s.cursor().size())
        # The new customer takes the last province, the edit the first.
        if self.records == 1:
            s.cursor().last()
        else:
            s.cursor().first()
        # Enter on the grid's current row chooses it, as a person would.
        grid = s.findChild(QtWidgets.QTableView)
        say("grid row %s" % grid.currentIndex().row())
        QtTest.QTest.keyClick(grid, QtCore.Qt.Key_Return)

    def record_closed(self):
        if self.plan == "record" and self.records == 1:
            c = self.master().cursor()
            c.refresh()
            c.first()
            while c.valueBuffer("codcliente") != "000101" and c.next():
                pass
            c.editRecord()
        else:
            self.finish()

    def finish(self):
        say("done")
        m = self.master()
        if m is not None:
            m.close()
        QtWidgets.QApplication.instance().quit()


#/** @class_declaration ifaceCtx */
class ifaceCtx(object):
    def __init__(self, context=None):
        self.ctx = context
        self.driver = Driver()

    def recibeEvento(self, evento, nombre):
        say("%s %s" % (evento, nombre))
        steps = {
            ("formReady", "formclientes"): self.driver.start,
            ("formReady", "formRecordclientes"): self.driver.record_ready,
            ("formReady", "formprovincias"): self.driver.search_ready,
            ("formClosed", "formRecordclientes"): self.driver.record_closed,
        }
        step = steps.get((evento, nombre))
        if step is not None:
            later(step)


#/** @class_declaration FormInternalObj */
class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.form = self
        self.iface = ifaceCtx(self)


form = None
