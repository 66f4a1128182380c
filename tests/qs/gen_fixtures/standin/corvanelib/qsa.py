# A small stand-in of the script namespace for the converter's behaviour tests.
import re
import traceback

from qsahelpers import *  # noqa: F401,F403  (the real namespace re-exports them too)


def ustr(*args):
    out = []
    for a in args:
        if isinstance(a, float):
            a = int(a)
        out.append(str(a))
    return "".join(out)


def qsa_plus(a, b):
    # the script language's +: a text on either side concatenates, else numbers add
    if isinstance(a, str) or isinstance(b, str):
        return ustr(a) + ustr(b)
    return a + b


def parseString(obj):
    try:
        return obj.toString()
    except Exception:
        return str(obj)


def qsa_length(obj):
    fn = getattr(obj, "length", None)
    if fn:
        return fn() if callable(fn) else fn
    return len(obj)


def qsa_isEmpty(obj):
    if isinstance(obj, (str, list, tuple, dict, Array)):
        return len(obj) == 0
    return obj.isEmpty()


class QString(str):
    def mid(self, start, length=None):
        return self[start:] if length is None else self[start:start + length]


class Array(object):
    def __init__(self, *args):
        self.names_, self.dict_, self.list_ = [], {}, []
        if len(args) == 1 and isinstance(args[0], list):
            for v in args[0]:
                self[v] = v

    def __setitem__(self, k, v):
        if k not in self.dict_:
            self.names_.append(k)
        self.dict_[k] = v

    def __getitem__(self, k):
        if isinstance(k, int):
            return self.dict_[self.names_[k]] if self.dict_ else self.list_[k]
        return self.dict_[k]

    def __len__(self):
        return len(self.dict_) if self.dict_ else len(self.list_)

    def __iter__(self):
        return iter(self.names_ if self.dict_ else self.list_)

    def append(self, v):
        self.list_.append(v)

    def __str__(self):
        return " ".join(str(x) for x in (self.list_ or self.names_))


class Object(dict):
    def __getattr__(self, k):
        return self[k]


class Date(object):
    pass


class FormDBWidget(object):
    def __init__(self, *args):
        self._class_init()


class RegExp(object):
    # the namespace's RegExp over Python's own expressions: search, cap, replace, flags
    def __init__(self, strRE, flags=None):
        self.global_ = flags is None or "g" in flags
        options = 0
        if flags and "i" in flags:
            options |= re.IGNORECASE
        if flags and "m" in flags:
            options |= re.MULTILINE
        self.re_ = re.compile(strRE, options)
        self.match_ = None

    def search(self, text):
        self.match_ = self.re_.search(text)
        return self.match_.start() if self.match_ else -1

    def cap(self, i):
        if not self.match_ or i > (self.re_.groups or 0):
            return None
        return self.match_.group(i)

    def replace(self, target, new):
        return self.re_.sub(re.sub(r"\$(\d)", r"\\\1", new), target)
