/*
 * Helpers for scripts: amounts in Spanish words, number and date texts, check digits, progress
 * dialogs, settings, and short database reads and writes. The number writers build on each other,
 * each taking a larger range and passing the remainder down to the word tables. The database
 * methods fetch their connection on each call, and the metadata ones go through the manager of the
 * "default" connection. Two pieces of state outlive a call, the installed translator and the stack
 * of open progress dialogs. Failures mostly come back as false or an invalid value, but the number
 * writers throw on negative input.
 */
#include "cursor/hxutil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDomDocument>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSysInfo>
#include <cfenv>
#include <cmath>

#include "core/decorators.h"
#include "core/hxsettings.h"
#include "core/xmltree.h"
#include "core/logging.h"
#include "cursor/hxsqlquery.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxutil")); }

// The index is the number itself, 0 to 29. Zero is an empty text so that a round number such as
// 2000 gets no word for its missing units.
const char* const vecUnidades[] = {
    "", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
    "diez", "once", "doce", "trece", "catorce", "quince", "dieciseis", "diecisiete", "dieciocho", "diecinueve",
    "veinte", "veintiun", "veintidos", "veintitres", "veinticuatro", "veinticinco", "veintiseis", "veintisiete",
    "veintiocho", "veintinueve"};
// Indexed by the tens digit. Entries 0 to 2 are empty because decenas takes numbers below 30 whole
// from vecUnidades.
const char* const vecDecenas[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
                                  "noventa"};
// Indexed by the hundreds digit. Entry 1 serves 101 to 199; exactly 100 has its own word in
// centenas.
const char* const vecCentenas[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                                   "seiscientos", "setecientos", "ochocientos", "novecientos"};

// Zero passes; only a negative number throws.
void requirePositive(qlonglong n) {
    if (n < 0) throw HXUtilValueError("Param n must be positive integer");
}

// A local static, so it exists at first use whatever the start-up order. It stays empty until
// setTranslator fills it, and translate then falls back to Qt.
HXUtil::Translator& translator() {
    static HXUtil::Translator t;
    return t;
}

// The dialogs delete themselves when closed, also by the user. QPointer turns null at that moment,
// so an entry here can be dead but never dangling.
QList<QPointer<QProgressDialog>>& progressStack() {
    static QList<QPointer<QProgressDialog>> stack;
    return stack;
}

// Drops dead entries from the end until a live dialog or nothing is left. A dead entry below a
// live one stays until it becomes the last.
QProgressDialog* topDialog() {
    auto& s = progressStack();
    while (!s.isEmpty() && s.last().isNull()) s.removeLast();
    return s.isEmpty() ? nullptr : s.last().data();
}

// Splits a date text at "-", else at "/"; three parts or nothing.
QStringList dateParts(const QString& text) {
    QStringList p = text.split('-');
    if (p.size() != 3) p = text.split('/');
    return p.size() == 3 ? p : QStringList();
}

// A date value, a QDate or a text read in the given form.
QDate toDate(const QVariant& v, const QString& form) {
    // Only the first ten characters of a text are read, so "2024-01-31T10:00:00" counts as
    // 2024-01-31. A type not listed here gives an invalid date, which moved reports.
    if (v.userType() == QMetaType::QDate) return v.toDate();
    if (v.userType() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.userType() == QMetaType::QString) return QDate::fromString(v.toString().left(10), form);
    return QDate();
}

QString typeText(const QVariant& v) { return v.isValid() ? QString::fromLatin1(v.typeName()) : QStringLiteral("NoneType"); }

// Shared body of addDays, addMonths and addYears; op only names the caller in the log. The answer
// is a date value even when the input was a text, and an invalid value when the input cannot be
// read.
QVariant moved(const QVariant& date, const char* op, const std::function<QDate(const QDate&)>& move) {
    QDate d = toDate(date, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        log().error(QStringLiteral("%1: No reconozco el tipo de dato %s").arg(QLatin1String(op)), typeText(date));
        return QVariant();
    }
    return move(d);
}

}  // namespace

HXUtil::HXUtil(QObject* parent) : QObject(parent) {}

