// A report renderer: lays a Kugar template (".kut" text, root KugarTemplate) over
// a data document ("QUERY_DATA": Row elements with a level) and draws it into a
// report document. Runs of one renderer continue the document handed back to
// it, so a report can be built in several runs and written once.
#pragma once

#include <QPair>
#include <QString>
#include <QVariantList>
#include <memory>

namespace corvane {

class HXPdfDocument;

class HXKutRenderer {
public:
    virtual ~HXKutRenderer() = default;
    // One run; the report document, or null when the template or the data cannot be read.
    virtual std::shared_ptr<HXPdfDocument> parse(const QString& name, const QString& templateText,
                                                 const QString& dataText, std::shared_ptr<HXPdfDocument> previous,
                                                 const QVariantList& flags) = 0;
    // Pages of the last run less one (0 on its first page).
    virtual int number_pages() const = 0;
    // Writes the document to a new file in the temporary folder; its path, or
    // an empty text when nothing could be written.
    virtual QString get_file_name() = 0;
    // The page format (first, second) in points; (-1, -1) before the first run.
    virtual QPair<double, double> pageFormat() const = 0;
};

}  // namespace corvane
