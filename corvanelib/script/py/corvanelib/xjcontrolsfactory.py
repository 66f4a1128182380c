# The controls factory: the widget class names taken from the display
# interface, the application object kzApp, the script form object base, the
# system object and the environment object, and the KZ scripting objects.
import inspect
import logging
import os
import re
import sys as _pysys
import traceback
import weakref

from PyQt5 import QtCore, QtGui, QtWidgets, QtXml
from PyQt5.QtCore import QObject, Qt

import _corvane
from corvanelib.scriptconnections import (ProxySlot, connect, disconnect, forget, get_expected_args_num,
                                          slot_done, solve_connection)

logger = logging.getLogger("XJControlsFactory")


class MissingObject(object):
    """A name whose class this build does not have yet: each use logs the
    missing-object warning and answers nothing (an attribute answers another
    stand-in), so the script goes on."""

    def __init__(self, name):
        self.__name__ = name

    def _warn(self):
        logger.warning("%s.resolveSDIObject no puede encontra el objeto %s en %s",
                       __name__, self.__name__, _corvane.dgiAlias() or None)

    def __call__(self, *args, **kwargs):
        self._warn()
        return None

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__"):
            raise AttributeError(name)
        return MissingObject("%s.%s" % (self.__name__, name))

    def __bool__(self):
        return False

    def __repr__(self):
        return "<MissingObject %s>" % self.__name__


def is_missing(obj):
    return obj is None or isinstance(obj, MissingObject)


def bound_class(name):
    """A class of the program's binding, or the stand-in while it is missing."""
    cls = getattr(_corvane, name, None)
    return cls if cls is not None else MissingObject(name)


def _classes_by_meta_name():
    # Python classes of the binding and of Qt, by their C++ meta-object name.
    found = {}
    for module in (QtWidgets, QtGui, QtCore, _corvane):
        for value in vars(module).values():
            meta = getattr(value, "staticMetaObject", None) if isinstance(value, type) else None
            if meta is not None:
                try:
                    found[meta.className()] = value
                except Exception:
                    pass
    return found


# Qt's own value classes and module: not widget classes the display interface
# registers, so an interface with widgets (local or kept in memory for a
# remote client) supplies them as Qt has them.
_QT_VALUES = {
    "QtWidgets": QtWidgets, "QColor": QtGui.QColor, "QPixmap": QtGui.QPixmap, "QImage": QtGui.QImage,
    "QIcon": QtGui.QIcon, "QByteArray": QtCore.QByteArray, "QDomDocument": QtXml.QDomDocument,
    "QDomElement": QtXml.QDomElement, "QDomNode": QtXml.QDomNode, "HXDomDocument": QtXml.QDomDocument,
    "HXDomElement": QtXml.QDomElement, "HXDomNode": QtXml.QDomNode,
    "QListWidgetItem": QtWidgets.QListWidgetItem, "QTreeWidgetItem": QtWidgets.QTreeWidgetItem,
    "QTreeWidgetItemIterator": QtWidgets.QTreeWidgetItemIterator,
}
_by_meta = None


def resolveObject(name):
    """The display interface's object of that name, or nothing with a warning."""
    global _by_meta
    class_name = _corvane.resolveObjectClass(name)
    if class_name:
        if _by_meta is None:
            _by_meta = _classes_by_meta_name()
        cls = _by_meta.get(class_name)
        if cls is not None:
            return cls
    elif name in _QT_VALUES and _corvane.dgiUseDesktop():
        return _QT_VALUES[name]
    logger.warning("%s.resolveSDIObject no puede encontra el objeto %s en %s", __name__, name,
                   _corvane.dgiAlias() or None)
    return None


