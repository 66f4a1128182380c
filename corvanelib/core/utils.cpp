/*
 * Collects helpers that turn values into text, booleans and dates, keep window geometry in the
 * settings, cache XPM images on disk and check required packages. The conversions mostly start
 * from pystr, the text form of a value, and format_double relies on format_int for the digit
 * groups. checkDependencies runs the probes, compares versions through version_check and
 * version_normalize, and reports through the log and the installed prompt. The list behind
 * DEPENDECIE_CHECKED outlives each call and keeps a report from being repeated.
 */
#include "core/utils.h"

#include "core/userprompt.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/package.h"

namespace corvane {

namespace {
const Logger& utilsLog() { return Logger::get(QStringLiteral("corvanelib.utils")); }

bool isFloat(const QVariant& v) {
    return v.userType() == QMetaType::Double || v.userType() == QMetaType::Float;
}
}  // namespace

// Climbs from the object's own class to its bases. "Form" matches a class "Form" or
// "corvane::Form" but not "MyForm", since the suffix must follow "::". The object must not be
// null.
bool derivesFrom(const QObject* object, const char* name) {
    const QByteArray wanted(name);
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass()) {
        const QByteArray cls(m->className());
        if (cls == wanted || cls.endsWith("::" + wanted)) return true;
    }
    return false;
}

QVariant one(const QVariantList& sequence, const QVariant& def) { return sequence.isEmpty() ? def : sequence.first(); }

QVariant one(const QString& text, const QVariant& def) { return text.isEmpty() ? def : QVariant(QString(text.at(0))); }

QString auto_qt_translate_text(const QVariant& value) {
    QString text = value.userType() == QMetaType::QString ? value.toString() : pystr(value);
    if (text.contains(QLatin1String("QT_TRANSLATE"))) {
        // Takes the last quoted argument: QT_TRANSLATE_NOOP("ctx","Save") gives Save. Text that
        // does not match comes back unchanged.
        static const QRegularExpression re(QStringLiteral("QT_TRANSLATE\\w*\\(.+,[\"'](.+)[\"']\\)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
        QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch()) return m.captured(1);
    }
    return text;
}

QString ustr1(const QVariant& value) {
    if (value.userType() == QMetaType::QString) return value.toString();
    if (isFloat(value)) {
        double d = value.toDouble();
        // Infinity equals its own truncation, so without this test it would be treated as a whole
        // number below.
        if (!std::isfinite(d)) return pystr(value);
        // Whole floats lose their fraction: 5.0 gives "5", and negative zero gives "0" without its
        // sign. Others use the shortest digits that read back to the same value.
        if (d == std::trunc(d)) return d == 0 ? QStringLiteral("0") : QString::number(d, 'f', 0);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return pystr(value);
}

QString ustr(const QVariantList& values) {
    QString out;
    for (const QVariant& v : values) out += ustr1(v);
    return out;
}

// Mostly the first character decides, so "true", "yes", "si" and "10" are all true; only "on" and
// "off" are compared whole. Empty text matches nothing and ends in the error, which is written
// only on failure.
std::optional<bool> text2bool(const QVariant& value, QString* error) {
    const QString t = pystr(value).trimmed().toLower();
    if (t.startsWith('t')) return true;
    if (t.startsWith('f')) return false;
    if (t.startsWith('y')) return true;
    if (t.startsWith('n')) return false;
    if (t.startsWith('1')) return true;
    if (t.startsWith('0')) return false;
    if (t == QLatin1String("on")) return true;
    if (t == QLatin1String("off")) return false;
    if (t.startsWith('s')) return true;
    if (error) *error = QStringLiteral("Valor booleano no comprendido '%1'").arg(t);
    return std::nullopt;
}

// Reorders without validating: "2024-03-05", "2024/03/05" and "20240305" all give "05-03-2024",
// the last one by fixed positions. Empty input gives "--".
QString dateAMDtoDMA(const QString& date) {
    QString year, month, day;
    QStringList parts = date.split('-');
    if (parts.size() < 3) parts = date.split('/');
    if (parts.size() >= 3) {
        year = parts.at(0);
        month = parts.at(1);
        day = parts.at(2);
    } else {
        year = date.mid(0, 4);
        month = date.mid(4, 2);
        day = date.mid(6, 2);
    }
    return day + '-' + month + '-' + year;
}

// "2024-03-05T10:00:00" is cut at the T, recognised as year-first by its four-character first
// piece, and turned into 05-03-2024 before parsing. Text that does not parse gives a null date;
// values of other types come back unchanged.
QVariant convert_to_qdate(const QVariant& value) {
    QString text;
    if (value.userType() == QMetaType::QDateTime) text = value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    else if (value.userType() == QMetaType::QString) text = value.toString();
    else return value;
    int t = text.indexOf('T');
    if (t >= 0) text = text.left(t);
    if (text.split('-').first().size() == 4) text = dateAMDtoDMA(text);
    return QDate::fromString(text, QStringLiteral("dd-MM-yyyy"));
}

QVariant format_int(const QVariant& value, const QString& decimalSeparator) {
    if (!value.isValid() || value.isNull()) return QVariant();
    bool ok = false;
    // Integers are tried first so that large ones do not lose digits in a double. Text such as
    // "1234.9" takes the second way and is cut towards zero, to 1234; text that is no number is
    // returned as it came.
    qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        double d = value.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d)) return value;
        n = qlonglong(std::trunc(d));
    }
    const QChar group = decimalSeparator == QLatin1String(",") ? QChar('.') : QChar(',');
    QString digits = QString::number(n < 0 ? -n : n);
    // Works from the right so that positions still to come stay valid: 1234567 gets a separator at
    // 4, then at 1, giving 1.234.567 when the decimal separator is a comma.
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, group);
    return n < 0 ? QString('-' + digits) : digits;
}

