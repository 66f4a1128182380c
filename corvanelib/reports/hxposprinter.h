// The receipt-printer object scripts create: it knows the paper widths of
// receipt printers (millimetres) and their column counts, and splits a printer
// name "server:queue". Its output operations are declared and do nothing; each
// logs "Not yet impl.", the others "WARN: Beta impl." (logger "corvanelib.decorators").
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace corvane {

class HXPosPrinter : public QObject {
    Q_OBJECT
public:
    enum PaperWidthMM { P57_5MM = 57, P69_5MM = 69, P76MM = 76 };

    explicit HXPosPrinter(QObject* parent = nullptr);
    ~HXPosPrinter() override;

    QList<int> paperWidths() const { return paperWidths_; }
    int PaperWidth() const { return paperWidth_; }
    void setPaperWidth(int mm) { paperWidth_ = mm; }
    QString printerName() const { return printerName_; }
    QString server() const { return server_; }
    QString queueName() const { return queueName_; }

    // 80 columns for 76 mm, 65 for 69 mm, 55 for 57 mm; 0 for any other width.
    int paperWidthToCols();
    void cleanup();
    void initStrBuffer();
    void initEscBuffer();
    // Splits the name (the printer name when none is given) at its first ":";
    // a name without one is a local queue.
    void parsePrinterName(const QString& name = QString());

    QVariant metric(int m);
    void setPrinterName(const QString& name);
    void flush();
    void send(const QString& str, int col = -1, int row = -1);
    void sendStr(const QString& c, int col = -1, int row = -1);
    void sendEsc(const QString& e, int col = -1, int row = -1);
    QVariant cmd(int c, const QVariantList& args = QVariantList());
    void initFile();

private:
    void clearBuffers();

    QList<int> paperWidths_;
    int paperWidth_ = P76MM;
    QString printerName_, server_, queueName_;
    QString strBuffer_, escBuffer_;
    QStringList idxBuffer_;
};

}  // namespace corvane
