// The text helpers between typed text and statement text: the input-safety
// check, quoting, digit folding, trims and Chinese numerals.
#include "data/textutil.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace kegui;

class TextUtilTest : public QObject {
    Q_OBJECT

private slots:
    void unsafeInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unsafe");
        // Each forbidden token on its own.
        QTest::newRow("quote") << "O'Neil" << true;
        // "--" is refused wherever it sits, even after other words and a blank.
        QTest::newRow("comment") << "abc -- x" << true;
        QTest::newRow("block comment") << "a /* b" << true;
        // An ASCII "=" alone makes the text unsafe; the full-width form further down does not.
        QTest::newRow("equals") << "a = b" << true;
        QTest::newRow("delete") << "delete" << true;
        QTest::newRow("update") << "update" << true;
        QTest::newRow("insert") << "insert" << true;
        QTest::newRow("drop") << "drop" << true;
        // Upper case is refused too, since case folding turns it into "truncate" before the
        // search.
        QTest::newRow("truncate") << "TRUNCATE" << true;
        // Blanks are removed and case folded before the search.
        QTest::newRow("blanks inside a word") << "Up Date" << true;
        // Both blanks go, so "left  join" is searched as "leftjoin": any run of U+0020 collapses
        // to nothing, not to one blank.
        QTest::newRow("left join, two blanks") << "left  join" << true;
        QTest::newRow("right join") << "Right Join" << true;
        QTest::newRow("union all") << "UNION ALL" << true;
        // With its blanks removed "a - - b" becomes "a--b", which holds the comment token.
        QTest::newRow("hyphens apart") << "a - - b" << true;
        QTest::newRow("slash star apart") << "a / * b" << true;
        // A token inside a longer word is refused too.
        QTest::newRow("updated") << "updated" << true;
        // "dropout" holds "drop", so even an ordinary word is refused.
        QTest::newRow("dropout") << "dropout" << true;
        QTest::newRow("inserted") << "inserted" << true;
        // Only U+0020 is removed: other white space keeps words apart.
        QTest::newRow("union tab all") << "union\tall" << false;
        // The line feed stays between the words, and "left\njoin" does not match the joined form.
        QTest::newRow("left line feed join") << "left\njoin" << false;
        QTest::newRow("union full-width blank all") << "union\u3000all" << false;
        QTest::newRow("union no-break blank all") << "union\u00A0all" << false;
        // Safe texts.
        QTest::newRow("empty") << "" << false;
        // Text with no ASCII token passes, whatever its script.
        QTest::newRow("Chinese") << "資訊學程" << false;
        QTest::newRow("name") << "Chen Mei-ling" << false;
        QTest::newRow("single hyphen and slash") << "a-b/c*d" << false;
        // "union" on its own passes; it is refused only when "all" follows it once blanks are
        // removed.
        QTest::newRow("union alone") << "union" << false;
        // Full-width letters are not folded to ASCII, so "ｄｒｏｐ" never matches "drop".
        QTest::newRow("full-width letters") << "ｄｒｏｐ" << false;
        QTest::newRow("full-width equals") << "a＝b" << false;
        // In Big5, 千 is A4 64: its trail byte is "d", so 千rop holds "drop"
        // byte for byte. Characters are never split here.
        QTest::newRow("token across a character") << "千rop" << false;
        // Same case with "delete": the search runs over QString characters, not over encoded
        // bytes.
        QTest::newRow("千elete") << "千elete" << false;
    }
    void unsafeInput() {
        QFETCH(QString, text);
        QFETCH(bool, unsafe);
        QCOMPARE(IsUnsafeInput(text), unsafe);
    }

    // escape_sql_text doubles each apostrophe and also turns each ASCII colon into the full-width
    // colon U+FF1A; quote_sql_text only doubles apostrophes. The expected values show that neither
    // function adds surrounding quotes.
    void escapeAndQuote_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("quoted");
        // In "It's 10:30" the apostrophe doubles in both results, but only the escaped form has
        // its colon replaced, giving "10：30".
        QTest::newRow("quote and colon") << "It's 10:30"
                                         << "It''s 10：30"
                                         << "It''s 10:30";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // Each apostrophe doubles on its own, so two in give four out; the result is never
        // collapsed back.
        QTest::newRow("quotes only") << "''"
                                     << "''''"
                                     << "''''";
        QTest::newRow("quote at both ends") << "'a'"
                                            << "''a''"
                                            << "''a''";
        // Every colon is replaced, including a run of two at the end.
        QTest::newRow("colons") << "a:b::"
                                << "a：b：："
                                << "a:b::";
        // A colon already in full-width form is left as it is by both functions.
        QTest::newRow("full-width colon kept") << "時間：1"
                                               << "時間：1"
                                               << "時間：1";
        QTest::newRow("Chinese untouched") << "資訊學程"
                                           << "資訊學程"
                                           << "資訊學程";
    }
    void escapeAndQuote() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, quoted);
        QCOMPARE(escape_sql_text(text), escaped);
        QCOMPARE(quote_sql_text(text), quoted);
    }

    // to_halfwidth_digits converts only the full-width digits U+FF10 to U+FF19 into ASCII '0' to
    // '9'; every other character passes through.
    void halfwidthDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("128") << "１２８"
                             << "128";
        QTest::newRow("ASCII point kept") << "１２.５"
                                          << "12.5";
        // The full-width minus is not a digit and stays, so "－３" yields "－3", not "-3".
        QTest::newRow("full-width minus kept") << "－３"
                                               << "－3";
        QTest::newRow("every digit") << "０１２３４５６７８９"
                                     << "0123456789";
        // ASCII digits and letters are untouched; only the full-width "１" changes.
        QTest::newRow("mixed") << "A１b2"
                               << "A1b2";
        // Neither the full-width point nor the full-width letter is converted.
        QTest::newRow("full-width point and letters kept") << "１．ａ"
                                                           << "1．ａ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void halfwidthDigits() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(to_halfwidth_digits(text), expected);
    }

    // replace_all replaces every non-overlapping match of from with to, scanning left to right.
    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        // In "aaa" the match at 0 takes the first two letters and scanning resumes at 2, where the
        // single "a" left cannot match, so the result is "ba".
        QTest::newRow("left to right") << "aaa"
                                       << "aa"
                                       << "b"
                                       << "ba";
        // Scanning resumes after the inserted text, so the new "bb" is not matched again and the
        // text cannot grow without end.
        QTest::newRow("inserted text not rescanned") << "abc"
                                                     << "b"
                                                     << "bb"
                                                     << "abbc";
        // Matching is case-sensitive: "b" does not match "B".
        QTest::newRow("case-sensitive") << "ABC"
                                        << "b"
                                        << "x"
                                        << "ABC";
        QTest::newRow("to nothing") << "a-b-c"
                                    << "-"
                                    << ""
                                    << "abc";
        // An empty pattern leaves the text unchanged.
        QTest::newRow("empty pattern") << "abc"
                                       << ""
                                       << "x"
                                       << "abc";
        // Matching works on whole characters in CJK text too.
        QTest::newRow("Chinese") << "學程學程"
                                 << "程"
                                 << "年"
                                 << "學年學年";
    }
    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        QCOMPARE(replace_all(text, from, to), expected);
    }

    // The three trims remove only U+0020, from the left end, the right end or both ends.
    void trims_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("both");
        QTest::newRow("blanks around") << "  abc  "
                                       << "abc  "
                                       << "  abc"
                                       << "abc";
        // A text made only of blanks trims to empty from either side.
        QTest::newRow("all blanks") << "     "
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        // Blanks inside the text are never touched; only runs at the ends go.
        QTest::newRow("inner blanks kept") << " a b "
                                           << "a b "
                                           << " a b"
                                           << "a b";
        // U+3000 at an end stays, unlike a plain blank.
        QTest::newRow("full-width blank kept") << "\u3000abc"
                                               << "\u3000abc"
                                               << "\u3000abc"
                                               << "\u3000abc";
        // Tab and line feed at the ends stay, so these helpers differ from QString::trimmed, which
        // removes all white space.
        QTest::newRow("tab and line feed kept") << "\tabc\n"
                                                << "\tabc\n"
                                                << "\tabc\n"
                                                << "\tabc\n";
        QTest::newRow("Chinese") << " 資訊 "
                                 << "資訊 "
                                 << " 資訊"
                                 << "資訊";
    }
    void trims() {
        QFETCH(QString, text);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, both);
        QCOMPARE(ltrim_spaces(text), left);
        QCOMPARE(rtrim_spaces(text), right);
        QCOMPARE(trim_spaces(text), both);
    }

    // reverse_text reverses the order of characters, so "12045" reads back as "54021", and a null
    // QString gives a result that compares equal to it.
    void reverseText() {
        QCOMPARE(reverse_text(QStringLiteral("12045")), QStringLiteral("54021"));
        QCOMPARE(reverse_text(QString()), QString());
        // A character outside the basic plane stays whole.
        QCOMPARE(reverse_text(QStringLiteral("a\U0001D7D8b")), QStringLiteral("b\U0001D7D8a"));
    }

    // number_to_chinese writes a double in Chinese numerals. The rows show its rules: 10 to 19
    // drop the leading 一, digits are grouped by four under 萬, 億 and 兆, and each gap of zeros
    // inside a number is read as a single 零.
    void numberToChinese_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "零";
        QTest::newRow("3") << 3.0 << "三";
        // Ten alone is 十, and 12 is 十二, not 一十二.
        QTest::newRow("10") << 10.0 << "十";
        QTest::newRow("12") << 12.0 << "十二";
        QTest::newRow("19") << 19.0 << "十九";
        QTest::newRow("20") << 20.0 << "二十";
        QTest::newRow("101") << 101.0 << "一百零一";
        QTest::newRow("105") << 105.0 << "一百零五";
        // Inside a larger number the tens keep their 一, so 110 is 一百一十.
        QTest::newRow("110") << 110.0 << "一百一十";
        QTest::newRow("1000") << 1000.0 << "一千";
        QTest::newRow("1001") << 1001.0 << "一千零一";
        // In 1010 the empty hundreds place gives 零, and the ten is written 一十 as in 110.
        QTest::newRow("1010") << 1010.0 << "一千零一十";
        QTest::newRow("10000") << 10000.0 << "一萬";
        QTest::newRow("10001") << 10001.0 << "一萬零一";
        // For 10100 the upper group is 1 (一萬); the lower group 0100 starts with an empty thousands
        // place, so 零 comes before 一百.
        QTest::newRow("10100") << 10100.0 << "一萬零一百";
        QTest::newRow("20005") << 20005.0 << "二萬零五";
        // 100000 is the group value 10 before 萬, and 10 keeps the short form 十 at the front.
        QTest::newRow("100000") << 100000.0 << "十萬";
        QTest::newRow("100010") << 100010.0 << "十萬零一十";
        QTest::newRow("110000") << 110000.0 << "十一萬";
        // For 1010000 the group 101 reads 一百零一 and is followed by 萬; the empty lower group writes
        // nothing.
        QTest::newRow("1010000") << 1010000.0 << "一百零一萬";
        // For 20000001 the upper group 2000 is 二千 and the lower group 0001 is 零一.
        QTest::newRow("20000001") << 20000001.0 << "二千萬零一";
        QTest::newRow("100000001") << 100000001.0 << "一億零一";
        // For 100005000 the number starts with 一億, the all-zero 萬 group is skipped, and the lower
        // group 5000 follows after a single 零.
        QTest::newRow("100005000") << 100005000.0 << "一億零五千";
        QTest::newRow("10^12") << 1e12 << "一兆";
        // 1.5e15 is 1500 times 10^12, so the 兆 group reads 一千五百.
        QTest::newRow("1.5 x 10^15") << 1.5e15 << "一千五百兆";
        // A negative number is prefixed by 負 and then read as its absolute value.
        QTest::newRow("-3") << -3.0 << "負三";
        QTest::newRow("-10") << -10.0 << "負十";
        // Minus zero gives plain 零 with no sign.
        QTest::newRow("-0") << -0.0 << "零";
        // After 點 each fraction digit is read on its own, so 0.5 is 零點五.
        QTest::newRow("0.5") << 0.5 << "零點五";
        QTest::newRow("-0.5") << -0.5 << "負零點五";
        QTest::newRow("3.14") << 3.14 << "三點一四";
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, yet the expected text is 零點三, so
        // the fraction is rounded before its digits are read.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "零點三";
        // Small fractions are written out digit by digit, never as 1e-05.
        QTest::newRow("0.00001") << 0.00001 << "零點零零零零一";
        // Beyond what the numerals can say the number comes back in digits.
        QTest::newRow("10^16") << 1e16 << "1e+16";
        // Infinity and NaN come back as the texts "inf" and "nan", not as numerals.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "nan";
    }
    void numberToChinese() {
        QFETCH(double, number);
        QFETCH(QString, expected);
        QCOMPARE(number_to_chinese(number), expected);
    }
};

// Builds main with a QCoreApplication only, with no GUI.
QTEST_GUILESS_MAIN(TextUtilTest)
#include "tst_textutil.moc"