// Rounds down, also below zero: -1.25 gives -2. partDecimal measures from the same floor and gives
// 75, so the two parts still add up to -1.25.
qlonglong HXUtil::partInteger(double n) { return static_cast<qlonglong>(std::floor(n)); }

qlonglong HXUtil::partDecimal(double n) { return static_cast<qlonglong>((n - std::floor(n)) * 100); }

// Answers an empty text for 0 and from 30 up; larger numbers must come in through decenas or a
// wider method.
QString HXUtil::unidades(qlonglong n) {
    if (n < 0) throw HXUtilValueError("Parameter 'n' must be a positive integer");
    return n < 30 ? QString::fromLatin1(vecUnidades[n]) : QString();
}

QString HXUtil::decenas(qlonglong n) {
    requirePositive(n);
    if (n < 30) return unidades(n);
    // Only the last two digits count here, so callers pass a number below 100. 45 gives "cuarenta
    // y cinco", while 40 has no units and gets no " y ".
    QString s = QString::fromLatin1(vecDecenas[(n / 10) % 10]);
    if (n % 10) s += QStringLiteral(" y ") + unidades(n % 10);
    return s;
}

QString HXUtil::centenas(qlonglong n) {
    requirePositive(n);
    // This test must come before the table lookup, which would give "ciento" for a plain hundred.
    if (n == 100) return QStringLiteral("cien");
    if (n < 100) return decenas(n);
    return QString::fromLatin1(vecCentenas[(n / 100) % 10]) + ' ' + decenas(n % 100);
}

QString HXUtil::unidadesmillar(qlonglong n) {
    QString s;
    // One thousand is "mil" without a number before it; 2345 gives "dos mil trescientos cuarenta y
    // cinco". The thousands go through unidades, which has words up to 29 only; decenasmillar
    // takes over from 10000.
    if (n / 1000 == 1) s = QStringLiteral("mil ");
    else if (n / 1000 > 1) s = unidades(n / 1000) + QStringLiteral(" mil ");
    return s + centenas(n % 1000);
}

QString HXUtil::decenasmillar(qlonglong n) {
    if (n < 10000) return unidadesmillar(n);
    return decenas(n / 1000) + QStringLiteral(" mil ") + centenas(n % 1000);
}

// The thousands are written by centenas, so 100000 becomes "cien mil" and 345000 starts with
// "trescientos cuarenta y cinco mil". Below 10000 the call passes down through decenasmillar to
// unidadesmillar.
QString HXUtil::centenamillar(qlonglong n) {
    requirePositive(n);
    if (n < 10000) return decenasmillar(n);
    return centenas(n / 1000) + QStringLiteral(" mil ") + centenas(n % 1000);
}

// A number from 10^9 up is not written but answered with the capacity text, so the millions part
// stays within 1 to 999, the range of centenas. 2000150 splits into 2 and 150 and gives "DOS
// MILLONES CIENTO CINCUENTA". A negative number reaches centenamillar and throws there.
QString HXUtil::enLetra(qlonglong n) {
    if (n >= 1000000000) return QString::fromUtf8("Sólo hay capacidad hasta mil millones");
    if (n < 1000000) return centenamillar(n);
    QString s = n / 1000000 == 1 ? QStringLiteral("un millon ") : centenas(n / 1000000) + QStringLiteral(" millones ");
    return (s + centenamillar(n % 1000000)).toUpper();
}

