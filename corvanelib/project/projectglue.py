# Python side of the project's script loading: lazily built namespace entries,
# the action and the project as QObjects, a plain holder for forms without a
# window, the empty script, making form objects and loading a script file as a
# module. Everything else lives in C++.
import logging
import sys
import types

from PyQt5 import QtCore, QtWidgets
from _corvane import FormDBWidget


class DelayedObjectProxyLoader(object):
    """A namespace entry that builds its object when an attribute is read."""

    def __init__(self, obj, *args, **kwargs):
        self._name = kwargs.pop("name", None) or "unnamed-loader"
        self._obj = obj
        self._args = args
        self._kwargs = kwargs
        self.loaded_obj = None

    def __load(self):
        logging.getLogger("main.DelayedObjectProxyLoader").debug(
            "DelayedObjectProxyLoader: loading %s %s( *%s **%s)", self._name, self._obj, self._args, self._kwargs)
        self.loaded_obj = self._obj(*self._args, **self._kwargs)
        return self.loaded_obj

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__"):
            raise AttributeError(name)
        obj = self.__load()
        if not obj:
            return None
        try:
            return getattr(obj, name)
        except AttributeError:
            return getattr(getattr(obj, "widget", None), name, None)


class ActionHolder(QtCore.QObject):
    """The script-side face of a live action: its members and the loaded script.
    Python owns it; its object name is the action's name."""

    def __init__(self, name):
        super(ActionHolder, self).__init__()
        self.setObjectName(name)
        self.name = name
        self.script = None
        self.widget = None
        self.iface = None

    def __repr__(self):
        return "<XMLAction %s>" % self.name


class FormHolder(object):
    """A master or record form without a window: holds the action's script."""

    def __init__(self, action):
        self._action = action
        self.script = None
        self.widget = None
        self.iface = None
        self.cursor_ = None
        self._loaded = False

    def setCursor(self, cursor):
        self.cursor_ = cursor

    def cursor(self):
        return self.cursor_

    def __bool__(self):
        return True

    def __repr__(self):
        return "<FormHolder %s>" % getattr(self._action, "name", None)


class ProjectHolder(QtCore.QObject):
    """The project as scripts see it: calls by dotted name."""

    def __init__(self, call):
        super(ProjectHolder, self).__init__()
        self.setObjectName("project")
        self.call = call

    def __repr__(self):
        return "<Project>"


def make_form_object(cls, action, project, parent):
    """A script's FormInternalObj. A widget one takes only a widget as its
    parent (which then owns it); without one Python owns it."""
    if isinstance(cls, type) and issubclass(cls, QtWidgets.QWidget):
        if not isinstance(QtWidgets.QApplication.instance(), QtWidgets.QApplication):
            raise RuntimeError("No se puede crear el formulario %s sin una aplicación gráfica" % cls.__module__)
        if not isinstance(parent, QtWidgets.QWidget):
            parent = None
    return cls(action, project, parent)


# The module text; FormDBWidget is given to it by empty_script().
EMPTY_SCRIPT = '''# -*- coding: utf-8 -*-
#/** @file */


class interna(object):
    ctx = None

    def __init__(self, context=None):
        self.ctx = context

    def init(self):
        self.ctx.interna_init()


class oficial(interna):
    def __init__(self, context=None):
        super(oficial, self).__init__(context)


class head(oficial):
    def __init__(self, context=None):
        super(head, self).__init__(context)


class ifaceCtx(head):
    def __init__(self, context=None):
        super(ifaceCtx, self).__init__(context)


class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.iface = ifaceCtx(self)

    def interna_init(self):
        pass


form = None
'''


def _interpreter_module(name):
    # Names of the interpreter's own modules and of the program's package: a
    # script must not take their place.
    if name == "corvanelib" or name.startswith("corvanelib."):
        return True
    if name in sys.builtin_module_names or name in getattr(sys, "stdlib_module_names", ()):
        return True
    known = sys.modules.get(name)
    return known is not None and not getattr(known, "__corvane_script__", False)


def load_script_module(name, path, code=None, compiled_from=None):
    """Runs the file's top level afresh as the module `name`; `code`, compiled from the
    text `compiled_from`, serves while the file still holds that text."""
    with open(path, "rb") as f:
        source = f.read()
    if code is None or source != compiled_from:
        code = compile(source, path, "exec")
    module = types.ModuleType(name)
    module.__file__ = path
    module.__corvane_script__ = True
    enter = not _interpreter_module(name)
    previous = sys.modules.get(name)
    if enter:
        sys.modules[name] = module
    try:
        exec(code, module.__dict__)
    except BaseException:
        if enter:
            if previous is not None:
                sys.modules[name] = previous
            else:
                sys.modules.pop(name, None)
        raise
    return module


def empty_script():
    module = sys.modules.get("corvanelib.emptyscript")
    if module is None:
        module = types.ModuleType("corvanelib.emptyscript")
        module.__corvane_script__ = True
        module.FormDBWidget = FormDBWidget
        exec(compile(EMPTY_SCRIPT, "corvanelib/emptyscript.py", "exec"), module.__dict__)
        sys.modules["corvanelib.emptyscript"] = module
    return module


def format_error(exc_type, exc, tb):
    import traceback
    return "".join(traceback.format_exception(exc_type, exc, tb)).rstrip("\n")
