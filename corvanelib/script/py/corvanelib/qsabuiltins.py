# The script language's built-ins whose behaviour is Python object protocol:
# Array, Date and Object, the number and text conversions, and the helpers the
# converter writes (qsa_length, qsa_text, qsa_isEmpty, qsa_plus). Files, folders,
# regular expressions and number editors are the program's own classes.
import logging
import math

from PyQt5 import QtCore

import _corvane

logger = logging.getLogger("corvanelib.qsa")

undefined = None


def ustr1(value):
    """The text form scripts write: numbers without a spurious '.0'."""
    if value is None or isinstance(value, (str, bool, int, float)):
        return _corvane.ustr1(value)
    return str(value)


def ustr(*values):
    return "".join(ustr1(v) for v in values)


def filedir(*parts):
    return _corvane.filedirOf([str(p) for p in parts])


class Array(object):
    """Keys in insertion order beside a positional part.

    A list (a literal) or several values fill the positional part; one or
    more texts are keys holding themselves. Integer indices inside the
    positional part read and set that position; while keys exist an integer
    is the position of a key. Length and iteration follow the keys once
    there are any, else the positional part."""

    def __init__(self, *args):
        object.__setattr__(self, "names_", [])
        object.__setattr__(self, "dict_", {})
        object.__setattr__(self, "list_", [])
        if not args:
            return
        if len(args) == 1:
            first = args[0]
            if isinstance(first, (list, tuple)):
                self.list_.extend(first)
            elif isinstance(first, int) and not isinstance(first, bool):
                pass  # a size, as the script language allows: ignored
            elif isinstance(first, str):
                self[first] = first
            else:
                self.list_.append(first)
        elif all(isinstance(a, str) for a in args):
            for a in args:
                self[a] = a
        else:
            self.list_.extend(args)

    @staticmethod
    def _position(k):
        return isinstance(k, int) and not isinstance(k, bool) and k >= 0

    def __setitem__(self, k, v):
        if not self.dict_ and self._position(k):
            if k < len(self.list_):
                self.list_[k] = v
                return
            if k == len(self.list_):
                self.list_.append(v)
                return
        if k not in self.dict_ and self._position(k) and k < len(self.names_):
            k = self.names_[k]
        if k not in self.dict_:
            self.names_.append(k)
        self.dict_[k] = v

    def __getitem__(self, k):
        if self._position(k):
            if self.dict_:
                if k in self.dict_:
                    return self.dict_[k]
                return self.dict_[self.names_[k]] if k < len(self.names_) else None
            return self.list_[k]
        return self.dict_[k]

    def __delitem__(self, k):
        if not self.dict_ and self._position(k):
            del self.list_[k]
            return
        if k not in self.dict_ and self._position(k) and k < len(self.names_):
            k = self.names_[k]
        del self.dict_[k]
        self.names_.remove(k)

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__"):
            raise AttributeError(name)
        try:
            return self.dict_[name]
        except KeyError:
            raise AttributeError("Array: no existe el elemento %s" % name)

    def __setattr__(self, name, value):
        if name in ("names_", "dict_", "list_"):
            object.__setattr__(self, name, value)
        else:
            self[name] = value

    @property
    def length(self):
        return len(self)

    def __len__(self):
        return len(self.dict_) if self.dict_ else len(self.list_)

    def __iter__(self):
        return iter(list(self.names_) if self.dict_ else list(self.list_))

    def __contains__(self, k):
        return k in self.dict_ if self.dict_ else k in self.list_

    def __bool__(self):
        # An array is an object: true even when empty.
        return True

    def append(self, v):
        self.list_.append(v)

    def __str__(self):
        return " ".join(ustr1(x) for x in (self.list_ or self.names_))

    def __repr__(self):
        if self.dict_:
            return "Array(%r)" % self.dict_
        return "Array(%r)" % self.list_


class Object(dict):
    """An attribute dictionary: o.x is o["x"]."""

    def __init__(self, x=None):
        super(Object, self).__init__(x or {})

    def __getattr__(self, name):
        if name.startswith("__") and name.endswith("__"):
            raise AttributeError(name)
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name)

    def __setattr__(self, name, value):
        self[name] = value

    def __bool__(self):
        # An object is true even when empty, as in the script language.
        return True

    def __delattr__(self, name):
        try:
            del self[name]
        except KeyError:
            raise AttributeError(name)


def String(x):
    return ustr1(x)


def Boolean(x=False):
    return bool(x)


class Math(object):
    @staticmethod
    def abs(x):
        return float(abs(x))

    @staticmethod
    def ceil(x):
        return int(math.ceil(x))

    @staticmethod
    def floor(x):
        return int(math.floor(x))

    @staticmethod
    def pow(x, y):
        return math.pow(x, y)

    @staticmethod
    def round(x):
        # Two decimals, on the exact binary value, halves to even.
        return round(x, 2)


def parseFloat(x):
    if x is None:
        return 0
    try:
        return float(x)
    except (TypeError, ValueError):
        return x


def parseString(obj):
    fn = getattr(obj, "toString", None)
    if fn is not None:
        try:
            return fn()
        except Exception:
            pass
    return ustr1(obj)


def parseInt(x):
    if x is None:
        return 0
    if isinstance(x, float):
        return int(x)
    return int(x)


def isNaN(x):
    if not x:
        return True
    try:
        float(x)
    except (TypeError, ValueError):
        return True
    return False


