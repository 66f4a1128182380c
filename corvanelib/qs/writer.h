// Turns the generator's item stream into the indented text of a Python module.
#pragma once

#include "qs/generator.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace corvane::qs {

class PythonWriter {
public:
    void consume(const GenItem& item);
    const QString& text() const { return out_; }
    // Number of the physical line being written (1 for the first).
    const int* lineCounter() const { return &physical_; }

private:
    void write(int level, const QString& text);
    void markContent();

    QStringList stack_;
    QVector<bool> content_;  // per open block: a line was written inside it
    QHash<int, int> marks_;
    int count_ = 0;
    int physical_ = 1;
    QString out_;
};

// The module text for the root Source element of a document.
QString writePythonText(GenDocument& doc, GenElement* root, GenTrace* trace = nullptr);

}  // namespace corvane::qs
