// The script language's built-ins as scripts see them, one table per behaviour.
#include "runtimefixture.h"

#include <QTemporaryDir>

using namespace corvane::test;

namespace {

// Scripts here name Math, Date or QtCore without importing them, so the runtime has to be up
// before a table is evaluated. A row is a label, a lambda and the expected value. The lambda
// delays the call, so an exception belongs to its own row instead of stopping the building of the
// list, and a pair such as ("raises", "ValueError") names the exception the call must end in.
class QsaBuiltins : public ::testing::Test {
protected:
    void SetUp() override { startRuntime(); }
};

// The rounding rows fix two decimals on the binary value of the number. 2.675 is stored slightly
// below the tie and gives 2.67, 1.005 likewise gives 1.0, while 2.345 is stored slightly above and
// gives 2.35; rounding on the decimal text would break them. The parsers differ on bad input:
// parseFloat hands "abc" back, parseInt raises ValueError for "12abc", and both turn None into 0.
TEST_F(QsaBuiltins, NumbersAndTexts) {
    // The capture has to exist before the table runs, because the debug row writes its line while
    // the cases are evaluated.
    LogCapture log(QStringLiteral("corvanelib.qsa"));
    // Edit holds text as an attribute and Label as a method; qsa_text must read both, calling the
    // second. Whole floats lose their decimals wherever they become script text (12.0 is "12", and
    // "n=" plus 3.0 is "n=3"), while qsa_plus of two numbers still adds: 2 and 3 give 5.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
class Edit(object):
    text = "escrito"

class Label(object):
    def text(self):
        return "leido"

cases = [
    ("Math.round 2.345", lambda: Math.round(2.345), 2.35),
    ("Math.round 2.675", lambda: Math.round(2.675), 2.67),
    ("Math.round 1.005", lambda: Math.round(1.005), 1.0),
    ("Math.round 7", lambda: Math.round(7), 7),
    ("Math.abs", lambda: Math.abs(-3), 3.0),
    ("Math.ceil", lambda: Math.ceil(2.1), 3),
    ("Math.floor", lambda: Math.floor(-2.1), -3),
    ("Math.pow", lambda: Math.pow(2, 10), 1024.0),
    ("parseFloat abc", lambda: parseFloat("abc"), "abc"),
    ("parseFloat None", lambda: parseFloat(None), 0),
    ("parseFloat text", lambda: parseFloat("3.25"), 3.25),
    ("parseInt 12", lambda: parseInt("12"), 12),
    ("parseInt 1.5", lambda: parseInt(1.5), 1),
    ("parseInt None", lambda: parseInt(None), 0),
    ("parseInt 12abc", lambda: parseInt("12abc"), ("raises", "ValueError")),
    ("isNaN 0", lambda: isNaN(0), True),
    ("isNaN empty", lambda: isNaN(""), True),
    ("isNaN 3.5 text", lambda: isNaN("3.5"), False),
    ("isNaN abc", lambda: isNaN("abc"), True),
    ("String 12.0", lambda: String(12.0), "12"),
    ("String 12.75", lambda: String(12.75), "12.75"),
    ("Boolean", lambda: (Boolean(), Boolean("x"), Boolean(0)), (False, True, False)),
    ("parseString toString", lambda: parseString(Date("2024-03-05")), "2024-03-05T00:00:00"),
    ("parseString number", lambda: parseString(5.0), "5"),
    ("ustr", lambda: ustr("a", 1, 2.5, None), "a12.5None"),
    ("qsa_plus text", lambda: qsa_plus("n=", 3.0), "n=3"),
    ("qsa_plus numbers", lambda: qsa_plus(2, 3), 5),
    ("qsa_length text", lambda: qsa_length("abc"), 3),
    ("qsa_length Array", lambda: qsa_length(Array([1, 2])), 2),
    ("qsa_isEmpty", lambda: (qsa_isEmpty(""), qsa_isEmpty("x"), qsa_isEmpty(None), qsa_isEmpty(Array())),
     (True, False, True, True)),
    ("QString.mid", lambda: (QString("abcdef").mid(2), QString("abcdef").mid(1, 3)), ("cdef", "bcd")),
    ("undefined", lambda: undefined, None),
    ("Object", lambda: (lambda o: (o.a, o["b"]))(Object({"a": 1, "b": 2})), (1, 2)),
    ("Object missing", lambda: Object().nope, ("raises", "AttributeError")),
    ("qsa_text of a property", lambda: qsa_text(Edit()), "escrito"),
    ("qsa_text of a method", lambda: qsa_text(Label()), "leido"),
    ("debug", lambda: debug(Array([1, 2.0])), None),
]
)PY")),
              QStringList());
    // debug writes the text form of its argument, so Array([1, 2.0]) appears as "1 2". Comparing
    // the whole list also requires that no other row logs a line with this prefix.
    EXPECT_EQ(log.matching(QStringLiteral("---> ")), QStringList{QStringLiteral("---> 1 2")});
}