// Writes the absolute amount and puts the sign in front afterwards, since enLetra throws on
// negatives. 1234.5 with "euros" gives "MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA
// CÉNTIMOS". Zero gives an empty text.
QString HXUtil::enLetraMoneda(double n, const QString& moneda) const {
    // Not a number: nothing to write. From 10^9 up (infinity included) enLetra
    // answers its capacity text, so the integer part is held there, never cast
    // from a value beyond 64 bits.
    double a = std::isnan(n) ? 0.0 : std::fabs(n);
    const bool beyond = a >= 1e9;
    qlonglong e = beyond ? 1000000000LL : partInteger(a);
    // Cents are rounded, not truncated: 0.29 is 29 cents although its binary
    // fraction lies just below.
    qlonglong c = beyond ? 0 : std::llround((a - static_cast<double>(e)) * 100);
    // Rounding can fill up the cents: 1.999 has e = 1 and c = 100, which becomes 2 and 0.
    if (c >= 100) { e += 1; c -= 100; }
    QString s;
    const QString centimos = QString::fromUtf8("céntimos");
    // With no whole units the currency name is left out, so 0.5 is just "CINCUENTA CÉNTIMOS".
    if (e > 0) {
        s = enLetra(e) + ' ' + moneda;
        if (c > 0) s += QStringLiteral(" con ") + enLetra(c) + ' ' + centimos;
    } else if (c > 0) {
        s = enLetra(c) + ' ' + centimos;
    }
    if (n < 0) s = QStringLiteral("menos ") + s;
    s = s.toUpper();
    markerReport(Marker::BetaImplementation, QStringLiteral("enLetraMoneda"),
                 {markerRepr(this), markerRepr(n), markerRepr(moneda)}, markerRepr(s));
    return s;
}

QString HXUtil::enLetraMonedaEuro(double n) const { return enLetraMoneda(n, QStringLiteral("euros")); }

// Works on the text without parsing it, so long numbers lose no digits. The last "." is taken as
// the decimal point and becomes a comma: "-1234567.5" gives "-1.234.567,5".
QString HXUtil::formatoMiles(const QString& number) const {
    QString text = number;
    bool negative = text.startsWith('-');
    // The sign is taken off first, or it would count as a digit and "-123" would become "-.123".
    if (negative) text = text.mid(1);
    int point = text.lastIndexOf('.');
    QString intPart = point < 0 ? text : text.left(point);
    QString out;
    for (int i = 0; i < intPart.size(); ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three. With
        // seven digits that is before positions 1 and 4.
        if (i > 0 && (intPart.size() - i) % 3 == 0) out += '.';
        out += intPart.at(i);
    }
    if (point >= 0) out += ',' + text.mid(point + 1);
    if (negative) out = '-' + out;
    markerReport(Marker::BetaImplementation, QStringLiteral("formatoMiles"), {markerRepr(this), markerRepr(number)},
                 markerRepr(out));
    return out;
}

// Rounds to the given decimals and answers a text, or a double when tipo is "float". An invalid
// value, an empty text and a text that is no number count as 0. The text keeps its trailing zeros:
// 1.5 with two decimals is "1.50".
QVariant HXUtil::buildNumber(const QVariant& v, const QString& tipo, int decimals) {
    double value = 0;
    if (v.isValid() && !(v.userType() == QMetaType::QString && v.toString().isEmpty())) value = v.toDouble();
    double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode of the thread, so the mode is set to nearest for
    // this one call and then put back. Ties go to the even neighbour: with no decimals 2.5 gives 2
    // and 3.5 gives 4.
    int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(value * scale) / scale;
    std::fesetround(mode);
    // Negative decimals round to tens or hundreds, but the text format needs at least 0. 1234 with
    // -2 gives "1200".
    QString text = QString::number(rounded, 'f', std::max(0, decimals));
    if (tipo == QLatin1String("float")) return text.toDouble();
    return text;
}

QString HXUtil::letraDni(qlonglong n) {
    static const char letters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    // The remainder of a negative number is negative in C++; adding 23 and reducing again keeps
    // the index within 0 to 22. 12345678 leaves 14, the letter Z.
    return QString(QChar::fromLatin1(letters[((n % 23) + 23) % 23]));
}

// Weights the digits from the right, so a short text needs no leading zeros, and at most the last
// ten take part. "1234" sums 4*6 + 3*3 + 2*7 + 1*9 = 56, which leaves 1 modulo 11; 11 - 1 = 10
// becomes "1". An empty text gives "0".
QString HXUtil::calcularDC(const QString& digits) {
    static const int weights[] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
    int sum = 0;
    int w = 0;
    for (int i = digits.size() - 1; i >= 0 && w < 10; --i, ++w) {
        const QChar c = digits.at(i);
        // Compares with the ASCII digits, so digits of other scripts are refused too.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            log().warning("calcularDC: %s no es una cadena de dígitos", digits);
            return QString();  // no check digit of a text that holds a non-digit
        }
        sum += c.digitValue() * weights[w];
    }
    // The difference lies between 1 and 11; 10 and 11 are mapped to 1 and 0 so that the result is
    // a single digit.
    int dc = 11 - (sum % 11);
    if (dc == 11) dc = 0;
    else if (dc == 10) dc = 1;
    return QString::number(dc);
}

