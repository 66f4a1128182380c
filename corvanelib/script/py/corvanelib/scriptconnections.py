# Script connections by signal text: connect/disconnect, their resolution, the
# slot wrappers and the weak proxies. Slots run queued, on a later turn of the
# event loop, with as many of the signal's values as they declare.
import functools
import inspect
import logging
import re
import sys as _pysys
import traceback
import weakref

from PyQt5 import QtCore, QtWidgets, sip

import _corvane

logger = logging.getLogger("XJControlsFactory")

_SLOT_PATH = re.compile(r"^(\w+)\.(\w+)(\(.*\))?")
_SIGNAL_NAME = re.compile(r"\s*\(.*$", re.S)

# (sender, signal text, receiver, slot text) -> [wrapper]; an entry goes with
# its sender's wrapper, and holds nothing that keeps the sender alive.
_connections = {}
# text form of (method, receiver, slot) -> ProxySlot
_proxies = {}


def get_expected_args_num(fn):
    """Positional parameters fn declares, without a first self; None when
    inspection cannot tell (builtins, bound C++ methods, *args, partials)."""
    if isinstance(fn, ProxySlot):
        return fn.expected_args
    if isinstance(fn, functools.partial) or not (inspect.isfunction(fn) or inspect.ismethod(fn)):
        return None
    try:
        params = list(inspect.signature(fn).parameters.values())
    except (TypeError, ValueError):
        return None
    count = 0
    for i, p in enumerate(params):
        if p.kind == p.VAR_POSITIONAL:
            return None
        if p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD):
            if i == 0 and p.name == "self" and not inspect.ismethod(fn):
                continue
            count += 1
    return count


def _argument_error(exc):
    # A TypeError raised by the call itself, before the slot's body ran.
    return isinstance(exc, TypeError) and exc.__traceback__ is not None and exc.__traceback__.tb_next is None


def _call_fitting(fn, args):
    """Calls fn once when its arity is known; otherwise retries with fewer
    arguments only while the call fails on its argument count."""
    n = get_expected_args_num(fn)
    if n is not None:
        return fn(*args[:n])
    args = list(args)
    while True:
        try:
            return fn(*args)
        except TypeError as exc:
            if not args or not _argument_error(exc):
                raise
            args.pop()


class ProxySlot(object):
    """A script method reached through weak references to it and its receiver."""

    def __init__(self, remote_fn, receiver, slot):
        self._fn = weakref.WeakMethod(remote_fn) if inspect.ismethod(remote_fn) else (lambda f=remote_fn: f)
        try:
            self._receiver = weakref.ref(receiver)
        except TypeError:
            self._receiver = lambda r=receiver: r
        self.slot = slot
        self.expected_args = get_expected_args_num(remote_fn)
        self._key = (repr(remote_fn), repr(receiver), slot)

    def alive(self):
        receiver = self._receiver()
        if receiver is None or self._fn() is None:
            return False
        return not (isinstance(receiver, sip.simplewrapper) and sip.isdeleted(receiver))

    def __call__(self, *args):
        if not self.alive():
            return None
        return _call_fitting(self._fn(), args)

    def getProxyFn(self):
        return self

    @classmethod
    def cached(cls, remote_fn, receiver, slot):
        key = (repr(remote_fn), repr(receiver), slot)
        proxy = _proxies.get(key)
        # A dead proxy under a reused text form is replaced.
        if proxy is None or not proxy.alive():
            proxy = _proxies[key] = cls(remote_fn, receiver, slot)
        return proxy.getProxyFn()


def _weak(fn):
    if isinstance(fn, ProxySlot) or not inspect.ismethod(fn):
        return fn
    return ProxySlot(fn, fn.__self__, fn.__name__)


def slot_done(fn, signal):
    """The wrapper a connection calls: the slot with the values it declares."""
    fn = _weak(fn)

    def wrapper(*args):
        result = _call_fitting(fn, args)
        logger.debug("***************Emitir evento test %s", signal)
        return result

    return wrapper


# signal text form -> the stack of its last emission (--trace-signals)
_last_emit = {}


def _outside_stack():
    # The stack without the frames of this module and of the form object's connect.
    ours = (__file__, getattr(_pysys.modules.get("corvanelib.xjcontrolsfactory"), "__file__", None))
    return [f for f in traceback.extract_stack() if f.filename not in ours]


def _record_emits(sig):
    """Records the stack of every emission of sig: a direct connection runs
    inside the emission, where the emitter's frames are."""
    key = str(sig)

    def recorder(*args):
        _last_emit[key] = _outside_stack()

    try:
        sig.connect(recorder, QtCore.Qt.DirectConnection)
    except Exception:
        pass
    return key