// An Array has a list part and named keys, and the keys win once there are some. In keyed, x and y
// are set and 5 is appended: the length is 2, iteration gives the key names, and a[1] is 2, the
// value of the second key, so the 5 is not seen. A position past the keys answers None, but a
// missing key raises KeyError and a missing name AttributeError.
TEST_F(QsaBuiltins, ArrayPositionsKeysAndIteration) {
    // Cases that assign or delete are functions because a lambda cannot hold those statements.
    // Where a lambda builds a tuple instead, it relies on evaluation from left to right: in
    // "append to a literal" the append runs before len and list see the array, and [1:] drops its
    // own result.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
def appended():
    a = Array()
    a.append(1); a.append(2)
    return (len(a), a[0], a[1])

def set_position():
    a = Array([1, 2, 3]); a[0] = 9
    return list(a)

def keyed():
    a = Array(); a["x"] = 1; a["y"] = 2; a.append(5)
    return (a.length, list(a), a[1], a.y)

def deleted():
    a = Array([1, 2, 3]); del a[1]
    b = Array(); b["k"] = 1; b["j"] = 2; del b["k"]
    return (list(a), list(b))

def extended():
    a = Array([1]); a[1] = 2
    return list(a)

cases = [
    ("literal with repeats", lambda: len(Array([1, 1, 2])), 3),
    ("literal of lists", lambda: len(Array([[1], [2]])), 2),
    ("read position", lambda: Array([10, 20])[1], 20),
    ("length", lambda: Array([10, 20]).length, 2),
    ("iteration", lambda: list(Array([10, 20])), [10, 20]),
    ("append to a literal", lambda: (lambda a: (a.append(5), len(a), list(a))[1:])(Array([10, 20])), (3, [10, 20, 5])),
    ("two appends", appended, (2, 1, 2)),
    ("set a position", set_position, [9, 2, 3]),
    ("set one past the end", extended, [1, 2]),
    ("named keys hide the list part", keyed, (2, ["x", "y"], 2, 2)),
    ("texts are keys", lambda: (lambda a: (list(a), a["b"]))(Array("a", "b")), (["a", "b"], "b")),
    ("a size is ignored", lambda: len(Array(5)), 0),
    ("missing key", lambda: Array()["nope"], ("raises", "KeyError")),
    ("missing name", lambda: Array().total, ("raises", "AttributeError")),
    ("past the keys", lambda: (lambda a: (a.__setitem__("k", 1), a[3])[1])(Array()), None),
    ("del", deleted, ([1, 3], ["j"])),
    ("text form", lambda: str(Array([1, 2.0, "x"])), "1 2 x"),
    ("empty is true", lambda: bool(Array()), True),
]
)PY")),
              QStringList());
}

