/*
 * Checks the conversion of HTML to plain text in two ways: by exact output for small inputs and by
 * the growth of the running time for large ones. The rows of convert_data() fix the rules for
 * white space, line breaks, character references, skipped elements and unfinished markup, and
 * convert() compares them one by one. largeInputsStayLinear() ignores the output and uses
 * threadCpuNanoseconds() to compare the cost of two sizes.
 */
#include "HtmlPlainText.h"

#include <QtTest>

#include <limits>

#include <time.h>

namespace {

// Only the difference between two calls on the same thread has a meaning; time spent waiting does
// not count. The seconds are widened to 64 bits before the multiplication, as 3 s in nanoseconds
// already exceed a signed 32-bit integer.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// The plain text of geocache descriptions written in HTML.
class TestHtmlPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data();
    void convert();
    void largeInputsStayLinear();
};

void TestHtmlPlainText::convert_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // Decodes both texts as UTF-8, which the rows with umlauts, Greek letters and byte escapes
    // depend on.
    const auto row = [](const char *name, const char *html, const char *text) {
        QTest::newRow(name) << QString::fromUtf8(html) << QString::fromUtf8(text);
    };
    row("plain", "Hello", "Hello");
    row("paragraphs", "<p>A</p><p>B</p>", "A\nB");
    row("line break", "A<br>B<br/>C", "A\nB\nC");
    row("white space collapses", "  A \n\t B  ", "A B");
    row("inline markup", "<b>bold</b> and <i>it</i><span>alic</span>", "bold and italic");
    row("list", "<ul><li>one</li><li>two</li></ul>after", "one\ntwo\nafter");
    row("table cells", "<table><tr><td>a</td><td>b</td></tr></table>", "a\nb");
    row("heading", "<h1>Title</h1>Body", "Title\nBody");
    // Inside pre, spaces and line breaks stay. After it white space collapses again, so d and e
    // end up one space apart.
    row("preformatted", "<pre>a  b\n c</pre>d  e", "a  b\n c\nd e");
    row("named entities", "&amp; &lt;&gt; &quot;&apos; &auml;&szlig; &euro;&hellip;&mdash;",
        "& <> \"' äß €…—");
    row("greek", "&Omega;&sigmaf;&omega;", "Ωςω");
    row("non-breaking space keeps", "A&nbsp;&nbsp;B", "A  B");
    row("numeric references", "&#65;&#x42;&#X43;&#128512;", "ABC😀");
    // Zero, a lone surrogate and 1114112, which is 0x110000 and one past the last code point, each
    // become U+FFFD.
    row("invalid numeric references", "&#0;&#xD800;&#1114112;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    row("control references are space", "a&#1;b", "a b");
    // Without its semicolon even a known name stays as written.
    row("unknown entity stays", "&bogus; &amp", "&bogus; &amp");
    row("lone ampersand", "Fish & Chips", "Fish & Chips");
    row("less-than without tag", "a < b and 3<4", "a < b and 3<4");
    row("comment", "a<!-- <p>hidden</p> -->b", "ab");
    row("doctype", "<!DOCTYPE html><p>x</p>", "x");
    row("script and style", "<script>var a='<p>';</script><style>p{}</style>x<SCRIPT>y</Script>z",
        "xz");
    row("title and head", "<html><head><title>T</title></head><body>B</body></html>", "B");
    row("image leaves nothing", "a<img src=\"x.png\" alt=\"pic\">b", "ab");
    row("quoted greater-than", "<a title=\"x>y\" href='a>b'>link</a>", "link");
    // Input that ends inside a tag, a comment or a script loses everything from its opening on,
    // and the text before it stays.
    row("unclosed tag", "a<p class=\"x", "a");
    row("unclosed comment", "a<!-- b", "a");
    row("unclosed script", "a<script>b", "a");
    row("upper-case tags", "<P>A</P>B<BR>C", "A\nB\nC");
    // The end of the paragraph gives one line break and the br element another, hence the blank
    // line.
    row("break after a paragraph", "<p>A</p><br>B", "A\n\nB");
    row("empty", "", "");
}

void TestHtmlPlainText::convert()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(HtmlPlainText::fromHtml(html), text);
}

void TestHtmlPlainText::largeInputsStayLinear()
{
    // Unclosed constructs repeated many times must not make the pass quadratic.
    // Eight times the input costs about eight times the time when the pass is
    // linear and sixty-four times when it is quadratic. Comparing the two in
    // the same run, in processor time of this thread, holds on a slow or
    // loaded machine too.
    const auto cost = [](int repetitions) {
        // Apart from the unclosed elements of the first, these inputs begin things whose end never
        // comes: comments, scripts whose end tag lacks its last letter, references without a
        // semicolon. Searching to the end of the input for each of them would make the pass
        // quadratic.
        const QStringList inputs = {
            QStringLiteral("<p><b>").repeated(2 * repetitions),
            QStringLiteral("<!--").repeated(2 * repetitions),
            QStringLiteral("<script></scrip").repeated(repetitions),
            QStringLiteral("&#&amp&x").repeated(repetitions),
        };
        // The quickest of three runs counts, which drops those slowed by other load.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            const qint64 start = threadCpuNanoseconds();
            for (const QString &input : inputs)
                HtmlPlainText::fromHtml(input);
            best = qMin(best, threadCpuNanoseconds() - start);
        }
        // At least 1, because a small cost of 0 would make the limit 0 as well, and no large cost
        // could stay below it.
        return qMax<qint64>(best, 1);
    };
    const qint64 small = cost(12500);
    const qint64 large = cost(100000);
    // 24 lies between both cases: if the small input takes 2 ms, the limit is 48 ms, while a
    // linear pass needs about 16 ms and a quadratic one about 128 ms.
    QVERIFY2(large < 24 * small,
             qPrintable(QStringLiteral("%1 ns for 8x the input of %2 ns").arg(large).arg(small)));
}

QTEST_GUILESS_MAIN(TestHtmlPlainText)
#include "tst_htmlplaintext.moc"