CONTROL_NAMES = (
    "QComboBox", "QTable", "QLayoutWidget", "QToolButton", "QTabWidget", "QLabel", "QGroupBox", "QListView",
    "QPushButton", "QTextEdit", "QLineEdit", "QDateEdit", "QCheckBox", "QWidget", "QtWidgets", "QColor",
    "QMessageBox", "QButtonGroup", "QDialog", "QVBoxLayout", "QHBoxLayout", "QFrame", "QMainWindow",
    "QSignalMapper", "QDomDocument", "QMenu", "QToolBar", "QListWidgetItem", "QListViewWidget", "QPixmap",
    "QImage", "QIcon", "QAction", "QActionGroup", "QTreeWidget", "QTreeWidgetItem", "QTreeWidgetItemIterator",
    "QDataView", "QProcess", "QByteArray", "HXLineEdit", "HXTimeEdit", "HXDateEdit", "HXPixmapView",
    "HXDomDocument", "HXDomElement", "HXDomNode", "HXListViewItem", "HXTable", "HXDataTable", "HXCheckBox",
    "HXTextEditOutput", "CheckBox", "LineEdit", "FileDialog", "MessageBox", "RadioButton", "Dialog", "GroupBox",
    "Process")


def _bind_controls(namespace):
    for name in CONTROL_NAMES:
        cls = resolveObject(name)
        namespace[name] = cls if cls is not None else MissingObject(name)
    namespace["TextEdit"] = namespace["QTextEdit"]
    namespace["Color"] = namespace["QColor"]
    cls = resolveObject("HXSpinBox")
    namespace["HXSpinBox"] = cls if cls is not None else MissingObject("HXSpinBox")


_bind_controls(globals())

HXApplication = _corvane.HXApplication
kzApp = _corvane.kzApp()
HXUtil = _corvane.HXUtil
HXSqlCursor = bound_class("HXSqlCursor")
KZUnpacker = bound_class("KZUnpacker")
HXModuleFolders = bound_class("HXModuleFolders")
HXPackageLoader = bound_class("HXPackageLoader")
HXDbDumper = bound_class("HXDbDumper")


class FormDBWidget(_corvane.FormDBWidget):
    """Base of every script form object (the scripts' FormInternalObj)."""

    logger = logging.getLogger("xjControlsFactory.FormDBWidget")

    def __init__(self, action=None, project=None, parent=None):
        self.__dict__.update(cursor_=None, iface=None, _formconnections=[], _module=None)
        if not _corvane.dgiUseDesktop():
            self._class_init()
            return
        module = self._script_globals()
        if module is not None:
            # The last form object of a script module owns its connections.
            module["connect"] = self._connect
            module["disconnect"] = self._disconnect
            self._module = _pysys.modules.get(module.get("__name__"))
        # The widget is made here; its _class_init runs once the wrapper exists.
        super(FormDBWidget, self).__init__(action, project, parent if isinstance(parent, QtWidgets.QWidget) else None)

    def _script_globals(self):
        for klass in type(self).__mro__:
            if klass is FormDBWidget:
                return None
            for value in vars(klass).values():
                if inspect.isfunction(value):
                    return value.__globals__
        return None

    def _connect(self, sender, signal, receiver, slot):
        made = connect(sender, signal, receiver, slot, caller=self)
        if not made:
            return False
        self._formconnections.append(((id(sender), signal, id(receiver), slot), made))
        return made

    def _disconnect(self, sender, signal, receiver, slot):
        solved = disconnect(sender, signal, receiver, slot, caller=self)
        if not solved:
            return False
        key = (id(sender), signal, id(receiver), slot)
        kept = [c for c in self._formconnections if c[0] != key]
        if len(kept) == len(self._formconnections):
            self.logger.warning("Error al eliminar una señal que no se encuentra")
        self._formconnections[:] = kept
        return solved

    def clear_connections(self):
        for _key, (sig, wrapper) in self._formconnections:
            try:
                sig.disconnect(wrapper)
                self.logger.debug("Señal desconectada al limpiar: %s %s", sig, wrapper)
            except Exception:
                self.logger.debug("Error al limpiar una señal: %s %s", sig, traceback.format_exc())
            forget(sig, wrapper)
        self._formconnections[:] = []

    def doCleanUp(self):
        self.clear_connections()
        iface = self.__dict__.get("iface")
        if iface is not None:
            if hasattr(iface, "ctx"):
                try:
                    iface.ctx = None
                except Exception:
                    pass
            self.iface = None
            action = self._action
            if action is not None:
                try:
                    action.formrecord_widget = None
                except Exception:
                    pass

    def cursor(self):
        """The first cursor an ancestor holds, else this object's own."""
        parent = self.parentWidget()
        while parent is not None:
            cur = getattr(parent, "cursor_", None)
            if cur:
                self.cursor_ = cur
                return cur
            parent = parent.parentWidget()
        if self.__dict__.get("cursor_") is None and not is_missing(HXSqlCursor):
            # The cursor of the form's action, named as the action is.
            action = self._action
            name = action.property("name") if action is not None else None
            if not name and action is not None:
                name = action.objectName()
            self.cursor_ = HXSqlCursor(str(name or ""))
        elif self.__dict__.get("cursor_") is None:
            HXSqlCursor()  # the missing-object warning
        return self.__dict__.get("cursor_")

    def __getattr__(self, name):
        # Names the object lacks: its cursor, kzApp, the parent form, the
        # parent form's script; the first that has the name answers.
        if name.startswith("__") and name.endswith("__") or name in ("cursor_", "iface", "_formconnections"):
            raise AttributeError(name)
        d = self.__dict__
        cursor = d.get("cursor_")
        if cursor is None and not is_missing(HXSqlCursor):
            try:
                cursor = self.cursor()
            except Exception:
                cursor = None
        parent = None
        try:
            parent = _corvane.FormDBWidget.parent(self)
        except Exception:
            pass
        sources = [cursor, kzApp, parent, getattr(parent, "script", None) if parent is not None else None]
        for source in sources:
            if source is None:
                continue
            try:
                return getattr(source, name)
            except AttributeError:
                continue
            except Exception:
                continue
        return None


