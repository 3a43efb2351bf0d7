/*
 * Takes file names of arbitrary bytes through the engine and back. Two tests check the conversion
 * alone: bytes must return unchanged from their text form, and text that cannot be written as a
 * name must be recognised. The third makes real files, searches them, runs a rule over the
 * records, executes, loads the journal from disk and undoes it, comparing the raw directory
 * entries after the execution and after the undo. The journals go to the temporary state home.
 */
#include <QtTest>

#include <memory>
#include <vector>

#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrecordmoves.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddtextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

// Names that are no UTF-8, kept byte for byte from the listing through the
// rules, the plan, the execution, the journal and the undo.

namespace {

QString raw(const QByteArray &bytes)
{
    return HFileSystem::decodeName(bytes);
}

} // namespace

class TestRawNames : public QObject
{
    Q_OBJECT

    TempStateHome stateHome; // executions journal there

private slots:
    void roundTrip_data();
    void roundTrip();
    void encodable_data();
    void encodable();
    void executeAndUndo_data();
    void executeAndUndo();
};

void TestRawNames::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");   // U+FFFD for each byte that is no UTF-8
    QTest::addColumn<QString>("escaped"); // \xHH for each

    QTest::newRow("ASCII") << QByteArray("a b.txt") << "a b.txt"
                           << "a b.txt";
    QTest::newRow("valid UTF-8 stays Qt's text")
        << QByteArray("文件😀é.txt") << QStringLiteral("文件😀é.txt") << QStringLiteral("文件😀é.txt");
    QTest::newRow("U+FFFD spelled in UTF-8 is a character, not a byte")
        << QByteArray("a\xef\xbf\xbd") << QStringLiteral("a\uFFFD") << QStringLiteral("a\uFFFD");
    QTest::newRow("a byte order mark at the start is kept, which Qt drops")
        << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\uFEFFx") << QStringLiteral("\uFEFFx");
    // A \x escape takes in all hex digits that follow, so the character after a raw byte must not
    // be one; the u of utf8 is not.
    QTest::newRow("two bytes that are no UTF-8 lost to U+FFFD")
        << QByteArray("bad\xff\xfeutf8") << QStringLiteral("bad\uFFFD\uFFFDutf8")
        << "bad\\xFF\\xFEutf8";
    QTest::newRow("a sequence cut short")
        << QByteArray("a\xe6\x96") << QStringLiteral("a\uFFFD\uFFFD") << "a\\xE6\\x96";
    // C0 AF would decode to 0x2F, the slash, if overlong forms were accepted, and a file name
    // would turn into a path. Each byte is kept by itself instead.
    QTest::newRow("an overlong slash does not become a separator")
        << QByteArray("s\xc0\xaf") << QStringLiteral("s\uFFFD\uFFFD") << "s\\xC0\\xAF";
    QTest::newRow("a surrogate spelled in UTF-8")
        << QByteArray("s\xed\xa0\x80") << QStringLiteral("s\uFFFD\uFFFD\uFFFD")
        << "s\\xED\\xA0\\x80";
    // These four bytes spell 0x110000, one past the last code point, so each is kept as a single
    // byte.
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")
        << "\\xF4\\x90\\x80\\x80";
    QTest::newRow("Latin-1 between valid characters")
        << QByteArray("caf\xe9 文") << QStringLiteral("caf\uFFFD 文")
        << QStringLiteral("caf\\xE9 文");
    // 0xE6 announces three bytes, but the next byte is the 0xE6 that starts 文 and no continuation.
    // Only the first is escaped; the character after it stays whole.
    QTest::newRow("a lead byte before a valid character")
        << QByteArray("\xe6文") << QStringLiteral("\uFFFD文") << QStringLiteral("\\xE6文");
}

void TestRawNames::roundTrip()
{
    QFETCH(QByteArray, bytes);
    const QString text = HFileSystem::decodeName(bytes);
    QCOMPARE(HFileSystem::encodeName(text), bytes);
    QTEST(HFileSystem::shownName(text), "shown");
    QTEST(HFileSystem::escapedName(text), "escaped");
    // Raw bytes are just what shownName has to replace. A true U+FFFD is shown as itself, so its
    // row must report no raw bytes.
    QCOMPARE(HFileSystem::hasRawBytes(text), HFileSystem::shownName(text) != text);
    QVERIFY(HFileSystem::isEncodable(text));
    // Every name that is valid UTF-8 reads as Qt reads it, but for a leading
    // byte order mark, which Qt drops.
    if (!HFileSystem::hasRawBytes(text) && !bytes.startsWith("\xef\xbb\xbf"))
        QCOMPARE(text, QString::fromUtf8(bytes));
}

void TestRawNames::encodable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("encodable");

    QTest::newRow("an escaped byte") << raw("a\xff") << true;
    QTest::newRow("a surrogate pair") << QStringLiteral("😀") << true;
    // 0xD83D is the first half of the pair in the row above; followed by "a" instead of its second
    // half, it forms no character.
    QTest::newRow("a high surrogate alone would reach the disk as U+FFFD")
        << QString(QChar(0xD83D)) + "a" << false;
    QTest::newRow("a low surrogate that stands for no byte")
        << "a" + QString(QChar(0xDC10)) << false;
    // 0xDC41 less 0xDC00 is 0x41, the letter A, a byte that decodes to a plain character.
    QTest::newRow("a low surrogate for an ASCII byte, which UTF-8 never lacks")
        << "a" + QString(QChar(0xDC41)) << false;
}