// Months count from one: Date(2024, 2, 29) is in February and getMonth answers 3 for March. An
// impossible date does not raise; its text becomes "--T00:00:00". addMonths and addYears shorten
// to the last valid day, so 31 January plus one month is 29 February 2024, but setDate(31) on a
// February date does not shorten and leaves the date invalid.
TEST_F(QsaBuiltins, Dates) {
    // setDate changes the object itself, so its cases keep the Date in a variable and read its
    // text afterwards; addDays, addMonths and addYears are read through the value they return. A
    // setDate call with two arguments must leave the date as it was.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
def set_day():
    d = Date("2024-03-15"); d.setDate(7)
    return str(d)

def set_day_badly():
    d = Date("2024-03-15"); d.setDate(1, 2)
    return str(d)

cases = [
    ("from text", lambda: str(Date("2024-03-05")), "2024-03-05T00:00:00"),
    ("with a time", lambda: str(Date("2024-03-05T10:20:30")), "2024-03-05T10:20:30"),
    ("unreadable time", lambda: str(Date("2024-03-05 xx")), "2024-03-05T00:00:00"),
    ("own format", lambda: str(Date("05/03/2024", "dd/MM/yyyy")), "2024-03-05T00:00:00"),
    ("three numbers", lambda: str(Date(2024, 2, 29)), "2024-02-29T00:00:00"),
    ("invalid date", lambda: str(Date(2024, 2, 30)), "--T00:00:00"),
    ("other value", lambda: str(Date(12.5)), "--T00:00:00"),
    ("copy", lambda: str(Date(Date("2024-03-05T10:20:30"))), "2024-03-05T10:20:30"),
    ("Qt date", lambda: str(Date(QtCore.QDate(2024, 1, 2))), "2024-01-02T00:00:00"),
    ("addDays drops the time", lambda: str(Date("2024-03-05T10:20:30").addDays(1)), "2024-03-06T00:00:00"),
    ("addMonths", lambda: str(Date("2024-01-31").addMonths(1)), "2024-02-29T00:00:00"),
    ("addYears", lambda: str(Date("2024-02-29").addYears(1)), "2025-02-28T00:00:00"),
    ("setDate", set_day, "2024-03-07T00:00:00"),
    ("setDate impossible", lambda: (lambda d: (d.setDate(31), str(d))[1])(Date("2024-02-10")), "--T00:00:00"),
    ("setDate two arguments", set_day_badly, "2024-03-15T00:00:00"),
    ("parts", lambda: (lambda d: (d.getYear(), d.getMonth(), d.getDay(), d.getHours(), d.getMinutes(), d.getSeconds()))(
        Date("2024-03-05T10:20:30")), (2024, 3, 5, 10, 20, 30)),
    ("parse", lambda: Date.parse("2024-03-05"), QtCore.QDate(2024, 3, 5)),
]
)PY")),
              QStringList());
}

// Leaving the flags out and passing flags without g are different things: with no flags argument
// every match is replaced, with flags lacking g only the first. In the replacement, $1 and $2 are
// groups, $& is the whole match and $$ a dollar sign. For "Hola" and (o)(l), "$2$1$&$$" becomes
// "l", "o", "ol" and "$", which gives "Hlool$a".
TEST_F(QsaBuiltins, RegularExpressions) {
    LogCapture log(QStringLiteral("corvanelib.qsa"));
    // The named delimiter PY is needed here: patterns such as "(\\d+)" contain a parenthesis
    // followed by a quote, which would end a plain raw literal. Backslashes reach Python
    // untouched, and Python then turns \\d into \d and \n into a line break.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
def searched():
    r = RegExp("/ab+/g")
    pos = r.search("xxabbby")
    return (r.strRE_, pos, r.cap(0), r.cap(1), str(r))

def groups():
    r = RegExp("(\\d+)-(\\d+)")
    r.search("tel 91-555")
    return (r.cap(1), r.cap(2), r.cap(3))

cases = [
    ("pattern and first match", searched, ("ab+", 2, "abbb", None, "ab+")),
    ("no match", lambda: (lambda r: (r.search("zzz"), r.cap(0)))(RegExp("ab")), (-1, None)),
    ("groups", groups, ("91", "555", None)),
    ("replace every match", lambda: RegExp("a").replace("banana", "o"), "bonono"),
    ("replace with a group", lambda: RegExp("(\\w+)@").replace("ana@x", "$1 at "), "ana at x"),
    ("bad pattern", lambda: RegExp("("), ("raises", "ValueError")),
    # a literal's flags (the converter hands them on; /x/g is RegExp("x"))
    ("i ignores case", lambda: qsa_replace("abcABC", RegExp("b", "gi"), "x"), "axcAxC"),
    ("without g the first match", lambda: qsa_replace("abcabc", RegExp("b", ""), "x"), "axcabc"),
    ("without flags every match", lambda: qsa_replace("abcabc", RegExp("b"), "x"), "axcaxc"),
    ("m: ^ at line starts", lambda: qsa_replace("a\nb\nb", RegExp("^b$", "gm"), "X"), "a\nX\nX"),
    ("no m: ^ at the start only", lambda: qsa_replace("a\nb", RegExp("^b", ""), "X"), "a\nb"),
    ("groups, $& and $$", lambda: qsa_replace("Hola", RegExp("(o)(l)", "i"), "$2$1$&$$"), "Hlool$a"),
    ("flags seen", lambda: (lambda r: (r.global_, r.ignoreCase, r.multiline))(RegExp("a", "mi")),
     (False, True, True)),
    ("search with i", lambda: RegExp("B+", "i").search("abbc"), 1),
]
)PY")),
              QStringList());
    // The searched text (customer data) never goes above the debug level.
    EXPECT_FALSE(log.matching(QStringLiteral("Buscando ab+ en xxabbby")).isEmpty());
}

