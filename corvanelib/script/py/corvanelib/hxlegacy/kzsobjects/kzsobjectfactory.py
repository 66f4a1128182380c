# The KZ scripting objects: KZS constants and lookups, KZSql table operations,
# KZUtil, KZFormDB and the KZ class names. Names whose classes this build does
# not have yet are stand-ins that log the missing-object warning when used.
import logging

from PyQt5 import QtCore, QtGui, QtWidgets, QtXml

import _corvane
import corvanelib  # noqa: F401  (the package handle the scripts see)
from corvanelib.xjcontrolsfactory import MissingObject, bound_class, is_missing

logger = logging.getLogger("kzsobjects")

__all__ = ["KZSettings", "KZSqlQuery", "KZSqlCursor", "KZUtil_class", "KZSql", "KZSmtpClient", "KZS_class",
           "KZOdsGenerator", "KZOdsSpreadSheet", "KZOdsSheet", "KZOdsRow", "KZOdsColor", "KZOdsStyle",
           "KZBoolFlagState", "KZBoolFlagStateList", "corvanelib", "KZUtil", "KZS", "KZFormDB"]


class KZSettings(_corvane.HXSettings):
    pass


def _subclass_or_missing(name, base_name):
    base = bound_class(base_name)
    if is_missing(base):
        return MissingObject(name)
    return type(name, (base,), {})


KZSqlQuery = _subclass_or_missing("KZSqlQuery", "HXSqlQuery")
KZSqlCursor = _subclass_or_missing("KZSqlCursor", "HXSqlCursor")
KZBoolFlagState = bound_class("KZBoolFlagState")
KZBoolFlagStateList = bound_class("KZBoolFlagStateList")
KZSmtpClient = _subclass_or_missing("KZSmtpClient", "HXSmtpClient")
KZOdsGenerator = bound_class("KZOdsGenerator")
KZOdsSpreadSheet = bound_class("KZOdsSpreadSheet")
KZOdsSheet = bound_class("KZOdsSheet")
KZOdsRow = bound_class("KZOdsRow")
KZOdsColor = bound_class("KZOdsColor")
# One shared maker of style elements: each member read gives a new element.
KZOdsStyle = bound_class("KZOdsStyle")
if not is_missing(KZOdsStyle):
    KZOdsStyle = KZOdsStyle()


class KZUtil_class(object):
    """Every member not its own comes from one HXUtil."""

    def __init__(self):
        self._util = _corvane.HXUtil()

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__") or name == "_util":
            raise AttributeError(name)
        logger.info("Usando function FAKE %s de HXUtil()", name)
        return getattr(self._util, name)


class KZS_class(object):
    InDock = "InDock"
    OutSideDock = "OutSideDock"
    SmtpSslConnection = 1
    SmtpTlsConnection = 2
    SmtpAuthPlain = 1
    SmtpAuthLogin = 2
    SmtpSendOk = 11
    SmtpError = 7
    SmtpMxDnsError = 10
    SmtpSocketError = 12
    SmtpAttachError = 15
    SmtpServerError = 16
    SmtpClientError = 17
    Box = None
    Plain = None
    translate = ["DockLeft", "ContextMenu"]

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__"):
            raise AttributeError(name)
        event = getattr(QtGui, "Q%sEvent" % name, None)
        if event is not None:
            return event
        if name == "DockLeft":
            name = "LeftDockWidgetArea"
        for holder in (QtWidgets.QFrame, QtWidgets.QLabel, QtWidgets.QSizePolicy, QtCore.Qt):
            if hasattr(holder, name):
                return getattr(holder, name)
        logger.warning("KZS: No se encuentra el atributo %s", name)
        return None

    def ColorDialog_getColor(self, color=None, parent=None, name=None):
        # An invalid colour when cancelled, as Qt's colour dialog answers.
        chosen = _corvane.promptColor(QtGui.QColor(color) if color is not None else QtGui.QColor(QtCore.Qt.white))
        return chosen if chosen is not None else QtGui.QColor()

    def toXml(self, obj_, include_children=True, include_complex_types=False):
        doc = QtXml.QDomDocument()
        if obj_ is None:
            return doc
        doc.appendChild(self._element(doc, obj_, include_children, include_complex_types))
        return doc

    def _element(self, doc, obj, include_children, include_complex_types):
        meta = obj.metaObject()
        # A namespaced C++ class ("corvane::HXFormDB") names its element without the namespace.
        el = doc.createElement(meta.className().split("::")[-1])
        el.setAttribute("class", meta.className())
        for i in range(meta.propertyCount()):
            name = meta.property(i).name()
            value = getattr(obj, name, None)
            if callable(value):
                try:
                    value = value()
                except Exception:
                    value = None
            if value is None:
                continue
            text = str(value)
            if not text and not include_complex_types:
                continue
            el.setAttribute(name, text)
        if include_children:
            for child in obj.children():
                el.appendChild(self._element(doc, child, include_children, include_complex_types))
        return el

    def Pixmap_fromMineSource(self, name):
        path = _corvane.filedirOf(["../share/icons/" + name])
        if QtCore.QFileInfo(path).isFile():
            return QtGui.QPixmap(path)
        return None

    def sha1(self, byte_array):
        data = bytes(byte_array) if not isinstance(byte_array, str) else byte_array.encode("utf-8")
        return QtCore.QCryptographicHash.hash(data, QtCore.QCryptographicHash.Sha1).toHex().data().decode().upper()