// With two decimals and a comma, 1234.5 becomes "1234.50", is split at the point, grouped to
// "1.234" and joined as "1.234,50". Text that is not a number is returned unchanged.
QString format_double(const QVariant& value, int partInteger, int decimals, const QString& decimalSeparator) {
    Q_UNUSED(partInteger);
    const QString text = pystr(value);
    if (value.userType() == QMetaType::QString && text.isEmpty()) return text;
    if (decimals < 0) decimals = 0;
    QString intPart, decPart;
    if (text.contains('.')) {
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return text;
        // the C library rounds the exact binary value, half to even, as the interpreter does
        QByteArray buf(400, '\0');
        // A finite double has at most 309 digits before the point, so the buffer has room for the
        // sign, the point and dozens of decimals.
        std::snprintf(buf.data(), size_t(buf.size()), "%.*f", decimals, d);
        QString rounded = QString::fromLatin1(buf.constData());
        int dot = rounded.indexOf('.');
        intPart = dot < 0 ? rounded : rounded.left(dot);
        decPart = dot < 0 ? QString() : rounded.mid(dot + 1);
    } else {
        // Without a point only whole numbers are accepted. The decimals stay empty here and are
        // filled with zeros at the end, so 7 gives "7,00".
        bool ok = false;
        text.trimmed().toLongLong(&ok);
        if (!ok) return text;
        intPart = text.trimmed();
    }
    const bool negative = intPart.startsWith('-');
    QString grouped = format_int(negative ? intPart.mid(1) : intPart, decimalSeparator).toString();
    // The sign was taken off before grouping and returns only if a nonzero digit is left: -0.004
    // with two decimals gives "0,00", not "-0,00".
    bool zero = grouped.count(QRegularExpression(QStringLiteral("[1-9]"))) == 0 &&
                decPart.count(QRegularExpression(QStringLiteral("[1-9]"))) == 0;
    if (negative && !zero) grouped.prepend('-');
    if (decimals == 0) return grouped;
    return grouped + decimalSeparator + decPart.leftJustified(decimals, '0');
}

// The key prefix must stay the same as in loadGeometryForm, or saved geometry is no longer found.
void saveGeometryForm(const QString& name, const QVariant& geometry) {
    HXSettings().writeEntry(QStringLiteral("geo/") + name, geometry);
}

QVariant loadGeometryForm(const QString& name) { return HXSettings().readEntry(QStringLiteral("geo/") + name); }

