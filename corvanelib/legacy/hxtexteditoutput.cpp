/*
 * Points Python's sys.stdout and sys.stderr at one stream object whose write and flush are C
 * functions bound to a capsule holding a Target. Text goes to the remembered stdout first and then
 * to the console. The constructor swaps the streams in and the destructor swaps them out, both
 * holding the GIL. The capsule owns the Target, so a script that kept the stream can still write
 * after the console is gone: the QPointer is null by then and only the remembered stdout receives
 * the text.
 */
#include "legacy/hxtexteditoutput.h"

#include "core/pyinterp.h"

#include <QPointer>
#include <QTextCursor>

namespace corvane {
namespace legacy {

namespace {

// What the Python stream object points to; outlives the console when a script
// keeps a reference to the stream.
struct Target {
    QPointer<HXTextEditOutput> console;
    PyRef original;  // the remembered sys.stdout
};

const char* const kCapsule = "corvane.console";

// Null with a Python error set when the capsule does not carry this name; streamWrite passes that
// error on by returning null.
Target* targetOf(PyObject* capsule) { return static_cast<Target*>(PyCapsule_GetPointer(capsule, kCapsule)); }

PyObject* streamWrite(PyObject* capsule, PyObject* arg) {
    Target* t = targetOf(capsule);
    if (!t) return nullptr;
    if (t->original) {
        PyRef r = PyRef::steal(PyObject_CallMethod(t->original.get(), "write", "O", arg));
        // A failing original stream must not make the script's print fail or keep the text from
        // the console, so its error is dropped.
        if (!r) PyErr_Clear();
    }
    if (t->console) t->console->write(qtext(arg));
    // Counts characters, not bytes, as Python's text streams do: "añb" gives 3. Anything but a str
    // gives 0.
    return PyLong_FromSsize_t(PyUnicode_Check(arg) ? PyUnicode_GetLength(arg) : 0);
}

PyObject* streamFlush(PyObject* capsule, PyObject*) {
    Target* t = targetOf(capsule);
    if (t && t->original) {
        PyRef r = PyRef::steal(PyObject_CallMethod(t->original.get(), "flush", nullptr));
        if (!r) PyErr_Clear();
    }
    Py_RETURN_NONE;
}

// Function objects keep a pointer to their method definition, so both definitions must be static.
PyMethodDef kWrite{"write", streamWrite, METH_O, nullptr};
PyMethodDef kFlush{"flush", streamFlush, METH_NOARGS, nullptr};

void dropTarget(PyObject* capsule) { delete targetOf(capsule); }

// A stream object with write and flush bound to the target.
PyRef makeStream(Target* target) {
    PyRef capsule = PyRef::steal(PyCapsule_New(target, kCapsule, dropTarget));
    if (!capsule) {
        // Without a capsule no destructor would free the target. From here on the capsule owns it,
        // and the early return below frees it by dropping the references.
        delete target;
        return PyRef();
    }
    PyRef write = PyRef::steal(PyCFunction_New(&kWrite, capsule.get()));
    PyRef flush = PyRef::steal(PyCFunction_New(&kFlush, capsule.get()));
    PyRef types = PyRef::steal(PyImport_ImportModule("types"));
    PyRef ns = types ? PyRef::steal(PyObject_GetAttrString(types.get(), "SimpleNamespace")) : PyRef();
    PyRef kwargs = PyRef::steal(PyDict_New());
    if (!write || !flush || !ns || !kwargs) return PyRef();
    PyDict_SetItemString(kwargs.get(), "write", write.get());
    PyDict_SetItemString(kwargs.get(), "flush", flush.get());
    PyRef args = PyRef::steal(PyTuple_New(0));
    return PyRef::steal(PyObject_Call(ns.get(), args.get(), kwargs.get()));
}

}  // namespace

struct HXTextEditOutput::Streams {
    PyRef stdoutSaved;
    PyRef stderrSaved;
    PyRef stream;
};

HXTextEditOutput::HXTextEditOutput(QWidget* parent) : ::QPlainTextEdit(parent) {
    setReadOnly(true);
    if (!Py_IsInitialized()) return;
    PyGILState_STATE gil = PyGILState_Ensure();
    auto* s = new Streams;
    s->stdoutSaved = PyRef::borrow(PySys_GetObject("stdout"));
    s->stderrSaved = PyRef::borrow(PySys_GetObject("stderr"));
    // sys is changed only once the stream is complete; on failure it stays as it was and streams_
    // stays null, so the destructor has nothing to undo.
    s->stream = makeStream(new Target{this, s->stdoutSaved});
    if (s->stream) {
        PySys_SetObject("stdout", s->stream.get());
        PySys_SetObject("stderr", s->stream.get());
        streams_ = s;
    } else {
        PyErr_Clear();
        delete s;
    }
    PyGILState_Release(gil);
}

HXTextEditOutput::~HXTextEditOutput() {
    if (!streams_) return;
    // References can be released only while the interpreter lives and under the GIL, so the
    // deletion sits inside this block.
    if (Py_IsInitialized()) {
        PyGILState_STATE gil = PyGILState_Ensure();
        // Put back only what is still ours: a later redirect stays in place.
        if (PySys_GetObject("stdout") == streams_->stream.get())
            PySys_SetObject("stdout", streams_->stdoutSaved.get());
        if (PySys_GetObject("stderr") == streams_->stream.get())
            PySys_SetObject("stderr", streams_->stderrSaved.get());
        delete streams_;
        PyGILState_Release(gil);
    }
    streams_ = nullptr;
}

void HXTextEditOutput::write(const QString& text) {
    // A cursor of its own appends at the end without replacing what the user has selected.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

}  // namespace legacy
}  // namespace corvane
