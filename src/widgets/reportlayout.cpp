/*
 * Fills pages with report bands from top to bottom. measured() wraps each visible cell's text and
 * grows the cells and the band; place() turns a measured band into absolute PlacedCells on the
 * last page and moves the cursor m_y down by the band's height; newPage() and closePage() put the
 * title, page header and footer around each page's body. add() starts a new page when a band
 * overflows, or cuts a splittable band at the foot and carries the rest on. finish() comes last,
 * and buildReport() can run the body twice so headers and footers know the page count.
 */
#include "reportlayout.h"

#include <algorithm>
#include <cmath>

namespace kegui::report {

namespace {

// Tolerance for millimetre comparisons, so that rounding does not push a band that just fits onto
// the next page.
constexpr double epsilon = 1e-6;

} // namespace

// A band after growing: its visible cells with their wrapped lines and final heights, and the
// band's own grown height.
struct Layout::Measured {
    struct Item {
        Cell cell;
        QStringList lines;
        double lineHeight = 0;
        double height = 0;
    };
    QList<Item> items;
    double height = 0;
};

Layout::Layout(PageSetup setup, int totalPages)
    : m_setup(setup)
    , m_total(totalPages) {}

Layout::Measured Layout::measured(const Band& band) const {
    Measured result;
    result.height = band.height;
    for (const Cell& cell : band.cells) {
        if (!cell.visible)
            continue;
        Measured::Item item;
        item.cell = cell;
        // Text is wrapped to the width left inside the gaps on both sides.
        item.lines = wrapText(cell.text, cell.font, cell.rect.width() - 2 * gapX, &item.lineHeight);
        item.height = cell.rect.height();
        // A stretching cell grows to its lines plus the gaps above and below but never shrinks: 3
        // lines of 4.2 mm → 3 × 4.2 + 0.6 = 13.2 mm.
        if (cell.stretch)
            item.height =
                std::max(item.height, double(item.lines.size()) * item.lineHeight + 2 * gapY);
        // The band grows to reach its lowest cell bottom; hidden cells do not count.
        result.height = std::max(result.height, cell.rect.top() + item.height);
        result.items << item;
    }
    // The band height is final only once every cell has grown, so fill cells are extended in this
    // second pass.
    for (Measured::Item& item : result.items)
        if (item.cell.fillBand)
            item.height = std::max(item.height, result.height - item.cell.rect.top());
    return result;
}

double Layout::measure(const Band& band) const {
    return measured(band).height;
}

double Layout::bodyBottom() const {
    // E.g. 297 − 10 − an 8 mm footer = 279: body bands must end above this.
    return m_setup.paper.height() - m_setup.bottom - m_footerHeight;
}

double Layout::freeSpace() {
    // Opening the page first places the title and header, so on an untouched layout this is the
    // space below them.
    ensurePage();
    return bodyBottom() - m_y;
}

double Layout::nextPageSpace() const {
    double header = 0;
    if (m_header)
        header = measured(m_header(PageInfo{pageNo() + 1, m_total})).height;
    return bodyBottom() - m_setup.top - header;
}

void Layout::ensurePage() {
    if (!m_open)
        newPage();
}

void Layout::newPage() {
    // The open page gets its footer before the new one starts.
    if (m_open)
        closePage();
    m_pages.append(Page{});
    m_open = true;
    m_y = m_setup.top;
    // On page 1 the title comes before the header; m_bodyTop then marks where the body starts,
    // which pageHasBody compares against.
    if (pageNo() == 1 && m_title)
        place(measured(*m_title));
    if (m_header)
        place(measured(m_header(PageInfo{pageNo(), m_total})));
    m_bodyTop = m_y;
}

void Layout::closePage() {
    if (m_footer) {
        // The footer sits at a fixed place above the bottom margin, however much space the body
        // left.
        m_y = m_setup.paper.height() - m_setup.bottom - m_footerHeight;
        place(measured(m_footer(PageInfo{pageNo(), m_total})));
    }
    m_open = false;
}

void Layout::place(const Measured& band) {
    Page& page = m_pages.last();
    for (const Measured::Item& item : band.items) {
        PlacedCell placed;
        placed.name = item.cell.name;
        // Band-relative to paper-absolute: x gains the left margin, y the cursor.
        placed.rect = QRectF(m_setup.left + item.cell.rect.left(), m_y + item.cell.rect.top(),
                             item.cell.rect.width(), item.height);
        placed.lines = item.lines;
        placed.lineHeight = item.lineHeight;
        placed.font = item.cell.font;
        placed.align = item.cell.align;
        placed.frame = item.cell.frame;
        page.cells << placed;
    }
    // The cursor moves by the band's measured height; for a split head that is exactly the room
    // that was left, which brings the cursor to the body's bottom.
    m_y += band.height;
}

bool Layout::pageHasBody() const {
    // True once anything has been placed below the header on this page.
    return m_y > m_bodyTop + epsilon;
}

void Layout::add(const Band& band) {
    ensurePage();
    Measured rest = measured(band);
    if (!band.allowSplit) {
        // A band taller than the body is still placed on a page with no body yet and runs past the
        // foot, rather than opening pages without end.
        if (m_y + rest.height > bodyBottom() + epsilon && pageHasBody())
            newPage();
        place(rest);
        return;
    }
    while (m_y + rest.height > bodyBottom() + epsilon) {
        const double room = bodyBottom() - m_y;
        Measured head;
        Measured tail;
        head.height = room;
        // Each cell is sorted by where it falls against room, the space from the band's top to the
        // body's bottom: wholly above goes to head, starting at or below it goes to tail shifted
        // up by room, and a cell across it is cut.
        for (const Measured::Item& item : rest.items) {
            const double top = item.cell.rect.top();
            const double bottom = top + item.height;
            if (bottom <= room + epsilon) {
                head.items << item;
                continue;
            }
            Measured::Item later = item;
            if (top >= room) {
                later.cell.rect.moveTop(top - room);
                tail.items << later;
                tail.height = std::max(tail.height, later.cell.rect.top() + later.height);
                continue;
            }
            // The cell is cut: the lines that fit stay, the rest continue at
            // the top of the next page with the cell's frame left open.
            const qsizetype fit =
                item.lineHeight > 0
                    ? std::clamp<qsizetype>(
                          qsizetype(std::floor((room - top - 2 * gapY) / item.lineHeight)), 0,
                          item.lines.size())
                    : item.lines.size();
            Measured::Item now = item;
            now.lines = item.lines.mid(0, fit);
            now.height = room - top;
            now.cell.frame &= ~unsigned(FrameBottom);
            head.items << now;
            later.lines = item.lines.mid(fit);
            later.cell.rect.moveTop(0);
            later.cell.frame &= ~unsigned(FrameTop);
            later.height =
                std::max(double(later.lines.size()) * item.lineHeight + 2 * gapY, bottom - room);
            tail.items << later;
            tail.height = std::max(tail.height, later.height);
        }
        if (head.items.isEmpty() && !pageHasBody()) {
            // Nothing fits even on an empty page: place it whole.
            break;
        }
        // Read before placing, since place() moves the cursor.
        const bool freshPage = !pageHasBody();
        if (!head.items.isEmpty())
            place(head);
        newPage();
        // When a page that started empty could not shrink what remains, another round would repeat
        // forever, so the tail is placed as it is on the new page.
        if (freshPage && tail.height >= rest.height - epsilon) {
            rest = tail; // no progress: let it run over the foot
            break;
        }
        rest = tail;
    }
    place(rest);
}

void Layout::addTogether(const QList<Band>& bands) {
    // The page is opened first so that m_y already includes the title and header when the total is
    // compared.
    ensurePage();
    QList<Measured> parts;
    double total = 0;
    for (const Band& band : bands) {
        parts << measured(band);
        total += parts.last().height;
    }
    // The bands' measured heights are summed, e.g. 30 + 40 mm needs 70 mm below the cursor; if
    // they do not fit and the page already has body, one new page is started and add() then treats
    // each band as usual.
    if (m_y + total > bodyBottom() + epsilon && pageHasBody())
        newPage();
    // Longer than a page: it starts on its own page and runs on.
    for (const Band& band : bands)
        add(band);
}

Document Layout::finish() {
    // ensurePage keeps even an empty report at one page with its title, header and footer;
    // closePage places the last footer.
    ensurePage();
    closePage();
    Document document;
    document.paper = m_setup.paper;
    document.pages = m_pages;
    return document;
}

Document buildReport(const PageSetup& setup, const std::function<void(Layout&)>& body,
                     bool twoPasses) {
    int total = 0;
    // The counting pass runs body on its own Layout with a total of 0; each pass uses a new
    // Layout, so body must set the title, header and footer itself both times.
    if (twoPasses) {
        Layout counting(setup, 0);
        body(counting);
        total = int(counting.finish().pages.size());
    }
    Layout layout(setup, total);
    body(layout);
    return layout.finish();
}

} // namespace kegui::report