// Only reorders the parts and does not check that they form a real date. "31/12/2024",
// "31-12-2024" and "31122024" all give "2024-12-31"; an empty input gives an invalid value.
QVariant HXUtil::dateDMAtoAMD(const QVariant& f) {
    QString text = f.isValid() ? f.toString() : QString();
    if (text.isEmpty()) return QVariant();
    // A time part after "T" is cut first, since it would end up inside the last date part.
    text = text.section('T', 0, 0);
    QStringList p = dateParts(text);
    // Without separators the parts are cut at fixed places, which needs two-digit days and months
    // and a four-digit year.
    if (p.isEmpty()) p = QStringList{text.mid(0, 2), text.mid(2, 2), text.mid(4, 4)};
    return p[2] + '-' + p[1] + '-' + p[0];
}

// The reverse of dateDMAtoAMD: "20241231" and "2024-12-31" give "31-12-2024". A date value works
// as well, because Qt turns it into ISO text.
QVariant HXUtil::dateAMDtoDMA(const QVariant& f) {
    QString text = f.isValid() ? f.toString() : QString();
    if (text.isEmpty()) return QVariant();
    text = text.section('T', 0, 0);
    QStringList p = dateParts(text);
    if (p.isEmpty()) p = QStringList{text.mid(0, 4), text.mid(4, 2), text.mid(6, 2)};
    return p[2] + '-' + p[1] + '-' + p[0];
}

QVariant HXUtil::addDays(const QVariant& date, int offset) {
    return moved(date, "addDays", [offset](const QDate& d) { return d.addDays(offset); });
}

// A day missing from the target month falls back to its last day: 2024-01-31 plus one month is
// 2024-02-29.
QVariant HXUtil::addMonths(const QVariant& date, int offset) {
    return moved(date, "addMonths", [offset](const QDate& d) { return d.addMonths(offset); });
}

// 29 February moved to a year without it becomes 28 February.
QVariant HXUtil::addYears(const QVariant& date, int offset) {
    return moved(date, "addYears", [offset](const QDate& d) { return d.addYears(offset); });
}

// Counts whole calendar days and ignores times; the result is negative when d2 is earlier. From
// 2024-01-01 to 2024-03-01 it is 60. If either side cannot be read the answer is an invalid value,
// not 0.
QVariant HXUtil::daysTo(const QVariant& d1, const QVariant& d2) {
    QDate dates[2];
    const QVariant* in[2] = {&d1, &d2};
    for (int i = 0; i < 2; ++i) {
        const QVariant& v = *in[i];
        QString text;
        if (v.userType() == QMetaType::QDate) text = v.toDate().toString(Qt::ISODate);
        else if (v.userType() == QMetaType::QDateTime) text = v.toDateTime().date().toString(Qt::ISODate);
        else if (v.userType() == QMetaType::QString) text = v.toString().left(10);
        if (text.isEmpty()) {
            // A missing value or an empty text is an ordinary case and stays silent; only a value
            // of an unsupported type is logged.
            if (v.isValid() && v.userType() != QMetaType::QString)
                log().error("daysTo: No reconozco el tipo de dato %s", typeText(v));
            return QVariant();
        }
        dates[i] = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!dates[i].isValid()) return QVariant();
    }
    return static_cast<qlonglong>(dates[0].daysTo(dates[1]));
}

QVariant HXUtil::readSettingEntry(const QString& key, const QVariant& def) const {
    return HXSettings().readEntry(key, def);
}

void HXUtil::writeSettingEntry(const QString& key, const QVariant& value) { HXSettings().writeEntry(key, value); }

