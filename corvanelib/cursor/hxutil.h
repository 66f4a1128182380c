// The utility object of the class library and of scripts: Spanish number words,
// check letters and digits, date texts, rounding, settings, progress dialogs,
// XML loading and digests. No state but the process-wide progress-dialog stack.
#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QDomDocument;
class QProgressDialog;

namespace corvane {

class XJConnection;
class HXTableMetaData;

// A value the operation cannot take (a negative number for the number words).
struct HXUtilValueError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

class HXUtil : public QObject {
    Q_OBJECT
public:
    explicit HXUtil(QObject* parent = nullptr);

    // Number words
    static qlonglong partInteger(double n);
    static qlonglong partDecimal(double n);
    static QString unidades(qlonglong n);
    static QString decenas(qlonglong n);
    static QString centenas(qlonglong n);
    static QString unidadesmillar(qlonglong n);
    static QString decenasmillar(qlonglong n);
    static QString centenamillar(qlonglong n);
    static QString enLetra(qlonglong n);
    QString enLetraMoneda(double n, const QString& moneda) const;
    QString enLetraMonedaEuro(double n) const;
    QString formatoMiles(const QString& number) const;

    // Rounding: v x 10^decimals rounded half to even, written with exactly that
    // many decimals; with tipo "float" the text is turned back into a number.
    static QVariant buildNumber(const QVariant& v, const QString& tipo, int partDecimal);

    static QString letraDni(qlonglong n);
    static QString calcularDC(const QString& digits);

    // Dates: an invalid QVariant is none.
    static QVariant dateDMAtoAMD(const QVariant& f);
    static QVariant dateAMDtoDMA(const QVariant& f);
    static QVariant addDays(const QVariant& date, int offset);
    static QVariant addMonths(const QVariant& date, int offset);
    static QVariant addYears(const QVariant& date, int offset);
    static QVariant daysTo(const QVariant& d1, const QVariant& d2);

    // SQL shortcuts; a failure answers false (none for the settings read).
    QVariant sqlSelect(const QString& from, const QString& select, const QString& where,
                       const QStringList& tablesList = QStringList(), int size = 0,
                       const QString& connName = QStringLiteral("default")) const;
    QVariant quickSqlSelect(const QString& from, const QString& select, const QString& where = QString(),
                            const QString& connName = QStringLiteral("default")) const;
    // Runs one statement; commits only a transaction it did not find open.
    bool execSql(const QString& sql, const QString& connName = QStringLiteral("default")) const;

    // Record operations through a cursor on the table (each commit with its checks
    // and hooks). Fields and values: a text split at "," or a list.
    QVariant sqlInsert(const QString& table, const QVariant& fields, const QVariant& values,
                       const QString& connName = QStringLiteral("default")) const;
    bool sqlUpdate(const QString& table, const QVariant& fields, const QVariant& values, const QString& where,
                   const QString& connName = QStringLiteral("default")) const;
    bool sqlDelete(const QString& table, const QString& where,
                   const QString& connName = QStringLiteral("default")) const;
    // The next counter value of a string or double field (cursor: HXSqlCursor);
    // none when it cannot be computed.
    QVariant nextCounter(const QString& fieldName, QObject* cursor) const;
    QVariant nextCounter(const QString& serie, const QString& fieldName, QObject* cursor) const;

    // Shared settings in the table hxsettings, as text.
    QVariant readDBSettingEntry(const QString& key) const;
    bool writeDBSettingEntry(const QString& key, const QVariant& value) const;

    // Answers from the table definitions of the project connection's manager.
    QVariant nombreCampos(const QString& table) const;
    QVariant fieldType(const QString& field, const QString& table) const;
    QVariant roundFieldValue(const QVariant& n, const QString& table, const QString& field) const;

    // " % " becomes " %% ", then the text's translation in that group.
    QString translate(const QString& group, const QString& text) const;
    using Translator = std::function<QString(const QString& group, const QString& text)>;
    static void setTranslator(Translator translator);

    // Local settings through the settings store.
    QVariant readSettingEntry(const QString& key, const QVariant& def = QString()) const;
    void writeSettingEntry(const QString& key, const QVariant& value);

    // Progress dialogs: all act on the top of the shared stack; the id is not used.
    // Without a widget application createProgressDialog makes none and answers null.
    QProgressDialog* createProgressDialog(const QString& title, int steps, const QString& id = QStringLiteral("default"));
    void destroyProgressDialog(const QString& id = QStringLiteral("default"));
    void setProgress(int step, const QString& id = QStringLiteral("default"));
    void setLabelText(const QString& text, const QString& id = QStringLiteral("default"));
    void setTotalSteps(int steps, const QString& id = QStringLiteral("default"));
    static int progressDialogCount();

    static bool isHXDefFile(const QString& text);
    static bool domDocumentSetContent(QDomDocument& doc, const QString& text);
    static QString sha1(const QString& text);
    static QString getIdioma();
    static QString getOS();
    QString utf8(const QString& s) const;

    // Declared for scripts and not carried out: each logs its marker and answers none.
    QVariant numCreditCard(const QVariantList& args = QVariantList()) const;
    QVariant nextSequence(const QVariantList& args = QVariantList()) const;
    QVariant usha1(const QVariantList& args = QVariantList()) const;
    QVariant snapShotUI(const QVariantList& args = QVariantList()) const;
    QVariant saveSnapShotUI(const QVariantList& args = QVariantList()) const;
    QVariant hxDecodeType(const QVariantList& args = QVariantList()) const;
    QVariant saveIconFile(const QVariantList& args = QVariantList()) const;
    QVariant serialLettertoNumber(const QVariantList& args = QVariantList()) const;
    QVariant serialNumbertoLetter(const QVariantList& args = QVariantList()) const;
    QVariant findFiles(const QVariantList& args = QVariantList()) const;
    QVariant savePixmap(const QVariantList& args = QVariantList()) const;
    QVariant quickSqlDelete(const QVariantList& args = QVariantList()) const;

private:
    XJConnection* connection(const QString& connName) const;
    // The definition from the main connection's manager; null when unknown.
    std::shared_ptr<HXTableMetaData> tableMetaData(const QString& table) const;
};

}  // namespace corvane
