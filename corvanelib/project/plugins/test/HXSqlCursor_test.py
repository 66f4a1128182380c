# Self-test plug-in: a record cursor over the table "paises" inserts, reads back
# and deletes a row; 10 points per step that completes.
import traceback

from corvanelib.qsa import HXSqlCursor


class HXSqlCursor_test(object):
    maxValue = 50

    def __init__(self):
        self.cursor = None

    def step1(self):
        self.cursor = HXSqlCursor("paises")
        self.cursor.setModeAccess(self.cursor.Insert)
        self.cursor.refreshBuffer()

    def step2(self):
        self.cursor.setValueBuffer("codpais", "TEST")
        self.cursor.setValueBuffer("nombre", "test name")
        self.cursor.setValueBuffer("codiso", "TS")

    def step3(self):
        if not self.cursor.commitBuffer():
            raise AssertionError("commitBuffer failed")

    def step4(self):
        if self.cursor.valueBuffer("codpais") != "TEST":
            raise AssertionError("codpais reads %r" % self.cursor.valueBuffer("codpais"))

    def step5(self):
        self.cursor.select("codpais = 'TEST'")
        while self.cursor.next():
            self.cursor.setModeAccess(self.cursor.Del)
            self.cursor.refreshBuffer()
            if not self.cursor.commitBuffer():
                raise AssertionError("delete failed")

    def run(self):
        points = 0
        for step in (self.step1, self.step2, self.step3, self.step4, self.step5):
            try:
                step()
                points += 10
            except Exception:
                traceback.print_exc()
        return points
