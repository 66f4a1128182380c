// The page collection of the on-screen report viewer the predecessor had: the
// pages of a report in order with a current page, the page-size codes and
// orientations of the templates (the renderer's table) and the page size in
// points. No window of this program browses pages; scripts that kept pages in
// such a collection still can. A page is any value a script appends.
//
// Moving: getFirstPage, getLastPage and getPageAt make that page the current
// one; getNextPage and getPreviousPage move one step and answer None (the
// current page unchanged) past either end. An empty collection answers None
// everywhere and its current index is -1.
#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>

namespace corvane {

class HXReportPages : public QObject {
    Q_OBJECT
public:
    // The codes of the template attribute PageSize.
    enum PageSize {
        A4 = 0, B5, Letter, Legal, Executive, A0, A1, A2, A3, A5, A6, A7, A8, A9, B0, B1, B10, B2, B3, B4, B6, B7,
        B8, B9, C5E, Comm10E, DLE, Folio, Ledger, Tabloid, Custom, CustomOld
    };
    Q_ENUM(PageSize)
    enum PageOrientation { Portrait = 0, Landscape = 1 };
    Q_ENUM(PageOrientation)

    explicit HXReportPages(QObject* parent = nullptr);

    QVariant getCurrentPage() const;
    QVariant getFirstPage();
    QVariant getPreviousPage();
    QVariant getNextPage();
    QVariant getLastPage();
    QVariant getPageAt(int index);
    int getCurrentIndex() const { return current_; }
    // An index outside the pages changes nothing.
    void setCurrentPage(int index);
    void clear();
    void appendPage(const QVariant& page);
    int pageCount() const { return int(pages_.size()); }

    int pageSize() const { return size_; }
    void setPageSize(int code) { size_ = code; }
    int pageOrientation() const { return orientation_; }
    void setPageOrientation(int orientation) { orientation_ = orientation; }
    // Width and height in points for the size and orientation; Custom and
    // CustomOld take the sides given here (in points).
    QVariantList pageDimensions() const;
    void setPageDimensions(double width, double height);

private:
    QVariantList pages_;
    int current_ = -1;
    int size_ = A4;
    int orientation_ = Portrait;
    double customWidth_ = 0, customHeight_ = 0;
};

}  // namespace corvane