def _traced(wrapper, fn, signal, sig):
    """--trace-signals: a raising slot prints its traceback with the connection
    that fired it and the signal's last emission, and returns nothing."""
    connect_stack = _outside_stack()
    emit_key = _record_emits(sig)

    def traced(*args):
        if len(args) == 1 and not args[0]:
            args = ()
        try:
            return wrapper(*args)
        except Exception:
            out = _pysys.stderr
            out.write("Unhandled exception in slot %r (%r): %r\n" % (fn, signal, args))
            out.write("-- Connection --\n")
            if connect_stack:
                out.write("".join(traceback.format_list(connect_stack[-1:])))
            emitted = _last_emit.get(emit_key)
            if emitted:
                out.write("-- Last signal emmitted --\n")
                out.write("".join(traceback.format_list(emitted[-1:])))
            out.write("-- Slot traceback --\n")
            out.write(traceback.format_exc())
            out.flush()
            return None

    return traced


def _signal_of(sender, signal):
    if isinstance(sender, QtWidgets.QDateEdit) and "valueChanged" in signal:
        signal = signal.replace("valueChanged", "dateChanged")
    name = _SIGNAL_NAME.sub("", signal)
    sig = getattr(sender, name, None) if name else None
    if sig is None or not hasattr(sig, "connect"):
        logger.error("ERROR: No existe la señal %s para la clase %s", signal, type(sender).__name__)
        return None
    inner = signal[signal.find("(") + 1:signal.rfind(")")] if "(" in signal else ""
    if inner.strip():
        try:
            sig = sig[QtCore.QMetaObject.normalizedSignature(inner.strip()).data().decode()]
        except (KeyError, TypeError, IndexError):
            pass
    return sig


def solve_connection(sender, signal, receiver, slot):
    if not sender:
        logger.error("Connect Error:: %s %s %s %s", sender, signal, receiver, slot)
        return False
    path = _SLOT_PATH.match(slot)
    if slot.endswith("()"):
        slot = slot[:-2]
    sig = _signal_of(sender, signal)
    if sig is None:
        return None
    fn = getattr(receiver, slot, None) if receiver is not None else None
    if callable(fn):
        return sig, ProxySlot.cached(fn, receiver, slot)
    if path:
        obj = getattr(receiver, path.group(1), None)
        if obj is None:
            raise AttributeError("Object %s not found on %s" % (path.group(1), receiver))
        method = getattr(obj, path.group(2), None)
        if method is None:
            raise AttributeError("Object %s not found on %s" % (path.group(2), obj))
        return sig, method
    if isinstance(receiver, QtCore.QObject):
        return (sig, fn) if fn is not None else False
    logger.error("Al realizar connect %s:%s -> %s:%s ; el slot no se reconoce y el receptor no es QObject.",
                 sender, signal, receiver, slot)
    return False


def _key(sender, signal, receiver, slot):
    return (id(sender), signal, id(receiver), slot)


def connect(sender, signal, receiver, slot, caller=None):
    if caller is not None:
        logger.debug("* * * Connect:: %s %s %s %s %s", caller, sender, signal, receiver, slot)
    else:
        logger.debug("? ? ? Connect:: %s %s %s %s", sender, signal, receiver, slot)
    solved = solve_connection(sender, signal, receiver, slot)
    if not solved:
        return False
    sig, fn = solved
    wrapper = slot_done(fn, signal)
    if _corvane.signalTracing():
        wrapper = _traced(wrapper, fn, signal, sig)
    try:
        sig.connect(wrapper, QtCore.Qt.QueuedConnection | QtCore.Qt.UniqueConnection)
    except TypeError:
        try:
            sig.connect(wrapper, QtCore.Qt.QueuedConnection)
        except Exception:
            return False
    except Exception:
        return False
    key = _key(sender, signal, receiver, slot)
    if key not in _connections:
        try:
            weakref.finalize(sender, _connections.pop, key, None)
        except TypeError:
            pass
    _connections.setdefault(key, []).append(wrapper)
    return sig, wrapper


def forget(sig, wrapper):
    """Drops one recorded connection (the form object's clean-up)."""
    for key, wrappers in list(_connections.items()):
        wrappers[:] = [w for w in wrappers if w is not wrapper]
        if not wrappers:
            del _connections[key]


def disconnect(sender, signal, receiver, slot, caller=None):
    solved = solve_connection(sender, signal, receiver, slot)
    if not solved:
        return False
    sig = solved[0]
    for wrapper in _connections.pop(_key(sender, signal, receiver, slot), []):
        try:
            sig.disconnect(wrapper)
        except Exception:
            pass
    return solved