class System_class(_corvane.System_class):
    pass


System = System_class()


class SysType(_corvane.SysType):
    """The scripts' sys: the C++ operations, runTransaction, and every other
    name taken from the system script's form object (loaded once)."""

    def __init__(self):
        super(SysType, self).__init__()
        self.__dict__["sys_widget"] = None
        self.__dict__["_user"] = None

    def _load_sys_widget(self):
        widget = self.__dict__.get("sys_widget")
        if widget is None:
            qsa = _pysys.modules.get("corvanelib.qsa")
            entry = getattr(qsa, "formsys", None) if qsa is not None else None
            if entry is not None and hasattr(entry, "loaded_obj"):
                getattr(entry, "iface", None)
                widget = entry.loaded_obj
            else:
                widget = entry
            self.__dict__["sys_widget"] = widget
        return widget

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__") or name in ("sys_widget", "_user"):
            raise AttributeError(name)
        widget = self._load_sys_widget()
        if widget is None:
            raise AttributeError("sys: no existe %s (el script del sistema no está cargado)" % name)
        return getattr(widget, name)

    def _warn(self, text):
        try:
            box = getattr(self, "warnMsgBox")
        except Exception:
            box = None
        if callable(box):
            box(text)
        else:
            logger.warning("%s", text)

    def runTransaction(self, f, oParam):
        """Runs f(oParam) in a transaction level: committed when it answers a
        true value (that value is the answer), rolled back otherwise, or when
        it raises or the commit fails, after a warning; then false."""
        generic = self.translate("scripts", "Error al ejecutar la función")
        if not self.transactionBegin():
            self._warn(generic)
            return False
        try:
            result = f(oParam)
        except Exception:
            logger.debug("runTransaction: %s", traceback.format_exc())
            self.transactionRollback()
            self._warn(generic)
            return False
        error_msg = getattr(oParam, "errorMsg", None)
        if result:
            if self.transactionCommit():
                return result
            self.transactionRollback()
            self._warn(error_msg or generic)
            return False
        self.transactionRollback()
        self._warn(error_msg or generic)
        return False


from corvanelib.hxlegacy.kzsobjects.kzsobjectfactory import *  # noqa: E402,F401,F403