std::optional<QString> cacheXPM(const QString& xpm) {
    if (xpm.isEmpty()) return std::nullopt;
    const IProjectFiles* project = package().project;
    if (!project) return std::nullopt;
    const QString folder = QDir(project->tmpdir()).filePath(QStringLiteral("cache/%1/cacheXPM").arg(project->dbname()));
    if (!QDir().mkpath(folder)) {
        utilsLog().warning("cacheXPM: no se puede crear la carpeta %s", folder);
        return std::nullopt;
    }
    const QByteArray bytes = xpm.toUtf8();
    // The name is the hash of the content, so equal images share one file, a changed image gets a
    // new one, and an existing file need not be rewritten.
    const QString file = folder + '/' +
                         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) +
                         QStringLiteral(".xpm");
    if (!QFileInfo::exists(file)) {
        // QSaveFile puts the file under its final name only on commit. An interrupted write
        // therefore leaves no partial file that the existence test would later accept.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            utilsLog().warning("cacheXPM: no se puede escribir %s", file);
            return std::nullopt;
        }
    }
    return file;
}

QStringList& DEPENDECIE_CHECKED() {
    static QStringList checked;
    return checked;
}

// Trailing zero groups are dropped so that "5.15.0" and "5.15" both give 5, 15. A piece that is
// not an integer, as in "5.15rc1" or an empty text, makes the whole version unknown.
std::optional<QList<int>> version_normalize(const QString& version) {
    static const QRegularExpression trailingZeros(QStringLiteral("(\\.0+)*$"));
    QString v = version;
    v.remove(trailingZeros);
    QList<int> out;
    for (const QString& piece : v.split('.')) {
        bool ok = false;
        int n = piece.toInt(&ok);
        if (!ok) return std::nullopt;
        out << n;
    }
    return out;
}

void version_check(const QString& name, const QString& found, const QString& minimum) {
    std::optional<QList<int>> have = version_normalize(found), want = version_normalize(minimum);
    if (!have || !want) return;  // an unknown version ("???") cannot be compared
    // Pieces are compared as numbers, so 5.9 counts as older than 5.15, which a text comparison
    // would reverse. When one list is the start of the other, the shorter one is older.
    if (std::lexicographical_compare(have->begin(), have->end(), want->begin(), want->end()))
        utilsLog().warning("La version de <%s> es %s. La mínima recomendada es %s.", name, found, minimum);
}

DependencyCheck checkDependencies(const QVector<Dependency>& dependencies, bool stop) {
    DependencyCheck result;
    if (dependencies.isEmpty()) return result;
    QStringList& checked = DEPENDECIE_CHECKED();
    const bool debuggerMode = HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"));
    QStringList failedHints, errors;
    for (const Dependency& dep : dependencies) {
        // A dependency without a probe counts as failed.
        DependencyProbe p = dep.probe ? dep.probe() : DependencyProbe{false, QString(), QStringLiteral("no probe")};
        if (!p.loaded) {
            failedHints << dep.hint;
            errors << p.error;
            continue;
        }
        const QString version = p.version.isEmpty() ? QStringLiteral("???") : p.version;
        if (!dep.minimumVersion.isEmpty()) version_check(dep.name, version, dep.minimumVersion);
        if (debuggerMode && !checked.contains(dep.name)) utilsLog().warning("Versión de %s: %s", dep.name, version);
    }
    // The last name stands for the whole group: a later call ending in the same name still probes
    // and sets ok, but does not repeat the report or ask for an exit.
    const QString last = dependencies.last().name;
    if (!failedHints.isEmpty() && !checked.contains(last)) {
        utilsLog().warning("HINT: Dependencias incumplidas:");
        QString msg;
        for (const QString& hint : failedHints) {
            utilsLog().warning("HINT: Instale el paquete %s", hint);
            msg += pyformat(QStringLiteral("Instale el paquete %s.\n%s"), {hint, QVariant(errors)});
        }
        if (stop) {
            UserPrompt& prompt = UserPrompt::get();
            // The logging prompt would accept the warning without showing a window, so the desktop
            // is tested first and its absence is logged as an error.
            if (prompt.localDesktop())
                prompt.warning(nullptr, QStringLiteral("Corvane - Dependencias Incumplidas -"), msg);
            else
                utilsLog().error("No se puede mostrar el diálogo de dependecias incumplidas");
            // Only asks the caller to exit; this function does not end the process itself. A
            // frozen program gets no such request.
            if (!imFrozen()) result.exitStatus = 32;
        }
    }
    // Added only now, because the loop and the report above both read the list.
    if (!checked.contains(last)) checked << last;
    result.ok = failedHints.isEmpty();
    return result;
}

}  // namespace corvane