// Puts the new dialog on top of the stack, where the other progress methods find it; their last
// parameter is ignored, so nested dialogs must be closed in reverse order. The dialog deletes
// itself on closing, so a caller must not keep the pointer beyond that.
QProgressDialog* HXUtil::createProgressDialog(const QString& title, int steps, const QString&) {
    // Without a widget application (no display) no dialog can exist.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto* dlg = new QProgressDialog();
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(title);
    dlg->setLabelText(title);
    dlg->setCancelButtonText(QCoreApplication::translate("scripts", "Cancelar"));
    dlg->setRange(0, steps);
    progressStack().append(dlg);
    QCoreApplication::processEvents();
    return dlg;
}

void HXUtil::destroyProgressDialog(const QString&) {
    QProgressDialog* dlg = topDialog();
    if (!dlg) return;
    // topDialog has just made the live dialog the last entry, so this removes exactly that one. It
    // leaves the stack before it closes, and the dialog below becomes current.
    progressStack().removeLast();
    dlg->hide();
    dlg->close();
}

// Does nothing when no dialog is left, so a script's loop may go on after the user closes it.
// Handling events keeps the window responsive during the loop, but it can also close the dialog;
// dlg must not be used after that call.
void HXUtil::setProgress(int step, const QString&) {
    if (QProgressDialog* dlg = topDialog()) {
        dlg->setValue(step);
        QCoreApplication::processEvents();
    }
}

void HXUtil::setLabelText(const QString& text, const QString&) {
    if (QProgressDialog* dlg = topDialog()) {
        dlg->setLabelText(text);
        QCoreApplication::processEvents();
    }
}

void HXUtil::setTotalSteps(int steps, const QString&) {
    if (QProgressDialog* dlg = topDialog()) {
        dlg->setRange(0, steps);
        QCoreApplication::processEvents();
    }
}

int HXUtil::progressDialogCount() {
    // Called only to drop dead entries from the end before counting.
    topDialog();
    return progressStack().size();
}

// Compares the very start of the text, so leading blanks or an XML declaration give false. The two
// heads without a closing ">" leave room for whatever follows the name.
bool HXUtil::isHXDefFile(const QString& text) {
    static const char* const heads[] = {"<!DOCTYPE UI>", "<!DOCTYPE QRY>", "<!DOCTYPE KugarTemplate", "<!DOCTYPE TMD>",
                                        "<!DOCTYPE TS>", "<ACTIONS>", "<jasperReport"};
    for (const char* h : heads)
        if (text.startsWith(QLatin1String(h))) return true;
    return false;
}

bool HXUtil::domDocumentSetContent(QDomDocument& doc, const QString& text) {
    if (text.isEmpty()) {
        log().warning(QString::fromUtf8("Se ha intentado cargar un fichero XML vacío"));
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!setDomContent(doc, text, &message, &line, &column)) {
        log().warning("Error en fichero XML.\nError : %s\nLinea : %s\nColumna : %s", message, line, column);
        return false;
    }
    return true;
}

