/*
 * Lays out the program detail sheet as a paged report Document from the records in rows. The title
 * band, the nine-heading page header and the page footer are set once on the layout. The records
 * are then read in order, and each run of consecutive records with the same subject_selmas_id
 * becomes a group. A closing footer carries the program memo. The page footer writes Memo16 and
 * Memo17 on every page, and the signature texts appear only when the page is the last one.
 * prepare() leaves rows at its end.
 */
#include "detailreport.h"

#include "data/dataset.h"
#include "widgets/reportlayout.h"

#include <QRegularExpression>

namespace kegui {

using namespace report;

namespace {

constexpr Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr unsigned RTB = FrameRight | FrameTop | FrameBottom;

// Defaults: Ming font, aligned top-left, no frame.
Cell memo(const QString& name, double left, double top, double width, double height,
          const QString& text, const FontStyle& font = ming(),
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, unsigned frame = NoFrame) {
    Cell cell;
    cell.name = name;
    cell.rect = QRectF(left, top, width, height);
    cell.text = text;
    cell.font = font;
    cell.align = align;
    cell.frame = frame;
    return cell;
}

// A data cell: vertically centred, grows with its text, takes the row's height.
Cell dataCell(const QString& name, double left, double width, const QString& text,
              Qt::Alignment horizontal, unsigned frame, const FontStyle& font = ming()) {
    // The height 5 is only a minimum. stretch lets the cell grow with its text, and fillBand makes
    // every cell take the row's final height, so the row's frames line up.
    Cell cell = memo(name, left, 0, width, 5, text, font, horizontal | Qt::AlignVCenter, frame);
    cell.stretch = true;
    cell.fillBand = true;
    return cell;
}

bool isZero(const QString& number) {
    return number.trimmed().isEmpty() || number.trimmed().toDouble() == 0;
}

} // namespace

// Each [frxDBDataset1."name"] is replaced by that field of the current record, and the text
// between matches is copied as it is. For example, with subject_m = 2,
// "選[frxDBDataset1."subject_m"]科" becomes "選2科".
QString DetailReport::expand(const QString& text, const Dataset& rows) {
    static const QRegularExpression field(QStringLiteral("\\[frxDBDataset1\\.\"([^\"]+)\"\\]"));
    QString result;
    qsizetype from = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        result += rows.fieldText(match.captured(1));
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

Document DetailReport::prepare(Dataset& rows) {
    PageSetup setup;
    setup.left = 20;
    setup.right = 5;
    setup.top = 10;
    setup.bottom = 20;

    auto body = [&](Layout& layout) {
        Band title;
        title.name = QStringLiteral("ReportTitle1");
        title.height = 31;
        title.cells = {
            memo(QStringLiteral("Memo23"), 0, 0, 185, 8, Memo23, kai(16), Qt::AlignHCenter),
            memo(QStringLiteral("lab_prt_data"), 146, 0, 19, 5, lab_prt_data, ming(7),
                 Qt::AlignRight),
            memo(QStringLiteral("Memo20"), 164.5, 0, 20, 5, Memo20, ming(7)),
            memo(QStringLiteral("Memo1"), 0, 6.7, 185, 8, Memo1, kai(16), Qt::AlignHCenter),
            memo(QStringLiteral("Memo11"), 0, 15, 185, 16, QString(), ming(), Qt::AlignLeft,
                 FrameAll),
            memo(QStringLiteral("Memo14"), 0, 16.2, 185, 5, Memo14),
            memo(QStringLiteral("Memo15"), 0, 22, 186, 5, Memo15),
        };
        layout.setTitle(title);

        Band header;
        header.name = QStringLiteral("PageHeader1");
        header.height = 5;
        const struct {
            const char* name;
            double left;
            double width;
            Qt::Alignment align;
            unsigned frame;
        } columns[] = {
            {"Memo4", 0, 51.8, Qt::AlignLeft, FrameAll},
            {"Memo21", 51.9, 12, Qt::AlignHCenter, RTB},
            {"Memo5", 63.9, 8.5, Qt::AlignLeft, RTB},
            {"Memo6", 72.5, 8, Qt::AlignHCenter, FrameAll},
            {"Memo8", 80.8, 8, Qt::AlignHCenter, RTB},
            {"Memo7", 89, 25, Qt::AlignLeft, RTB},
            {"Memo24", 114, 23, Qt::AlignHCenter, RTB},
            {"Memo12", 137, 17, Qt::AlignLeft, FrameAll},
            {"Memo10", 154, 31, Qt::AlignLeft, FrameAll},
        };
        // Each column takes the heading at its own index; value() gives an empty heading when one
        // is missing.
        for (int i = 0; i < int(std::size(columns)); ++i)
            header.cells << memo(QString::fromLatin1(columns[i].name), columns[i].left, 0,
                                 columns[i].width, 5, headings.value(i), ming(),
                                 columns[i].align | Qt::AlignVCenter, columns[i].frame);
        // The band is copied into the callback, so every page gets the same header after body has
        // returned.
        layout.setPageHeader([header](const PageInfo&) { return header; });

        layout.setPageFooter(
            [this](const PageInfo& info) {
                // The signatures belong to the last page only.
                if (info.page != info.totalPages) {
                    // These are member fields, so the last page's values come from Memo9 and
                    // Memo18 at the time the footer is built.
                    Memo16.clear();
                    Memo17.clear();
                } else {
                    Memo16 = Memo9;
                    Memo17 = Memo18;
                }
                Band footer;
                footer.name = QStringLiteral("PageFooter1");
                footer.height = 11;
                footer.cells = {
                    memo(QStringLiteral("Memo16"), 16, 1, 25, 5, Memo16),
                    memo(QStringLiteral("Memo17"), 136, 1, 25, 5, Memo17),
                    memo(QStringLiteral("Page"), 75, 6, 21, 5, QString::number(info.page))};
                return footer;
            },
            11);

        // line counts rows across all groups, so the numbering never restarts. programMemo keeps
        // the program_memo of the last record read, and Footer1 uses it.
        int line = 0;
        QString programMemo;
        auto dataRow = [&] {
            Band row;
            row.name = QStringLiteral("MasterData1");
            row.height = 5;
            row.cells = {
                dataCell(QStringLiteral("Line"), 0, 6.5, QString::number(++line) + QLatin1Char('.'),
                         Qt::AlignLeft, FrameLeft | FrameTop | FrameBottom),
                dataCell(QStringLiteral("Memo22"), 6.7, 45,
                         rows.fieldText(QStringLiteral("subject_name")), Qt::AlignLeft, FrameAll,
                         ming(9)),
                dataCell(QStringLiteral("frxDBDataset1subject_must_sele"), 52, 12,
                         rows.fieldText(QStringLiteral("subject_must_sele")), Qt::AlignHCenter,
                         FrameRight | FrameBottom),
                dataCell(QStringLiteral("frxDBDataset1subj_score"), 63.9, 8.5,
                         rows.fieldText(QStringLiteral("subject_credit")), Qt::AlignHCenter, RTB),
                dataCell(QStringLiteral("frxDBDataset1subj_level"), 72.5, 8,
                         rows.fieldText(QStringLiteral("subject_level")), Qt::AlignHCenter, RTB),
                dataCell(QStringLiteral("frxDBDataset1subj_seme"), 80.8, 8,
                         rows.fieldText(QStringLiteral("subject_seme")), Qt::AlignHCenter, RTB),
                dataCell(QStringLiteral("Memo13"), 89, 25, Memo13, Qt::AlignLeft,
                         FrameTop | FrameBottom),
                dataCell(QStringLiteral("Memo25"), 114, 23, Memo25, Qt::AlignLeft,
                         FrameLeft | FrameTop | FrameBottom),
                dataCell(QStringLiteral("frxDBDataset1subj_id"), 137, 17,
                         rows.fieldText(QStringLiteral("subject_id")), Qt::AlignLeft, FrameAll),
                dataCell(QStringLiteral("Memo3"), 154, 31,
                         rows.fieldText(QStringLiteral("subject_note")), Qt::AlignLeft, FrameAll),
            };
            programMemo = rows.fieldText(QStringLiteral("program_memo"));
            return row;
        };

        rows.first();
        while (!rows.eof()) {
            // A group opens at its first record, after the row hook has run
            // for it; its header is kept on one page with its rows.
            const QString group = rows.fieldText(QStringLiteral("subject_selmas_id"));
            QList<Band> bands;
            // A group header is made only when subject_n is not zero. Its text is expanded against
            // the group's first record, since rows has not moved yet.
            if (!isZero(rows.fieldText(QStringLiteral("subject_n")))) {
                Band groupHeader;
                groupHeader.name = QStringLiteral("GroupHeader1");
                groupHeader.height = 5;
                groupHeader.cells = {memo(QStringLiteral("Memo2"), 0, 0, 185, 5,
                                          expand(Memo2, rows), ming(), leftMiddle, FrameAll)};
                bands << groupHeader;
            }
            // The do-while adds at least one row, so bands is never empty when bands.first() is
            // checked.
            do {
                bands << dataRow();
                rows.next();
            } while (!rows.eof() && rows.fieldText(QStringLiteral("subject_selmas_id")) == group);
            // With a header, the group goes on one page together. Without one, the rows are added
            // one by one and may be split across pages.
            if (bands.first().name == QStringLiteral("GroupHeader1"))
                layout.addTogether(bands);
            else
                for (const Band& band : bands)
                    layout.add(band);
        }

        // Footer1 is added only if at least one row was printed. It may split, and its memo cell
        // grows with the text.
        if (line > 0) {
            Band footer;
            footer.name = QStringLiteral("Footer1");
            footer.height = 35;
            footer.allowSplit = true;
            Cell heading =
                memo(QStringLiteral("Memo19"), 0, 0, 185, 9, Memo19, ming(),
                     Qt::AlignLeft | Qt::AlignVCenter, FrameLeft | FrameRight | FrameTop);
            Cell text =
                memo(QStringLiteral("frxDBDataset1degree_memo"), 0, 7.4, 185, 28, programMemo,
                     ming(), Qt::AlignLeft | Qt::AlignTop, FrameLeft | FrameRight | FrameBottom);
            text.stretch = true;
            footer.cells = {heading, text};
            layout.add(footer);
        }
    };
    Document document = buildReport(setup, body, true);
    // The document is titled with the Memo1 text, the second title line.
    document.title = Memo1;
    return document;
}

} // namespace kegui