// Each writing case stores a longer text first, so leftovers would show if the second write did
// not truncate. The bytes tell the encodings apart: File.write on the class gives one byte for
// each of ñ and ú, the object made with utf-8 gives three for €. The folders row lists a.txt and
// b.txt, so it has to stay after the two rows that create them.
TEST_F(QsaBuiltins, FilesAndFolders) {
    QTemporaryDir dir;
    // If the folder could not be made its path is empty, and d + "/a.txt" would point at the root
    // of the file system; the fatal check stops before anything is written.
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
d = "%1"
def class_write():
    File.write(d + "/a.txt", "largo texto")
    File.write(d + "/a.txt", "ñú")
    return (File.read(d + "/a.txt"), open(d + "/a.txt", "rb").read())

def object_write():
    f = File(d + "/b.txt", "utf-8")
    f.write("primero, más largo")
    f.write("€")
    return (f.read(), open(d + "/b.txt", "rb").read(), f.fichero, f.path, f.encode_, f.name())

def folders():
    x = Dir(d)
    made = x.mkdir(d + "/sub")
    return (made, sorted(x.entryList("*.txt")), File.isDir(d + "/sub"), File.exists(d + "/a.txt"),
            Dir.fileExists(d + "/nope"))

cases = [
    ("class write truncates, ISO-8859-15", class_write, ("ñú", b"\xf1\xfa")),
    ("object write truncates", object_write, ("€", b"\xe2\x82\xac", d + "/b.txt", d, "utf-8", d + "/b.txt")),
    ("pair from a dialog", lambda: File((d + "/a.txt", "filter")).fichero, d + "/a.txt"),
    ("folders", folders, (True, ["a.txt", "b.txt"], True, True, False)),
    ("missing folder", lambda: Dir(d + "/none").entryList("*"), []),
    ("read a missing file", lambda: File.read(d + "/none.txt"), ("raises", "OSError")),
    ("constants", lambda: (Dir.Files, File.ReadOnly == QtCore.QIODevice.ReadOnly), ("*.*", True)),
    ("clean and convert", lambda: (Dir.cleanDirPath("a/b"), Dir.convertSeparators("a/b")), ("a/b", "a/b")),
]
)PY")
                               .arg(d)),
              QStringList());
}

// NumberEdit takes its value as a number but gives it back as text, 12.5 as "12.5", while the
// limits and the decimals stay numbers.
TEST_F(QsaBuiltins, NumberEditAndFunction) {
    // Function receives its parameter names in one comma-separated text and its body in the script
    // language. The body is parsed when the function is made, so the broken one raises SyntaxError
    // without ever being called.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
def number_edit():
    n = NumberEdit()
    n.label = "Importe"
    n.value = 12.5
    n.decimals = 3
    n.minimum = 0
    n.maximum = 99
    return (n.label, n.value, n.decimals, n.minimum, n.maximum)

cases = [
    ("NumberEdit", number_edit, ("Importe", "12.5", 3, 0.0, 99.0)),
    ("Function", lambda: Function("a, b", "return a * b;")(6, 7), 42),
    ("Function that does not parse", lambda: Function("a", "return (;"), ("raises", "SyntaxError")),
]
)PY")),
              QStringList());
}

}  // namespace