def qsa_length(obj):
    length = getattr(obj, "length", None)
    if length:
        return length() if callable(length) else length
    return len(obj)


def qsa_text(obj):
    text = obj.text
    try:
        return text()
    except TypeError:
        return text


def qsa_isEmpty(obj):
    if obj is None:
        return True
    if isinstance(obj, (str, list, tuple, dict, Array)):
        return len(obj) == 0
    return obj.isEmpty()


def qsa_plus(a, b):
    # The script language's +: a text on either side concatenates, else numbers add.
    if isinstance(a, str) or isinstance(b, str):
        return ustr(a) + ustr(b)
    return a + b


class QString(str):
    def mid(self, start, length=None):
        if length is None:
            return QString(self[start:])
        return QString(self[start:start + length])


def debug(txt):
    logger.warning("---> %s", ustr(txt))


_DATE_FORMAT = "yyyy-MM-dd"


class Date(object):
    """A calendar date and a time of day."""

    def __init__(self, *args):
        self.date_ = QtCore.QDate()
        self.time_ = QtCore.QTime(0, 0, 0)
        if not args:
            now = QtCore.QDateTime.currentDateTime()
            self.date_, self.time_ = now.date(), now.time()
        elif len(args) <= 2 and isinstance(args[0], str):
            fmt = args[1] if len(args) == 2 and args[1] else _DATE_FORMAT
            text = args[0]
            if len(text) == 10:
                self.date_ = QtCore.QDate.fromString(text, fmt)
            else:
                self.date_ = QtCore.QDate.fromString(text[:10], fmt)
                t = QtCore.QTime.fromString(text[11:], "hh:mm:ss")
                self.time_ = t if t.isValid() else QtCore.QTime(0, 0, 0)
        elif len(args) == 1 and isinstance(args[0], Date):
            self.date_ = QtCore.QDate(args[0].date_)
            self.time_ = QtCore.QTime(args[0].time_)
        elif len(args) == 1 and isinstance(args[0], QtCore.QDate):
            self.date_ = QtCore.QDate(args[0])
        elif len(args) >= 3:
            self.date_ = QtCore.QDate(int(args[0]), int(args[1]), int(args[2]))

    def toString(self, *args):
        return "%s-%s-%sT%s:%s:%s" % (
            self.date_.toString("yyyy"), self.date_.toString("MM"), self.date_.toString("dd"),
            self.time_.toString("hh"), self.time_.toString("mm"), self.time_.toString("ss"))

    def __str__(self):
        return self.toString()

    def __repr__(self):
        return "<Date %s>" % self.toString()

    def getYear(self):
        return self.date_.year()

    def getMonth(self):
        return self.date_.month()

    def getDay(self):
        return self.date_.day()

    def getHours(self):
        return self.time_.hour()

    def getMinutes(self):
        return self.time_.minute()

    def getSeconds(self):
        return self.time_.second()

    def getMilliseconds(self):
        return self.time_.msec()

    def setDate(self, *args):
        if len(args) != 1:
            logger.warning("DATE.setDate: Se han especificado %s", len(args))
            return
        self.date_ = QtCore.QDate(self.date_.year(), self.date_.month(), int(args[0]))

    def _moved(self, date):
        d = Date(date)
        return d

    def addDays(self, n):
        return self._moved(self.date_.addDays(int(n)))

    def addMonths(self, n):
        return self._moved(self.date_.addMonths(int(n)))

    def addYears(self, n):
        return self._moved(self.date_.addYears(int(n)))

    @staticmethod
    def parse(text):
        return QtCore.QDate.fromString(text, _DATE_FORMAT)


class qsaRegExp(_corvane.qsaRegExp):
    global_ = True
    ignoreCase = False
    multiline = False


def RegExp(strRE, flags=None):
    """A pattern; with flags (the script language's g, i and m) as a literal /strRE/flags."""
    pattern = _corvane.qsaRegExp.stripDelimiters(strRE)
    if flags is None:
        return qsaRegExp(pattern)
    flags = str(flags)
    inline = "".join(f for f in "im" if f in flags)
    r = qsaRegExp("(?%s)%s" % (inline, pattern) if inline else pattern)
    r.global_ = "g" in flags
    r.ignoreCase = "i" in flags
    r.multiline = "m" in flags
    return r


class File(_corvane.File):
    def __init__(self, rutaFichero, encode=None):
        # A pair from a file dialog: its first element.
        if isinstance(rutaFichero, (tuple, list)):
            rutaFichero = rutaFichero[0] if rutaFichero else ""
        super(File, self).__init__(rutaFichero, encode)

    ReadOnly = QtCore.QIODevice.ReadOnly
    WriteOnly = QtCore.QIODevice.WriteOnly
    ReadWrite = QtCore.QIODevice.ReadWrite


class Dir(_corvane.Dir):
    Files = "*.*"
    home = _corvane.Dir.homePath()


NumberEdit = _corvane.NumberEdit


def Function(args, source):
    """Script text compiled at run time: the body becomes the function anon."""
    text = "\nfunction anon(%s) {\n    %s\n} " % (args, source)
    logger.debug("Compilando QS en línea: %s", text)
    module_text = _corvane.convertScript(text)
    logger.debug("Resultado: %s", module_text)
    namespace = {}
    exec(compile(module_text, "<Function>", "exec"), namespace, namespace)
    cls = namespace["FormInternalObj"]
    anon = cls.__dict__["anon"]

    def call(*a):
        return anon(None, *a)

    return call
