/*
 * Holds pages as a list plus a current index, and routes every move through getPageAt(), whose
 * range check is what keeps the index valid. Page size is separate state, worked out on request
 * from code, orientation and custom sides.
 */
#include "reports/hxreportpages.h"

#include "reports/parsertools.h"

namespace corvane {

HXReportPages::HXReportPages(QObject* parent) : QObject(parent) {}

QVariant HXReportPages::getCurrentPage() const {
    return current_ >= 0 && current_ < pages_.size() ? pages_.at(current_) : QVariant();
}

QVariant HXReportPages::getPageAt(int index) {
    if (index < 0 || index >= pages_.size()) return QVariant();
    current_ = index;
    return pages_.at(index);
}

QVariant HXReportPages::getFirstPage() { return getPageAt(0); }
// An empty list asks for index -1, which getPageAt() rejects.
QVariant HXReportPages::getLastPage() { return getPageAt(int(pages_.size()) - 1); }
QVariant HXReportPages::getNextPage() { return getPageAt(current_ + 1); }
QVariant HXReportPages::getPreviousPage() { return current_ > 0 ? getPageAt(current_ - 1) : QVariant(); }

void HXReportPages::setCurrentPage(int index) {
    if (index >= 0 && index < pages_.size()) current_ = index;
}

void HXReportPages::clear() {
    pages_.clear();
    current_ = -1;
}

void HXReportPages::appendPage(const QVariant& page) {
    pages_.append(page);
    // Only the first page appended becomes current; later ones leave the position alone.
    if (current_ < 0) current_ = 0;
}

QVariantList HXReportPages::pageDimensions() const {
    QPair<double, double> f;
    // Both sides must be positive; otherwise even a custom code goes to the table.
    if ((size_ == Custom || size_ == CustomOld) && customWidth_ > 0 && customHeight_ > 0)
        f = {customWidth_, customHeight_};
    else
        f = kut::converPageSize(size_);
    // Applies to custom sides too: 200 by 100 in landscape answers 100 by 200.
    if (orientation_ != Portrait) std::swap(f.first, f.second);
    return {f.first, f.second};
}

void HXReportPages::setPageDimensions(double width, double height) {
    customWidth_ = width;
    customHeight_ = height;
}

}  // namespace corvane