QString HXUtil::sha1(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// The language part of the locale name: "es_ES" gives "es".
QString HXUtil::getIdioma() { return QLocale().name().left(2); }

QString HXUtil::getOS() {
#if defined(Q_OS_WIN)
    return QStringLiteral("WIN32");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("LINUX");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MACX");
#else
    return QSysInfo::kernelType();
#endif
}

QString HXUtil::utf8(const QString& s) const {
    markerReport(Marker::NotImplementedWarn, QStringLiteral("utf8"), {markerRepr(this), markerRepr(s)}, markerRepr(s));
    return s;
}

// Defines a method that takes any arguments, reports the call with their texts and answers an
// invalid value. #op turns the method name into the reported name, so each use below needs only
// that name.
#define CORVANE_HXUTIL_NOT_YET(op)                                                                   \
    QVariant HXUtil::op(const QVariantList& args) const {                                          \
        QStringList texts{markerRepr(this)};                                                       \
        for (const QVariant& a : args) texts << clean_repr(pyrepr(a));                             \
        markerReport(Marker::NotImplementedWarn, QStringLiteral(#op), texts, QStringLiteral("None")); \
        return QVariant();                                                                         \
    }
CORVANE_HXUTIL_NOT_YET(numCreditCard)
CORVANE_HXUTIL_NOT_YET(nextSequence)
CORVANE_HXUTIL_NOT_YET(usha1)
CORVANE_HXUTIL_NOT_YET(snapShotUI)
CORVANE_HXUTIL_NOT_YET(saveSnapShotUI)
CORVANE_HXUTIL_NOT_YET(hxDecodeType)
CORVANE_HXUTIL_NOT_YET(saveIconFile)
CORVANE_HXUTIL_NOT_YET(serialLettertoNumber)
CORVANE_HXUTIL_NOT_YET(serialNumbertoLetter)
CORVANE_HXUTIL_NOT_YET(findFiles)
CORVANE_HXUTIL_NOT_YET(savePixmap)
CORVANE_HXUTIL_NOT_YET(quickSqlDelete)
#undef CORVANE_HXUTIL_NOT_YET

XJConnection* HXUtil::connection(const QString& connName) const { return HXSqlQuery::connectionFor(connName); }

// Null when there is no default connection, its manager is not an HXManager, or metadata gives
// none; the callers below test for that.
HXTableMetaDataPtr HXUtil::tableMetaData(const QString& table) const {
    XJConnection* db = connection(QStringLiteral("default"));
    auto* mgr = db ? qobject_cast<HXManager*>(db->manager()) : nullptr;
    return mgr ? mgr->metadata(table) : nullptr;
}

// Answers the first column of the first row, and false for a missing connection, a failed query or
// no row. A date comes back as ISO text. The unnamed int parameter is ignored.
QVariant HXUtil::sqlSelect(const QString& from, const QString& select, const QString& where,
                           const QStringList& tablesList, int, const QString& connName) const {
    // A condition is required here: without one nothing is run. quickSqlSelect accepts an empty
    // one.
    if (where.isEmpty()) return false;
    XJConnection* db = connection(connName);
    if (!db) {
        log().warning("sqlSelect: no existe la conexión %s", connName);
        return false;
    }
    HXSqlQuery q(db);
    if (!tablesList.isEmpty()) {
        q.setTablesList(tablesList.join(','));
    } else {
        // From the from part only its plain table names are checked (a join or an
        // alias is left to the engine).
        static const QRegularExpression plain(QStringLiteral("^\\w+$"));
        QStringList names;
        for (const QString& piece : from.split(',')) {
            const QString t = piece.trimmed();
            // From "clientes, pedidos p" only "clientes" goes into the list, as "pedidos p" holds
            // a blank.
            if (plain.match(t).hasMatch()) names << t;
        }
        q.setTablesList(names);
    }
    q.setSelect(select);
    q.setFrom(from);
    q.setWhere(where);
    // A fresh query stands before its first row, so next must succeed before value can be read.
    if (!q.exec_() || !q.next()) return false;
    QVariant v = q.value(0);
    if (v.userType() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v;
}

// Joins the parts into a statement as they stand, so values inside them must already be written as
// SQL. Unlike sqlSelect it sets no tables list and leaves a date as it is. The lambda gives its
// several exits one place where the result is reported.
QVariant HXUtil::quickSqlSelect(const QString& from, const QString& select, const QString& where,
                                const QString& connName) const {
    auto run = [&]() -> QVariant {
        XJConnection* db = connection(connName);
        if (!db) return false;
        QString sql = QStringLiteral("select ") + select + QStringLiteral(" from ") + from;
        if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
        HXSqlQuery q(db);
        if (!q.exec_(sql) || !q.next()) return false;
        return q.value(0);
    };
    QVariant result = run();
    markerReport(Marker::BetaImplementation, QStringLiteral("quickSqlSelect"),
                 {markerRepr(this), markerRepr(from), markerRepr(select), markerRepr(where), markerRepr(connName)},
                 markerRepr(result));
    return result;
}

// A missing connection and a failed statement end in the same warning and false; the engine's
// message is added only when there is a cursor to ask.
bool HXUtil::execSql(const QString& sql, const QString& connName) const {
    XJConnection* db = connection(connName);
    std::unique_ptr<XJSqlStatement> cur = db ? db->cursor() : nullptr;
    // Outside a transaction the engine commits the statement itself; inside one
    // the statement belongs to that transaction and its owner commits it.
    if (!cur || !cur->execute(sql)) {
        log().warning("execSql: Error al ejecutar la SQL: %s", sql + (cur ? QStringLiteral(": ") + cur->lastError() : QString()));
        return false;
    }
    return true;
}

// Answers an invalid value when the key has no row, where sqlSelect would answer false.
QVariant HXUtil::readDBSettingEntry(const QString& key) const {
    XJConnection* db = connection(QStringLiteral("default"));
    if (!db) return QVariant();
    HXSqlQuery q(db);
    q.setSelect(QStringLiteral("valor"));
    q.setFrom(QStringLiteral("hxsettings"));
    q.setWhere(QStringLiteral("hxkey = ") + db->formatValue(QStringLiteral("string"), key));
    if (!q.exec_() || !q.next()) return QVariant();
    return q.value(0);
}

// Updates the row of the key or inserts it when there is none. The value is stored as text
// whatever its type, so a reader has to convert it back.
bool HXUtil::writeDBSettingEntry(const QString& key, const QVariant& value) const {
    XJConnection* db = connection(QStringLiteral("default"));
    if (!db) return false;
    const QString k = db->formatValue(QStringLiteral("string"), key);
    const QString v = db->formatValue(QStringLiteral("string"), value.toString());
    // Whether the row exists, not whether its value is none (a stored NULL).
    HXSqlQuery exists(db);
    if (!exists.exec_(QStringLiteral("SELECT 1 FROM hxsettings WHERE hxkey = ") + k)) return false;
    // Both texts go into one arg call, which fills the places in a single pass. With two chained
    // calls a "%2" inside the stored value would be replaced by the key. Mind the order: v, k for
    // the update and k, v for the insert.
    const QString sql = exists.next()
                            ? QStringLiteral("UPDATE hxsettings SET valor = %1 WHERE hxkey = %2").arg(v, k)
                            : QStringLiteral("INSERT INTO hxsettings (hxkey, valor) VALUES (%1, %2)").arg(k, v);
    std::unique_ptr<XJSqlStatement> cur = db->cursor();
    if (!cur || !cur->execute(sql)) {
        log().warning("writeDBSettingEntry: Error al ejecutar SQL: %s", sql + (cur ? QStringLiteral(": ") + cur->lastError() : QString()));
        return false;
    }
    return true;
}

QVariant HXUtil::nombreCampos(const QString& table) const {
    HXTableMetaDataPtr md = tableMetaData(table);
    if (!md) return QVariant();
    // The list starts with the number of fields and the names follow, so a table with fields a and
    // b gives 2, "a", "b". Scripts must start reading names at index 1.
    QVariantList out{md->fieldList().size()};
    for (const HXFieldMetaDataPtr& f : md->fieldList()) out << f->name();
    return out;
}

QVariant HXUtil::fieldType(const QString& field, const QString& table) const {
    HXTableMetaDataPtr md = tableMetaData(table);
    return md ? md->fieldType(field) : QVariant();
}

// Rounds to the decimals the field's definition allows: with two, 3.14159 becomes 3.14. An unknown
// table or field gives 0, not the number unrounded.
QVariant HXUtil::roundFieldValue(const QVariant& n, const QString& table, const QString& field) const {
    HXTableMetaDataPtr md = tableMetaData(table);
    HXFieldMetaDataPtr f = md ? md->field(field) : nullptr;
    if (!f) return 0;
    return buildNumber(n, QStringLiteral("float"), f->partDecimal());
}

// One translator serves the whole program; a new one replaces the last, and an empty one brings
// back Qt's translation.
void HXUtil::setTranslator(Translator t) { translator() = std::move(t); }

QString HXUtil::translate(const QString& group, const QString& text) const {
    QString t = text;
    // Doubles a percent sign that stands between blanks, so "10 % de" is looked up as "10 %% de",
    // while places such as "%1" stay as they are. This happens before the lookup, so the stored
    // source texts must have the doubled form.
    t.replace(QLatin1String(" % "), QLatin1String(" %% "));
    if (translator()) return translator()(group, t);
    return QCoreApplication::translate(group.toUtf8().constData(), t.toUtf8().constData());
}

}  // namespace corvane