class IntegrityError(Exception):
    """A record that would break the table's rules (KZSql.update/insert)."""


class KZSql(object):
    Insert = 0
    Edit = 1
    Del = 2
    Browse = 3

    @staticmethod
    def database(connection_name="default"):
        db = _corvane.kzApp().db()
        if db is None:
            return None
        return db.useConn(connection_name) if hasattr(db, "useConn") else db

    @staticmethod
    def _cursor(table_or_cursor, conn):
        if not isinstance(table_or_cursor, str):
            return table_or_cursor
        cursor_class = bound_class("HXSqlCursor")
        if is_missing(cursor_class):
            cursor_class()  # the missing-object warning
            return None
        return cursor_class(table_or_cursor, True, conn or "default")

    @staticmethod
    def _in_level(cur, step):
        """Runs step inside one transaction level of the cursor: committed when
        it answers true, rolled back (and the cursor back to browsing) when it
        answers false or raises."""
        if not cur.transaction(False):
            return False
        try:
            ok = step()
        except BaseException:
            cur.rollback()
            cur.setModeAccess(KZSql.Browse)
            raise
        if ok:
            return bool(cur.commit())
        cur.rollback()
        cur.setModeAccess(KZSql.Browse)
        return False

    @staticmethod
    def _set_fields(cur, fields, values):
        fields, values = list(fields), list(values)
        if len(values) < len(fields):
            raise ValueError("KZSql: %s campos y solo %s valores" % (len(fields), len(values)))
        for field, value in zip(fields, values):
            cur.setValueBuffer(field, value)

    @staticmethod
    def _commit_unchecked(cur):
        previous = cur.activatedCheckIntegrity()
        cur.setActivatedCheckIntegrity(False)
        try:
            return bool(cur.commitBuffer())
        finally:
            cur.setActivatedCheckIntegrity(previous)

    @staticmethod
    def update(table_or_cursor, fields, values, where="", conn=None):
        cur = KZSql._cursor(table_or_cursor, conn)
        if cur is None or not cur.metadata():
            return False
        if len(list(values)) < len(list(fields)):
            logger.warning("KZSql.update: %s campos y solo %s valores", len(list(fields)), len(list(values)))
            return False

        def step():
            cur.select(where)
            ok = True
            while ok and cur.next():
                cur.setModeAccess(KZSql.Edit)
                cur.refreshBuffer()
                KZSql._set_fields(cur, fields, values)
                msg = cur.msgCheckIntegrity()
                if msg:
                    raise IntegrityError(msg)
                ok = KZSql._commit_unchecked(cur)
            return ok

        return KZSql._in_level(cur, step)

    @staticmethod
    def insert(table_or_cursor, fields, values, where="", conn=None):
        cur = KZSql._cursor(table_or_cursor, conn)
        if cur is None or not cur.metadata():
            return False
        if len(list(values)) < len(list(fields)):
            logger.warning("KZSql.insert: %s campos y solo %s valores", len(list(fields)), len(list(values)))
            return False

        def step():
            cur.setModeAccess(KZSql.Insert)
            cur.refreshBuffer()
            KZSql._set_fields(cur, fields, values)
            msg = cur.msgCheckIntegrity()
            if msg:
                raise IntegrityError(msg)
            return KZSql._commit_unchecked(cur)

        return KZSql._in_level(cur, step)

    @staticmethod
    def del_(cur_or_table, where="", conn_name="default"):
        cur = KZSql._cursor(cur_or_table, conn_name)
        if cur is None:
            return False
        if isinstance(cur_or_table, str) and hasattr(cur, "setForwardOnly"):
            cur.setForwardOnly(True)
        if not cur.metadata():
            util = _corvane.HXUtil()
            logger.warning(util.translate("scripts", "No hay metadatos para '%s%s'"), cur.curName(), conn_name)
            return False

        def step():
            if not cur.select(where):
                return False
            ok = True
            while ok and cur.next():
                cur.setModeAccess(KZSql.Del)
                if not cur.refreshBuffer():
                    return False
                msg = cur.msgCheckIntegrity()
                if msg:
                    logger.warning("%s", msg)
                    return False
                ok = KZSql._commit_unchecked(cur)
            return ok

        return KZSql._in_level(cur, step)


def KZFormDB(action_name, parent=None, other=None):
    # The master form windows do not exist in this build yet.
    MissingObject("KZFormDB")()
    return None


KZUtil = KZUtil_class()
KZS = KZS_class()
