// Phrases of two and three words: within one line of the rendered text, never across a line
// break, a table cell, a stop word or a page.
#include "pagetext/renderedtext.h"
#include "platform/guard.h"
#include "support/testenv.h"
#include "words/tokenizer.h"

#include <QCoreApplication>

using namespace tv;

namespace {

// Two paragraphs around a table whose first row has two cells and whose second has one; the break
// tag splits the last paragraph into two lines, so phrases must stop at each of these boundaries.
const QByteArray kPage = "<p>The quick brown fox</p>"
                         "<table><tr><td>big green pear</td><td>ripe red plum</td></tr>"
                         "<tr><td>sweet dark fig</td></tr></table>"
                         "<p>one two<br>three four five</p>";

// One Tokenizer serves every page, and each page goes to forEachWord on its own; phrases are
// collected in the order they are reported, so pagesNeverJoin can check that nothing carries from
// one page into the next.
QStringList phrasesOf(const QStringList& pages, WordRule rule, int length, bool ignoreCase = false,
                      const StopList& stops = {})
{
    TokenizerOptions options;
    options.rule = rule;
    options.phraseLength = length;
    options.ignoreCase = ignoreCase;
    options.stopWords = stops;
    Tokenizer tokenizer(options);
    QStringList phrases;
    for (const QString& page : pages)
        tokenizer.forEachWord(page, [&](QStringView phrase) { phrases << phrase.toString(); });
    return phrases;
}

} // namespace

class TestPhrases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderedPage_data();
    void renderedPage();
    void withinOneLine_data();
    void withinOneLine();
    void pagesNeverJoin_data();
    void pagesNeverJoin();
    void phraseLengthIsChecked();
};

void TestPhrases::renderedPage_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("expected");
    // Every case is added once per rule, with the rule's name as the row prefix, so both rules
    // must agree on plain Latin text.
    for (const WordRule rule : {WordRule::Classic, WordRule::Unicode}) {
        const QByteArray name = rule == WordRule::Classic ? "classic" : "unicode";
        QTest::newRow(name + ", two words")
            << int(rule) << 2
            << QStringList{"The quick",  "quick brown", "brown fox",  "big green",
                           "green pear", "ripe red",    "red plum",   "sweet dark",
                           "dark fig",   "one two",     "three four", "four five"};
        QTest::newRow(name + ", three words")
            << int(rule) << 3
            << QStringList{"The quick brown", "quick brown fox", "big green pear",
                           "ripe red plum",   "sweet dark fig",  "three four five"};
        // With length 1 each word is reported alone: the 17 words in reading order, with the
        // page's capitals kept.
        QTest::newRow(name + ", single words")
            << int(rule) << 1
            << QString("The quick brown fox big green pear ripe red plum sweet dark fig one two "
                       "three four five")
                   .split(u' ');
    }
}

void TestPhrases::renderedPage()
{
    QFETCH(int, rule);
    QFETCH(int, length);
    QFETCH(QStringList, expected);
    // A cell is followed by a tab, a row by a line feed, a paragraph by a blank line.
    const QString text = renderedText(kPage);
    QCOMPARE(text, QStringLiteral("The quick brown fox\n\nbig green pear\tripe red plum\n"
                                  "sweet dark fig\n\none two\nthree four five"));
    QCOMPARE(phrasesOf({text}, WordRule(rule), length), expected);
}

void TestPhrases::withinOneLine_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("stops");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    for (const WordRule rule : {WordRule::Classic, WordRule::Unicode}) {
        const QByteArray name = rule == WordRule::Classic ? "classic" : "unicode";
        // With the English list, "The", "over" and "the" split the words into the runs "quick fox
        // jumps" and "lazy dog"; ignoreCase lets the capital "The" match the list.
        QTest::newRow(name + ", stop words break phrases")
            << int(rule) << true << "english"
            << "The quick fox jumps over the lazy dog"
            << QStringList{"quick fox", "fox jumps", "lazy dog"};
        // The dashes and the full stop are skipped without ending the line, so "beta" pairs with
        // both neighbours, lower-cased by ignoreCase.
        QTest::newRow(name + ", punctuation alone does not")
            << int(rule) << true << ""
            << "Alpha -- beta. Gamma" << QStringList{"alpha beta", "beta gamma"};
        // A lone carriage return, a tab and a CR LF pair each end a line, giving four separate
        // two-word phrases.
        QTest::newRow(name + ", carriage return and tab")
            << int(rule) << false << ""
            << "a b\rc d\te f\r\ng h" << QStringList{"a b", "c d", "e f", "g h"};
        // Blanks around the tab do not stop it from ending the line.
        QTest::newRow(name + ", blanks between cells") << int(rule) << false << ""
                                                       << "a b \t c d" << QStringList{"a b", "c d"};
    }
    QTest::newRow("unicode, line separator")
        << int(WordRule::Unicode) << false << "" << QStringLiteral("a b\u2028c d")
        << QStringList{"a b", "c d"};
    // The Unicode rule splits the unspaced text into dictionary words, and a phrase joins them
    // with a single space.
    QTest::newRow("unicode, dictionary words")
        << int(WordRule::Unicode) << false << "" << QStringLiteral("我们是学生")
        << QStringList{QStringLiteral("我们 是"), QStringLiteral("是 学生")};
    // Folding turns ß into "ss", and the curly quotes are dropped like other punctuation.
    QTest::newRow("unicode, folded words")
        << int(WordRule::Unicode) << true << ""
        << QStringLiteral("Gro\u00DFe \u201CStra\u00DFe\u201D") << QStringList{"grosse strasse"};
}

void TestPhrases::withinOneLine()
{
    QFETCH(int, rule);
    QFETCH(bool, ignoreCase);
    QFETCH(QString, stops);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // An empty name means no stop words at all, and any other name loads that built-in list.
    const StopList list = stops.isEmpty() ? StopList() : StopList::builtin(stops);
    QCOMPARE(phrasesOf({text}, WordRule(rule), 2, ignoreCase, list), expected);
}

void TestPhrases::pagesNeverJoin_data()
{
    QTest::addColumn<int>("rule");
    QTest::newRow("classic") << int(WordRule::Classic);
    QTest::newRow("unicode") << int(WordRule::Unicode);
}

void TestPhrases::pagesNeverJoin()
{
    QFETCH(int, rule);
    QCOMPARE(phrasesOf({"one two three", "four five"}, WordRule(rule), 2),
             (QStringList{"one two", "two three", "four five"}));
    // Each page has only two words, so three-word phrases find nothing once a page end clears the
    // run.
    QCOMPARE(phrasesOf({"one two", "three four"}, WordRule(rule), 3), QStringList());
}

void TestPhrases::phraseLengthIsChecked()
{
    // Lengths 1 to 3, used above, are accepted; zero, four and negative lengths make the
    // constructor throw Failure.
    for (const int length : {0, 4, -1}) {
        TokenizerOptions options;
        options.phraseLength = length;
        QVERIFY_THROWS_EXCEPTION(Failure, Tokenizer{options});
    }
}

TV_TEST_MAIN(TestPhrases, QCoreApplication)
#include "test_phrases.moc"
