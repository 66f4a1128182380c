# Helpers the generated modules call; the script namespace re-exports them.
#
# They give converted scripts the run-time meaning the script language has where
# Python's own operators differ: comparisons that convert between text and number,
# QString's numbered %1..%99 substitution, increments inside expressions of
# attributes and items, the remainder that keeps the dividend's sign, and the bitwise
# operators on 32-bit integers, a text's replace with a regular expression's flags.
import math
import operator
import re

__all__ = [
    "qsa_eq", "qsa_ne", "qsa_lt", "qsa_le", "qsa_gt", "qsa_ge",
    "qsa_arg", "qsa_incattr", "qsa_incitem", "qsa_mod", "qsa_delete", "qsa_with_get", "qsa_instance_value",
    "qsa_bitand", "qsa_bitor", "qsa_bitxor", "qsa_lshift", "qsa_rshift", "qsa_replace",
]

_NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?|Infinity)")
_HEX = re.compile(r"0[xX][0-9a-fA-F]+")


def _is_num(v):
    return isinstance(v, (int, float))  # bool is an int


def _to_number(v):
    """The script language's conversion of a value to a number (NaN when it has none)."""
    if v is None:
        return 0
    if _is_num(v):
        return v
    if isinstance(v, str):
        s = v.strip()
        if not s:
            return 0
        if _HEX.fullmatch(s):
            return int(s, 16)
        if _NUMBER.fullmatch(s):
            return float(s.replace("Infinity", "inf"))
        return math.nan
    try:
        return float(v)
    except (TypeError, ValueError):
        return math.nan


def qsa_eq(a, b):
    """a == b of the script language: a text against a number compares as numbers."""
    if a is None or b is None:
        return a is None and b is None
    if isinstance(a, str) and isinstance(b, str):
        return str.__eq__(a, b)
    if (_is_num(a) or isinstance(a, str)) and (_is_num(b) or isinstance(b, str)):
        return _to_number(a) == _to_number(b)
    return a == b


def qsa_ne(a, b):
    return not qsa_eq(a, b)


def _relational(a, b):
    # the pair to compare: two texts compare as texts, anything else as numbers
    if isinstance(a, str) and isinstance(b, str):
        return str(a), str(b)
    simple = (str, int, float, type(None))
    if isinstance(a, simple) and isinstance(b, simple):
        return _to_number(a), _to_number(b)
    return a, b


def qsa_lt(a, b):
    x, y = _relational(a, b)
    return x < y


def qsa_le(a, b):
    x, y = _relational(a, b)
    return x <= y


def qsa_gt(a, b):
    x, y = _relational(a, b)
    return x > y


def qsa_ge(a, b):
    x, y = _relational(a, b)
    return x >= y


def _arg_text(v):
    if v is None:
        return ""
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        if v.is_integer():
            return str(int(v))
        return repr(v)
    return str(v)


_MARKER = re.compile(r"%(\d\d?)")


def qsa_arg(text, value, width=0, *rest):
    """QString::arg: every marker with the lowest number (%1..%99) becomes the value's text
    (right-aligned in width blanks, left-aligned for a negative width)."""
    text = "" if text is None else str(text)
    numbers = [int(m.group(1)) for m in _MARKER.finditer(text)]
    numbers = [n for n in numbers if n > 0]
    if not numbers:
        return text
    low = min(numbers)
    rep = _arg_text(value)
    if isinstance(width, int) and width:
        rep = rep.rjust(width) if width > 0 else rep.ljust(-width)
    return _MARKER.sub(lambda m: rep if int(m.group(1)) == low else m.group(0), text)


def _step(old, delta):
    if not _is_num(old):
        old = _to_number(old)
    return old + delta


def qsa_incattr(obj, name, delta, post):
    """obj.name++ (post) or ++obj.name inside an expression: the value the script sees."""
    old = getattr(obj, name)
    new = _step(old, delta)
    setattr(obj, name, new)
    return new - delta if post else new


