#pragma once

// Reading the report outputs back: PDF through poppler's tools, RTF by
// decoding its \uN escapes.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace kegui::test {

inline QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ") +
                                QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page of the PDF, in reading order.
inline QStringList pdfPages(const QString& path) {
    QStringList pages =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The font names the PDF embeds.
inline QString pdfFonts(const QString& path) {
    return runTool(QStringLiteral("pdffonts"), {path});
}

// The text of an RTF file: \uN? escapes decoded, \line and \par as line
// breaks, other control words dropped.
inline QString rtfPlainText(const QByteArray& rtf) {
    QString out;
    const QString text = QString::fromLatin1(rtf);
    static const QRegularExpression word(QStringLiteral("^\\\\([a-z]+)(-?\\d+)? ?"));
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\\')) {
            if (i + 1 < text.size() && QStringLiteral("\\{}").contains(text[i + 1])) {
                out += text[i + 1];
                i += 2;
                continue;
            }
            const QRegularExpressionMatch m = word.match(text.mid(i, 40));
            if (!m.hasMatch()) {
                ++i;
                continue;
            }
            i += m.capturedLength();
            if (m.captured(1) == QStringLiteral("u")) {
                out += QChar(char16_t(m.captured(2).toInt()));
                ++i; // the replacement character
            } else if (m.captured(1) == QStringLiteral("line") ||
                       m.captured(1) == QStringLiteral("par")) {
                out += QLatin1Char('\n');
            }
            continue;
        }
        if (ch != QLatin1Char('{') && ch != QLatin1Char('}') && ch != QLatin1Char('\n'))
            out += ch;
        ++i;
    }
    return out;
}

} // namespace kegui::test
