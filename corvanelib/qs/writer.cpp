/*
 * Turns generator items into indented Python source, four spaces to each open block. Begin and End
 * items push and pop a stack whose depth sets the indent, while the other texts are written at the
 * current depth. A block that closes without a statement gets a pass, and an End that does not
 * match leaves a comment in the output. writePythonText() runs the generator and feeds each item
 * to one writer.
 */
#include "qs/writer.h"

namespace corvane::qs {

void PythonWriter::write(int level, const QString& text) {
    out_ += QString(level * 4, QLatin1Char(' '));
    out_ += text;
    out_ += QLatin1Char('\n');
    ++physical_;
}

void PythonWriter::markContent() {
    if (!content_.isEmpty()) content_.last() = true;
}

void PythonWriter::consume(const GenItem& item) {
    const int level = stack_.size();
    switch (item.kind) {
    case ItemKind::Line: {
        ++count_;
        auto mark = marks_.constFind(level);
        // A blank line goes in once enough lines were written elsewhere since this level's mark:
        // with a mark of 3, a line counted 8 gets one, a line counted 7 does not.
        if (mark != marks_.constEnd() && count_ - *mark > 4) write(level, QString());
        marks_[level] = count_;
        write(level, item.text);
        markContent();
        break;
    }
    case ItemKind::Debug: write(level, QStringLiteral("# DEBUG:: ") + item.text); break;
    case ItemKind::Expr: write(level, QStringLiteral("# EXPR??:: ") + item.text); break;
    case ItemKind::LinePlus1: write(level, QStringLiteral("# LINE+1??:: ") + item.text); break;
    case ItemKind::Begin:
        stack_ << item.text;
        content_ << false;
        marks_[level + 1] = count_;
        break;
    case ItemKind::End: {
        if (stack_.isEmpty()) {
            write(level, QStringLiteral("# END-ERROR!! was None but %1 found. ([])").arg(item.text));
            break;
        }
        // A block without any statement still needs one.
        if (!content_.last()) {
            write(level, QStringLiteral("pass"));
            marks_[level] = count_;
        }
        const QString popped = stack_.takeLast();
        content_.removeLast();
        // The closed block counts as a statement of its parent, so the parent needs no pass.
        markContent();
        if (popped != item.text) {
            QStringList quoted;
            for (const QString& s : stack_) quoted << QLatin1Char('\'') + s + QLatin1Char('\'');
            write(level - 1, QStringLiteral("# END-ERROR!! was %1 but %2 found. ([%3])")
                                 .arg(popped, item.text, quoted.join(QStringLiteral(", "))));
        }
        const QString kind = item.text.section(QLatin1Char('-'), 1, 1);
        if (kind == QLatin1String("class") || kind == QLatin1String("def") || kind == QLatin1String("else") ||
            kind == QLatin1String("except")) {
            write(level - 1, QString());
            // Moving the mark here keeps the next line from adding a second blank one.
            marks_[level - 1] = count_;
        }
        break;
    }
    case ItemKind::Break: break;
    }
}

QString writePythonText(GenDocument& doc, GenElement* root, GenTrace* trace) {
    PythonWriter writer;
    if (trace) trace->setLineCounter(writer.lineCounter());
    ModuleGenerator gen(doc, trace);
    gen.fileTemplate(root, [&](const GenItem& it) { writer.consume(it); });
    if (trace) {
        // The counter points into the local writer, so the trace must drop it before this function
        // returns.
        trace->setLineCounter(nullptr);
        trace->flush();
    }
    return writer.text();
}

}  // namespace corvane::qs