def qsa_incitem(obj, key, delta, post):
    """obj[key]++ (post) or ++obj[key] inside an expression."""
    old = obj[key]
    new = _step(old, delta)
    obj[key] = new
    return new - delta if post else new


def qsa_mod(a, b):
    """a % b with the sign of the dividend, as the script language computes it."""
    if isinstance(a, int) and isinstance(b, int) and b != 0:
        r = abs(a) % abs(b)
        return -r if a < 0 else r
    a, b = _to_number(a), _to_number(b)
    if b == 0:
        return math.nan
    return math.fmod(a, b)


def qsa_delete(obj, key):
    """delete obj[key] / delete obj.key: the item or property goes; true as in the script language."""
    try:
        del obj[key]
    except (KeyError, IndexError, TypeError):
        if isinstance(key, str):
            try:
                delattr(obj, key)
            except AttributeError:
                pass
    return True


def qsa_with_get(obj, name, scope):
    """A name read inside with (obj) { ... }: obj's member first, then the script's globals."""
    if isinstance(obj, dict) and name in obj:
        return obj[name]
    try:
        return getattr(obj, name)
    except AttributeError:
        pass
    if name in scope:
        return scope[name]
    import builtins
    try:
        return getattr(builtins, name)
    except AttributeError:
        raise NameError("name '%s' is not defined" % name) from None


class qsa_instance_value(object):
    """A container declared in a class body: every instance gets its own, made on first use."""

    def __init__(self, make):
        self.make = make
        self.name = None

    def __set_name__(self, owner, name):
        self.name = name

    def __get__(self, obj, owner=None):
        value = self.make()
        if obj is not None:
            obj.__dict__[self.name] = value
        return value


def _to_int32(v):
    """ToInt32 of the script language: the number modulo 2**32 as a signed 32-bit integer
    (NaN and the infinities give 0)."""
    n = _to_number(v)
    if not isinstance(n, int):
        if math.isnan(n) or math.isinf(n):
            return 0
        n = int(n)  # towards zero
    n &= 0xFFFFFFFF
    return n - 0x100000000 if n & 0x80000000 else n


_INT32 = range(-0x80000000, 0x80000000)


def _bitwise(a, b, op):
    if type(a) is bool:
        a = int(a)
    if type(b) is bool:
        b = int(b)
    # 32-bit integers (Qt's enumerations among them, which keep their flag types)
    if isinstance(a, int) and isinstance(b, int) and a in _INT32 and b in _INT32:
        return op(a, b)
    plain = (int, float, str, type(None))
    if not isinstance(a, plain) or not isinstance(b, plain):
        try:
            return op(a, b)  # values with an operator of their own (Qt's flags)
        except TypeError:
            pass
    return op(_to_int32(a), _to_int32(b))


def qsa_bitand(a, b):
    """a & b of the script language: both operands as 32-bit integers."""
    return _bitwise(a, b, operator.and_)


def qsa_bitor(a, b):
    return _bitwise(a, b, operator.or_)


def qsa_bitxor(a, b):
    return _bitwise(a, b, operator.xor)


def qsa_lshift(a, b):
    return _to_int32(_to_int32(a) << (_to_int32(b) & 31))


def qsa_rshift(a, b):
    return _to_int32(a) >> (_to_int32(b) & 31)


_GROUP = re.compile(r"\$(\$|&|\d)")


def qsa_replace(text, pattern, new):
    """text.replace(/.../flags, new): every match with the g flag, else the first one; $1..$9,
    $& and $$ in new as the script language reads them. A pattern made without flags
    (RegExp("x")) replaces every match, as the namespace's RegExp does."""
    if getattr(pattern, "global_", True):
        return pattern.replace(text, new)
    text = "" if text is None else str(text)
    pos = pattern.search(text)
    if pos < 0:
        return text
    found = pattern.cap(0) or ""

    def group(m):
        g = m.group(1)
        if g == "$":
            return "$"
        if g == "&":
            return found
        value = pattern.cap(int(g))
        return "" if value is None else value

    return text[:pos] + _GROUP.sub(group, str(new)) + text[pos + len(found):]