void TestRawNames::encodable()
{
    QFETCH(QString, name);
    QTEST(HFileSystem::isEncodable(name), "encodable");
}

void TestRawNames::executeAndUndo_data()
{
    QTest::addColumn<QList<QByteArray>>("entries"); // raw, a directory ends in '/'
    QTest::addColumn<int>("target");                // 0 files, 2 both
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("before"); // Replace Text, when not empty
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<QByteArray>>("executed");

    QTest::newRow("a prefix keeps both bytes, not two U+FFFD")
        << QList<QByteArray>{"bad\xff\xfeutf8"} << 0 << "x" << QString() << QString()
        << QList<QByteArray>{"xbad\xff\xfeutf8"};
    // The expected lists are in byte order, hence FE before FF although the files are made the
    // other way round.
    QTest::newRow("two names differing only in such bytes do not collide")
        << QList<QByteArray>{"a\xff.txt", "a\xfe.txt"} << 0 << "x" << QString() << QString()
        << QList<QByteArray>{"xa\xfe.txt", "xa\xff.txt"};
    QTest::newRow("beside its U+FFFD twin")
        << QList<QByteArray>{"a\xff.txt", "a\xef\xbf\xbd.txt"} << 0 << "x" << QString() << QString()
        << QList<QByteArray>{"xa\xef\xbf\xbd.txt", "xa\xff.txt"};
    QTest::newRow("a rule replaces such a byte as a character")
        << QList<QByteArray>{"a\xff\xfe.txt", "b.txt"} << 0 << QString() << raw("\xff") << "_"
        << QList<QByteArray>{"a_\xfe.txt", "b.txt"};
    // The first name would become the second, which is in use and does not move, so the entries
    // expected are the initial ones.
    QTest::newRow("a rule moves the name onto its twin: refused, nothing replaced")
        << QList<QByteArray>{"a\xff.txt", "a\xef\xbf\xbd.txt"} << 0 << QString() << raw("\xff")
        << QStringLiteral("\uFFFD") << QList<QByteArray>{"a\xef\xbf\xbd.txt", "a\xff.txt"};
    QTest::newRow("a directory and the file in it")
        << QList<QByteArray>{"d\xfe/", "d\xfe/f\xff.txt"} << 2 << "x" << QString() << QString()
        << QList<QByteArray>{"xd\xfe/", "xd\xfe/xf\xff.txt"};
    QTest::newRow("Latin-1 names become what they spell")
        << QList<QByteArray>{"caf\xe9.txt"} << 0 << QString() << raw("\xe9") << QStringLiteral("é")
        << QList<QByteArray>{"café.txt"};
}

void TestRawNames::executeAndUndo()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(int, target);
    QFETCH(QString, prefix);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TestTree tree;
    for (const QByteArray &e : entries) {
        const QString rel = raw(e);
        // Each file holds its original raw name, so that its content later tells which entry it
        // is. Entries are made in list order, so a directory has to stand before its files.
        QVERIFY(e.endsWith('/') ? tree.dir(rel.chopped(1)) : tree.file(rel, e));
    }
    const QList<QByteArray> original = tree.rawEntries();
    QCOMPARE(original.size(), entries.size());

    HSearchSettings mgr;
    mgr.topPath = tree.path();
    mgr.renameTarget = target;
    const HRecords owner = HRun::search(mgr).records;
    // These are bare pointers to the records in owner, which has to stay alive until the run is
    // over.
    const QList<HRenameInfo *> records = HRun::pointers(owner);
    QCOMPARE(records.size(), entries.size());
    HAddTextRule add;
    add.AddText = prefix;
    add.Refer = 1;
    add.Position = 0;
    HReplaceTextRule replace;
    replace.Before = before;
    replace.After = after;
    QList<HBaseRule *> chain;
    // The chain points to rules on the stack. Each row fills in either prefix or before, so one
    // rule runs.
    if (!prefix.isEmpty())
        chain << &add;
    if (!before.isEmpty())
        chain << &replace;

    HExecuted executed;
    HRun::execute(chain, records, QList<bool>(records.size(), true), nullptr, &executed);
    QTEST(tree.rawEntries(), "executed");

    // Without a journal there is nothing to undo, and the comparison above has already settled the
    // row.
    if (executed.journal.isEmpty())
        return;
    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    HUndo::Counts counts;
    QVERIFY2(HUndo::undo(journal, nullptr, &counts, &error), qPrintable(error));
    QCOMPARE(counts.failed, 0);
    QCOMPARE(tree.rawEntries(), original);
    // Equal names are not enough: two files could come back with their names exchanged, and only
    // the content shows that.
    for (const QByteArray &e : original) {
        if (!e.endsWith('/'))
            QCOMPARE(tree.read(raw(e)), e);
    }
}

QTEST_GUILESS_MAIN(TestRawNames)
#include "tst_rawnames.moc"
