#pragma once

#include "reportdoc.h"

#include <functional>
#include <optional>

namespace kegui::report {

struct PageSetup {
    QSizeF paper{210, 297};
    double left = 10;
    double right = 10;
    double top = 10;
    double bottom = 10;

    double printableWidth() const { return paper.width() - left - right; }
};

struct PageInfo {
    int page = 0;
    // 0 while the page count is not yet known (the first of two passes, or a
    // report prepared in one pass).
    int totalPages = 0;
};

// Places bands one below the other onto pages: the title on the first page,
// the page header at the top and the page footer at the foot of every page,
// a new page whenever a band does not fit.
class Layout {
public:
    using PageBand = std::function<Band(const PageInfo&)>;

    Layout(PageSetup setup, int totalPages);

    void setTitle(const Band& title) { m_title = title; }
    void setPageHeader(PageBand header) { m_header = std::move(header); }
    void setPageFooter(PageBand footer, double height) {
        m_footer = std::move(footer);
        m_footerHeight = height;
    }

    // Places the band below the previous one.
    void add(const Band& band);
    // Places the bands on one page: a new page first when together they do
    // not fit on this one.
    void addTogether(const QList<Band>& bands);

    // Height of the band once its cells have grown to their texts.
    double measure(const Band& band) const;
    // Millimetres left above the page footer (a whole page before the first
    // band is placed).
    double freeSpace();
    // Millimetres a fresh page (not the first) offers below its header.
    double nextPageSpace() const;
    int pageNo() const { return int(m_pages.size()); }
    int totalPages() const { return m_total; }
    const PageSetup& setup() const { return m_setup; }

    Document finish();

private:
    struct Measured;
    Measured measured(const Band& band) const;
    void place(const Measured& band);
    void ensurePage();
    void newPage();
    void closePage();
    double bodyBottom() const;
    bool pageHasBody() const;

    PageSetup m_setup;
    int m_total = 0;
    std::optional<Band> m_title;
    PageBand m_header;
    PageBand m_footer;
    double m_footerHeight = 0;
    QList<Page> m_pages;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_open = false;
};

// Runs `body` twice when `twoPasses`: the first run counts the pages, the
// second lays them out knowing the total.
Document buildReport(const PageSetup& setup, const std::function<void(Layout&)>& body,
                     bool twoPasses);

} // namespace kegui::report
