/*
 * Checks the renaming rules through tables: a slot ending in _data fills in rows, and the slot of
 * the same name without that ending runs once per row. The helpers at the top turn plain strings
 * into records, run one rule over them and turn the results back into strings, or turn "Name=text"
 * lists into a rule element and back. Some tests set a rule's fields directly, others create the
 * rule through the factory and read it from XML, which covers the stored names and the initial
 * values too. The chain test at the end runs two rules in a row over files found by a real search.
 */
#include <QDomDocument>
#include <QtTest>

#include <memory>

#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/testtree.h"

namespace {

// Records for `inputs`: one beginning with '/' is a directory record with that
// relative path, any other a file of that name in the directory /sub.
QList<HRenameInfo *> makeRecords(const QStringList &inputs)
{
    // The caller owns the records and has to delete them; runRule does so as soon as the rule is
    // done.
    QList<HRenameInfo *> records;
    for (const QString &input : inputs) {
        auto *info = new HRenameInfo;
        const bool isDir = input.startsWith(QLatin1Char('/'));
        info->setOldPath(isDir ? input : QStringLiteral("/sub"));
        // The empty old name is what marks a directory, and resultOf decides by it. "/2020/May"
        // gives the path "/2020/May" and no name, while "a.txt" gives the path "/sub" and the name
        // "a.txt".
        info->setOldName(isDir ? QStringLiteral("") : input);
        // A rule step starts from the new path and name of its input, so these begin as copies of
        // the old ones. Left empty, they would give the rule nothing to work on.
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        records << info;
    }
    return records;
}

// What a finished rule step made of one record: the new name of a file, the
// new path of a directory. A change to the part that must stay is spelled out,
// so that it fails the comparison.
QString resultOf(const HRenameInfo *info)
{
    // For a directory the name has to stay empty, for a file the path has to stay as it was. The
    // extra words in the failing cases can't match an expected value, so a rule that touches the
    // wrong part is reported with the text it wrote.
    if (info->oldName().isEmpty())
        return info->newName().isEmpty()
                   ? info->newPath()
                   : QStringLiteral("name set on a directory: ") + info->newName();
    return info->newPath() == info->oldPath() ? info->newName()
                                              : QStringLiteral("path changed: ") + info->newPath();
}

// Runs `rule` over records for `inputs` (see makeRecords) and returns the results.
QStringList runRule(HBaseRule &rule, const QStringList &inputs)
{
    const QList<HRenameInfo *> records = makeRecords(inputs);
    const HRuleOutput ran = rule.process(records);
    // The results are records of their own, kept by ran, so the inputs can go before the results
    // are read. ran has to live until the loop is over.
    qDeleteAll(records);
    QStringList results;
    for (const HRenameInfo *info : ran.pointers())
        results << resultOf(info);
    // QVERIFY can't be used in a function that returns a value. One entry more than expected makes
    // the caller's comparison fail instead, with a readable text in the output.
    if (ran.renamed != inputs.size())
        results << QStringLiteral("renameOne failed for a record");
    return results;
}

// A record as the search makes it for the entry rel below the tree's top.
HRenameInfo recordFor(const TestTree &tree, const QString &rel)
{
    HRenameInfo info;
    info.setFileInfo(QFileInfo(tree.path(rel)));
    info.setTopPath(tree.path());
    // The old path and name are worked out from the file info and the top path, so both are set
    // before this call. The new ones are copied afterwards, when there is something to copy.
    info.fillOldFromFileInfo();
    info.setNewPath(info.oldPath());
    info.setNewName(info.oldName());
    return info;
}

// A "rule" element with one child element per "Name=text" field.
QDomElement ruleElement(QDomDocument &doc, const QStringList &fields)
{
    // The caller passes the document in because nodes belong to the document that made them. The
    // element becomes its root, so each call needs a fresh document.
    QDomElement rule = doc.createElement(QStringLiteral("rule"));
    doc.appendChild(rule);
    for (const QString &field : fields) {
        // The first '=' splits the field, so a text may contain further ones: "After=a=b" gives
        // the name After and the text "a=b". "Before=" gives an element with empty text, which is
        // not the same as no element. Every field passed in needs a '='.
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        QDomElement child = doc.createElement(field.left(eq));
        child.appendChild(doc.createTextNode(field.mid(eq + 1)));
        rule.appendChild(child);
    }
    return rule;
}

// The "Name=text" fields of a rule element, in document order.
QStringList fieldsOf(const QDomElement &rule)
{
    // The order is kept, so a comparison with the expected list checks the order of writing as
    // well as the values.
    QStringList fields;
    for (QDomElement e = rule.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        fields << e.tagName() + QLatin1Char('=') + e.text();
    return fields;
}

// A rule made by the factory and read from `fields`.
std::unique_ptr<HBaseRule> readRule(const QString &type, const QStringList &fields)
{
    // For a type the factory doesn't know this stays null, and the callers test for that before
    // they use the rule. The result of readXml is not looked at here; xmlDefaults checks it.
    std::unique_ptr<HBaseRule> rule(HRuleKinds::create(type));
    if (rule) {
        // The document goes at the end of this block, before the rule is used, so a rule has to
        // take its values over while it reads.
        QDomDocument doc;
        rule->readXml(ruleElement(doc, fields));
    }
    return rule;
}

// One row of a table with the columns type, fields, input and expected: the rule
// read from the fields renames input to expected.
void checkReadRule()
{
    // QFETCH finds the column by name in the current row, so this helper works only when called
    // from a test whose table has these four columns with these types.
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    const std::unique_ptr<HBaseRule> rule = readRule(type, fields);
    // A failing check leaves only this helper, not the test that called it. The callers therefore
    // have no steps after the call.
    QVERIFY(rule);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(runRule(*rule, {input}), QStringList{expected});
}

// The rule's element as writeXml stores it, as "Name=text" fields.
QStringList writtenFields(HBaseRule &rule)
{
    QDomDocument doc;
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    doc.appendChild(rules);
    rule.writeXml(rules);
    const QDomElement written = rules.firstChildElement();
    // No element at all is caught here too, because a null element has an empty tag name. The
    // returned text matches no field list, so the comparison in the caller fails and says why.
    if (written.tagName() != QLatin1String("rule") || !written.nextSiblingElement().isNull())
        return {QStringLiteral("not one rule element")};
    return fieldsOf(written);
}

// count names "x.txt" numbered from 1, padded with '0' to width.
QStringList numbered(int count, int width)
{
    QStringList names;
    // rightJustified pads but doesn't cut, so a number wider than width stays whole. numbered(9,
    // 2) runs from "01x.txt" to "09x.txt".
    for (int i = 1; i <= count; ++i)
        names << QString::number(i).rightJustified(width, QLatin1Char('0')) +
                     QStringLiteral("x.txt");
    return names;
}

// Month, day, hour, minute and second each have one digit and a different value, so a lost leading
// zero or two swapped parts show in the result.
const QDateTime kModified(QDate(2021, 2, 3), QTime(4, 5, 6));

} // namespace

// Qt Test calls the private slots in the order of their declaration and pairs each one with its
// _data slot by name. Renaming one of a pair without the other separates the test from its table.
class TestRules : public QObject
{
    Q_OBJECT

private slots:
    void createRule_data();
    void createRule();
    void splitName_data();
    void splitName();
    void addText_data();
    void addText();
    void addNumber_data();
    void addNumber();
    void addNumberManyRecords();
    void addTime_data();
    void addTime();
    void addTimeOtherSources();
    void removeText_data();
    void removeText();
    void replaceText_data();
    void replaceText();
    void moveText_data();
    void moveText();
    void wholeCharacters_data();
    void wholeCharacters();
    void searchModes_data();
    void searchModes();
    void changeCase_data();
    void changeCase();
    void description_data();
    void description();
    void xmlRoundTrip_data();
    void xmlRoundTrip();
    void xmlDefaults_data();
    void xmlDefaults();
    void chain_data();
    void chain();
};

void TestRules::createRule_data()
{
    // The key is the type as stored in a rule file. A row with an empty class name stands for a
    // key that must give no rule.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className"); // empty: no rule
    QTest::addColumn<QString>("ruleName");
    QTest::newRow("AddText") << "AddText"
                             << "HAddTextRule"
                             << "添加文本";
    QTest::newRow("AddNumber") << "AddNumber"
                               << "HAddNumberRule"
                               << "添加数字";
    QTest::newRow("AddTime") << "AddTime"
                             << "HAddTimeRule"
                             << "添加时间";
    QTest::newRow("RemoveText") << "RemoveText"
                                << "HRemoveTextRule"
                                << "删除文本";
    QTest::newRow("ReplaceText") << "ReplaceText"
                                 << "HReplaceTextRule"
                                 << "替换文本";
    QTest::newRow("MoveText") << "MoveText"
                              << "HMoveTextRule"
                              << "移动文件名中的文字";
    QTest::newRow("ChangeCase") << "ChangeCase"
                                << "HChangeCaseRule"
                                << "改变大小写";
    // Keys are compared exactly. Another case, as in "addtext", or a leading space, as in "
    // AddText", gives no rule rather than the nearest match.
    QTest::newRow("lower case") << "addtext"
                                << ""
                                << "";
    QTest::newRow("upper case") << "MOVETEXT"
                                << ""
                                << "";
    QTest::newRow("one letter off") << "Addtext"
                                    << ""
                                    << "";
    QTest::newRow("padded") << " AddText"
                            << ""
                            << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestRules::createRule()
{
    QFETCH(QString, key);
    QFETCH(QString, className);
    std::unique_ptr<HBaseRule> rule(HRuleKinds::create(key));
    // Rows for unknown keys end here, since there is no object whose class or name could be
    // checked.
    if (className.isEmpty()) {
        QVERIFY(!rule);
        return;
    }
    QVERIFY(rule);
    QCOMPARE(rule->metaObject()->className(), className.toLatin1());
    // The type a rule reports has to equal the key that made it, because it is written to XML as
    // RuleType and used to create the rule again.
    QCOMPARE(rule->ruleType(), key);
    QTEST(rule->ruleName(), "ruleName");
    // The unique_ptr is the owner. A parent would be a second one and could delete the rule while
    // the pointer still holds it.
    QVERIFY(!rule->parent());
}

void TestRules::splitName_data()
{
    // The base name and suffix part at the last dot, unless that dot is the first character. Rules
    // with HandleSuffix at 0 change the base alone, so their tables build on these results.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "photo.jpg"
                           << "photo"
                           << "jpg";
    QTest::newRow("last dot") << "IMG.old.jpg"
                              << "IMG.old"
                              << "jpg";
    QTest::newRow("no dot") << "README"
                            << "README"
                            << "";
    // A dot at the start begins no suffix, so ".profile" is all base name. With a second dot, as
    // in ".config.bak", the last one splits as usual.
    QTest::newRow("leading dot") << ".profile"
                                 << ".profile"
                                 << "";
    QTest::newRow("leading dot and suffix") << ".config.bak"
                                            << ".config"
                                            << "bak";
    // The suffix is empty here just as for "README", and the dot is in neither part. A rule that
    // puts a name together again therefore can't tell from the suffix alone whether a dot belongs
    // there; the "trailing dot" rows of the remove and replace tables cover that.
    QTest::newRow("trailing dot") << "name."
                                  << "name"
                                  << "";
    // Only the last dot is dropped: the one before it stays in the base, giving "a." and "b".
    QTest::newRow("double dot") << "a..b"
                                << "a."
                                << "b";
    QTest::newRow("only a dot") << "."
                                << "."
                                << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("chinese") << "照片.一.jpg"
                             << "照片.一"
                             << "jpg";
}

void TestRules::splitName()
{
    // QTEST compares with the column named in its second argument, so the two expected parts need
    // no variables of their own.
    QFETCH(QString, name);
    QTEST(splitBaseName(name), "base");
    QTEST(splitSuffix(name), "suffix");
}

void TestRules::addText_data()
{
    // refer chooses the place: 1 is a position, 2 is in front of referText, 3 is between referText
    // and referText2, 4 is after referText. Positions count the characters in front of the new
    // text, so 0 is the start.
    QTest::addColumn<int>("refer");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("referText");
    QTest::addColumn<QString>("referText2");
    QTest::addColumn<QString>("addText");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const int min = std::numeric_limits<int>::min();
    const int max = std::numeric_limits<int>::max();
    // By position; the suffix counts like any other characters.
    QTest::newRow("pos 0") << 1 << 0 << ""
                           << ""
                           << "X"
                           << "abc"
                           << "Xabc";
    // A position equal to the length is still valid and appends. One more is out of range, and the
    // name then stays as it is; the position is not pulled back to the end.
    QTest::newRow("pos 3 = length") << 1 << 3 << ""
                                    << ""
                                    << "X"
                                    << "abc"
                                    << "abcX";
    QTest::newRow("pos 4 past the end") << 1 << 4 << ""
                                        << ""
                                        << "X"
                                        << "abc"
                                        << "abc";
    QTest::newRow("pos max") << 1 << max << ""
                             << ""
                             << "X"
                             << "abc"
                             << "abc";
    // Negative positions count from the end, with -1 behind the last character: the place is
    // length + 1 + position. For "abc", -1 gives 3, -2 gives 2, and -4 gives 0, the start.
    QTest::newRow("pos -1") << 1 << -1 << ""
                            << ""
                            << "X"
                            << "abc"
                            << "abcX";
    QTest::newRow("pos -2") << 1 << -2 << ""
                            << ""
                            << "X"
                            << "abc"
                            << "abXc";
    QTest::newRow("pos -4") << 1 << -4 << ""
                            << ""
                            << "X"
                            << "abc"
                            << "Xabc";
    // 3 + 1 - 5 is -1, which lies before the start, so nothing is added.
    QTest::newRow("pos -5") << 1 << -5 << ""
                            << ""
                            << "X"
                            << "abc"
                            << "abc";
    // The smallest int must be refused like any other value before the start. The sum with the
    // length must not wrap round into a valid place.
    QTest::newRow("pos min") << 1 << min << ""
                             << ""
                             << "X"
                             << "abc"
                             << "abc";
    // The end is the end of the whole name, after the suffix: this rule has no HandleSuffix field.
    QTest::newRow("suffix not apart") << 1 << -1 << ""
                                      << ""
                                      << "X"
                                      << "photo.jpg"
                                      << "photo.jpgX";
    QTest::newRow("stored example") << 1 << -1 << ""
                                    << ""
                                    << "_new"
                                    << "a.txt"
                                    << "a.txt_new";
    QTest::newRow("chinese") << 1 << 2 << ""
                             << ""
                             << "二"
                             << "照片一.jpg"
                             << "照片二一.jpg";
    QTest::newRow("empty text") << 1 << 0 << ""
                                << ""
                                << ""
                                << "abc"
                                << "abc";
    // A directory takes the text in its own name; the path above it stays.
    QTest::newRow("dir pos 0") << 1 << 0 << ""
                               << ""
                               << "X"
                               << "/2020"
                               << "/X2020";
    // The slash is not counted, so position 1 is behind the first 2 of "2020".
    QTest::newRow("dir pos 1") << 1 << 1 << ""
                               << ""
                               << "X"
                               << "/2020"
                               << "/2X020";
    // Positions count in the last part of the path alone: 0 is in front of "May", not in front of
    // "/2020".
    QTest::newRow("nested dir pos 0") << 1 << 0 << ""
                                      << ""
                                      << "X"
                                      << "/2020/May"
                                      << "/2020/XMay";
    // A directory has no suffix, so ".d" is part of the name and -1 is behind it.
    QTest::newRow("nested dir at end") << 1 << -1 << ""
                                       << ""
                                       << "X"
                                       << "/2020/May.d"
                                       << "/2020/May.dX";
    QTest::newRow("dir pos -1") << 1 << -1 << ""
                                << ""
                                << "X"
                                << "/2020"
                                << "/2020X";
    QTest::newRow("dir level 2") << 1 << -1 << ""
                                 << ""
                                 << "X"
                                 << "/2020/May"
                                 << "/2020/MayX";

    // In front of / after the first occurrence.
    QTest::newRow("front first only") << 2 << 0 << "b"
                                      << ""
                                      << "X"
                                      << "abcb"
                                      << "aXbcb";
    // "B" is not found in "abcb", and a text that isn't found leaves the name alone.
    QTest::newRow("front case-sensitive") << 2 << 0 << "B"
                                          << ""
                                          << "X"
                                          << "abcb"
                                          << "abcb";
    QTest::newRow("front missing") << 2 << 0 << "z"
                                   << ""
                                   << "X"
                                   << "abc"
                                   << "abc";
    // An empty text is found at index 0. Both "in front of" and "after" it therefore mean the
    // start of the name, as the same row for place 4 shows.
    QTest::newRow("front empty ref") << 2 << 0 << ""
                                     << ""
                                     << "X"
                                     << "abc"
                                     << "Xabc";
    QTest::newRow("front chinese") << 2 << 0 << "一"
                                   << ""
                                   << "二"
                                   << "照片一.jpg"
                                   << "照片二一.jpg";
    QTest::newRow("after first only") << 4 << 0 << "b"
                                      << ""
                                      << "X"
                                      << "abcb"
                                      << "abXcb";
    // The place is the index of the match plus its length: "bc" is at 1, so the text goes in at 3.
    QTest::newRow("after long ref") << 4 << 0 << "bc"
                                    << ""
                                    << "X"
                                    << "abcb"
                                    << "abcXb";
    // Here the match ends the name, 2 + 2 = 4, and the text is appended.
    QTest::newRow("after ends the name") << 4 << 0 << "cb"
                                         << ""
                                         << "X"
                                         << "abcb"
                                         << "abcbX";
    QTest::newRow("after missing") << 4 << 0 << "z"
                                   << ""
                                   << "X"
                                   << "abc"
                                   << "abc";
    QTest::newRow("after empty ref") << 4 << 0 << ""
                                     << ""
                                     << "X"
                                     << "abc"
                                     << "Xabc";
    // The slash occurs only in the path above the directory's name. That part is not searched, so
    // there is no match.
    QTest::newRow("text only above a dir") << 4 << 0 << "/"
                                           << ""
                                           << "X"
                                           << "/2020/May"
                                           << "/2020/May";

    // Between two texts.
    QTest::newRow("mid 0") << 3 << 0 << "["
                           << "]"
                           << "X"
                           << "a[bc]d"
                           << "a[Xbc]d";
    // In "a[bc]d" the stretch starts at 2 and is 2 characters long. Positions 0 to 2 are valid and
    // are added to the start, so 2 lands at 4, just before the closing text.
    QTest::newRow("mid 2 = stretch") << 3 << 2 << "["
                                     << "]"
                                     << "X"
                                     << "a[bc]d"
                                     << "a[bcX]d";
    QTest::newRow("mid 3 past stretch") << 3 << 3 << "["
                                        << "]"
                                        << "X"
                                        << "a[bc]d"
                                        << "a[bc]d";
    // Negative positions count back from the closing text at index 4: the place is 4 + 1 +
    // position. That makes 4 for -1 and 2 for -3.
    QTest::newRow("mid -1") << 3 << -1 << "["
                            << "]"
                            << "X"
                            << "a[bc]d"
                            << "a[bcX]d";
    QTest::newRow("mid -3") << 3 << -3 << "["
                            << "]"
                            << "X"
                            << "a[bc]d"
                            << "a[Xbc]d";
    // Counting back does not stop at the opening text. -4 gives place 1, in front of the bracket,
    // and -5 gives 0; only -6 falls off the start. Counting forward, by contrast, ends with the
    // stretch.
    QTest::newRow("mid -4 into ref") << 3 << -4 << "["
                                     << "]"
                                     << "X"
                                     << "a[bc]d"
                                     << "aX[bc]d";
    QTest::newRow("mid -5 start") << 3 << -5 << "["
                                  << "]"
                                  << "X"
                                  << "a[bc]d"
                                  << "Xa[bc]d";
    QTest::newRow("mid -6 before start") << 3 << -6 << "["
                                         << "]"
                                         << "X"
                                         << "a[bc]d"
                                         << "a[bc]d";
    QTest::newRow("mid min") << 3 << min << "["
                             << "]"
                             << "X"
                             << "a[bc]d"
                             << "a[bc]d";
    QTest::newRow("mid max") << 3 << max << "["
                             << "]"
                             << "X"
                             << "a[bc]d"
                             << "a[bc]d";
    // The closing text is the first one after the opening text, so the stretch is "b" and not
    // "b]c".
    QTest::newRow("mid next closing") << 3 << 0 << "["
                                      << "]"
                                      << "X"
                                      << "a[b]c]"
                                      << "a[Xb]c]";
    // A closing text that stands before the opening one doesn't count, so there is no stretch and
    // no change.
    QTest::newRow("mid closing only before") << 3 << 0 << "["
                                             << "]"
                                             << "X"
                                             << "a]b[c"
                                             << "a]b[c";
    // The search for the closing text begins behind the opening text. The "b" at index 1 belongs
    // to "ab" and is not taken, and nothing follows it.
    QTest::newRow("mid closing inside opening") << 3 << 0 << "ab"
                                                << "b"
                                                << "X"
                                                << "ab"
                                                << "ab";
    QTest::newRow("mid opening missing") << 3 << 0 << "("
                                         << "]"
                                         << "X"
                                         << "a[bc]d"
                                         << "a[bc]d";
    QTest::newRow("mid closing missing") << 3 << 0 << "["
                                         << ")"
                                         << "X"
                                         << "a[bc]d"
                                         << "a[bc]d";
    // An empty closing text is found at once, right behind the opening one. The stretch is then
    // empty, and both 0 and -1 lead to the same place, index 2.
    QTest::newRow("mid empty closing") << 3 << 0 << "["
                                       << ""
                                       << "X"
                                       << "a[bc]d"
                                       << "a[Xbc]d";
    QTest::newRow("mid empty closing -1") << 3 << -1 << "["
                                          << ""
                                          << "X"
                                          << "a[bc]d"
                                          << "a[Xbc]d";
    // Both empty texts are found at index 0, so the stretch is empty and lies at the start of the
    // name.
    QTest::newRow("mid both empty") << 3 << 0 << ""
                                    << ""
                                    << "X"
                                    << "abc"
                                    << "Xabc";
    QTest::newRow("mid chinese") << 3 << 1 << "【"
                                 << "】"
                                 << "X"
                                 << "【电影】.mkv"
                                 << "【电X影】.mkv";

    // Values outside 1 to 4 name no place, and the record passes through with its name unchanged.
    QTest::newRow("refer 0") << 0 << 0 << ""
                             << ""
                             << "X"
                             << "abc"
                             << "abc";
    QTest::newRow("refer 5") << 5 << 0 << ""
                             << ""
                             << "X"
                             << "abc"
                             << "abc";
}

void TestRules::addText()
{
    HAddTextRule rule;
    QFETCH(int, refer);
    QFETCH(int, position);
    QFETCH(QString, referText);
    QFETCH(QString, referText2);
    QFETCH(QString, addText);
    rule.Refer = refer;
    rule.Position = position;
    rule.ReferText = referText;
    rule.ReferText2 = referText2;
    rule.AddText = addText;
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(runRule(rule, {input}), QStringList{expected});
    // A run must leave the settings alone, since the same rule object is run again for the next
    // preview and is written to XML afterwards.
    QCOMPARE(rule.AddText, addText);
}

void TestRules::addNumber_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    // zero is the least width of the number: 0 pads nothing, a negative value derives the width
    // from the number of records. Padding never shortens, so 123 with width 2 stays 123.
    QTest::addColumn<int>("zero");
    QTest::addColumn<int>("refer");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("referText");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc = {"a.txt", "b.txt", "c.txt"};
    QTest::newRow("default") << 1 << 1 << 0 << 1 << 0 << "" << abc
                             << QStringList{"1a.txt", "2b.txt", "3c.txt"};
    QTest::newRow("zero 3") << 1 << 1 << 3 << 1 << 0 << "" << abc
                            << QStringList{"001a.txt", "002b.txt", "003c.txt"};
    QTest::newRow("no cutting") << 123 << 1 << 2 << 1 << 0 << "" << QStringList{"a.txt"}
                                << QStringList{"123a.txt"};
    // The automatic width is that of start + step * count, one step beyond the last number. Eight
    // records give 1 + 8 = 9 and width 1; nine give 10 and width 2, although the last number used
    // is 9.
    QTest::newRow("auto, 8 records")
        << 1 << 1 << -1 << 1 << 0 << "" << QStringList(8, "x.txt") << numbered(8, 1);
    QTest::newRow("auto, 9 records")
        << 1 << 1 << -1 << 1 << 0 << "" << QStringList(9, "x.txt") << numbered(9, 2);
    // 1 + 99 = 100, so 99 records already get three digits.
    QTest::newRow("auto, 99 records")
        << 1 << 1 << -1 << 1 << 0 << "" << QStringList(99, "x.txt") << numbered(99, 3);
    // -5 acts as -1 does: the size of a negative value plays no part.
    QTest::newRow("auto, any negative")
        << 1 << 1 << -5 << 1 << 0 << "" << QStringList(9, "x.txt") << numbered(9, 2);
    QTest::newRow("auto from 0") << 0 << 1 << -1 << 1 << 0 << "" << QStringList(10, "x")
                                 << QStringList{"00x", "01x", "02x", "03x", "04x",
                                                "05x", "06x", "07x", "08x", "09x"};
    // The minus sign counts towards the width, and the zeros go between it and the digits. 0 - 5 *
    // 2 = -10 is three characters wide, so 0 becomes "000" and -5 becomes "-05".
    QTest::newRow("auto negative")
        << 0 << -5 << -1 << 1 << 0 << "" << QStringList(2, "x") << QStringList{"000x", "-05x"};
    QTest::newRow("step 0") << 7 << 0 << 0 << 1 << 0 << "" << abc
                            << QStringList{"7a.txt", "7b.txt", "7c.txt"};
    // Numbers may run below zero: 1, 0, -1, -2, each three characters wide with the sign included.
    QTest::newRow("step -1") << 1 << -1 << 3 << 1 << 0 << "" << QStringList(4, "x")
                             << QStringList{"001x", "000x", "-01x", "-02x"};
    QTest::newRow("step 10") << 5 << 10 << 0 << 1 << -1 << "" << QStringList(3, "x")
                             << QStringList{"x5", "x15", "x25"};
    // 32-bit ints would wrap around here.
    QTest::newRow("int limits up")
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << -1 << 1 << 0 << ""
        << QStringList(3, "x") << QStringList{"2147483647x", "4294967294x", "6442450941x"};
    // The second number, -4294967296, is outside the int range as well, so both directions need
    // wider arithmetic.
    QTest::newRow("int limits down")
        << std::numeric_limits<int>::min() << std::numeric_limits<int>::min() << -1 << 1 << 0 << ""
        << QStringList(2, "x") << QStringList{"-2147483648x", "-4294967296x"};
    // The result has 254 zeros and the 1, so a number is held to 255 characters here. A width
    // taken literally would ask for a string of about two billion characters.
    QTest::newRow("width beyond any name")
        << 1 << 1 << std::numeric_limits<int>::max() << 1 << 0 << "" << QStringList{"x"}
        << QStringList{QString(254, '0') + "1x"};
    // "b" has no "-" and keeps its name, but number 2 is spent on it, so "c-3" gets 3. The number
    // follows the place in the list, not the count of changed names.
    QTest::newRow("missing ref uses a number")
        << 1 << 1 << 0 << 2 << 0 << "-" << QStringList{"a-1", "b", "c-3"}
        << QStringList{"a1-1", "b", "c3-3"};
    QTest::newRow("after ref") << 1 << 1 << 2 << 4 << 0 << "IMG_" << QStringList{"IMG_.jpg"}
                               << QStringList{"IMG_01.jpg"};
    // Directories and files share one sequence: the directory takes 1 and the file after it 2.
    QTest::newRow("directory") << 1 << 1 << 0 << 1 << -1 << "" << QStringList{"/2020", "a.txt"}
                               << QStringList{"/20201", "a.txt2"};
    QTest::newRow("chinese") << 1 << 1 << 0 << 1 << 2 << "" << QStringList{"照片.jpg"}
                             << QStringList{"照片1.jpg"};
    // With no records the automatic width must still be worked out without trouble, and the result
    // is an empty list.
    QTest::newRow("no records") << 1 << 1 << -1 << 1 << 0 << "" << QStringList{} << QStringList{};
}

void TestRules::addNumber()
{
    HAddNumberRule rule;
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, zero);
    QFETCH(int, refer);
    QFETCH(int, position);
    QFETCH(QString, referText);
    rule.Start = start;
    rule.Step = step;
    rule.Zero = zero;
    rule.Refer = refer;
    rule.Position = position;
    // No row uses place 3, so the table has no column for the second text and the rule keeps its
    // initial one.
    rule.ReferText = referText;
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, expected);
    QCOMPARE(runRule(rule, inputs), expected);
    // Every run numbers afresh.
    QCOMPARE(runRule(rule, inputs), expected);
}

void TestRules::addNumberManyRecords()
{
    // The dialog's largest values: Step times the record count leaves the int range.
    HAddNumberRule rule;
    rule.Start = 999999;
    rule.Step = 999999;
    // The negative value asks for the automatic width, which has to be computed in the wide range
    // as well.
    rule.Zero = -1;
    const QStringList results = runRule(rule, QStringList(3000, "x"));
    QCOMPARE(results.size(), 3000);
    QCOMPARE(results.first(), QString("0000999999x")); // width from 3000996999
    // The value at index i is 999999 * (i + 1). Index 2146 gives 2146997853, the last one below
    // the int limit of 2147483647, and index 2147 the first one above it.
    QCOMPARE(results.at(2146), QString("2146997853x"));
    QCOMPARE(results.at(2147), QString("2147997852x")); // past the int range
    QCOMPARE(results.last(), QString("2999997000x"));
}

void TestRules::addTime_data()
{
    // Source 3 is the modification time, the one the test can set on the file; the other sources
    // are left to addTimeOtherSources.
    QTest::addColumn<int>("source");
    // Formats 1 to 9 are fixed patterns that take no notice of formatStr; 10 uses formatStr, and
    // so do numbers that name no format, as the rows for 0 and 11 show.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("formatStr");
    QTest::addColumn<int>("refer");
    QTest::addColumn<int>("position");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("entry"); // a trailing '/' makes a directory
    QTest::addColumn<QString>("expected");

    const QDateTime afternoon(QDate(2021, 2, 3), QTime(16, 5, 6));
    QTest::newRow("format 1") << 3 << 1 << "" << 1 << 0 << kModified << "a.txt"
                              << "20210203a.txt";
    QTest::newRow("format 2") << 3 << 2 << "" << 1 << 0 << kModified << "a.txt"
                              << "2021-02-03a.txt";
    QTest::newRow("format 3") << 3 << 3 << "" << 1 << 0 << kModified << "a.txt"
                              << "2021年02月03日a.txt";
    QTest::newRow("format 4") << 3 << 4 << "" << 1 << 0 << kModified << "a.txt"
                              << "040506a.txt";
    // The hour runs to 24: five past four in the afternoon is written with 16. kModified alone, at
    // 4 in the morning, could not show the difference.
    QTest::newRow("format 4, 24 hours") << 3 << 4 << "" << 1 << 0 << afternoon << "a.txt"
                                        << "160506a.txt";
    QTest::newRow("format 5") << 3 << 5 << "" << 1 << 0 << kModified << "a.txt"
                              << "04.05.06a.txt";
    QTest::newRow("format 6") << 3 << 6 << "" << 1 << 0 << kModified << "a.txt"
                              << "04时05分06秒a.txt";
    QTest::newRow("format 7") << 3 << 7 << "" << 1 << 0 << kModified << "a.txt"
                              << "20210203040506a.txt";
    QTest::newRow("format 8") << 3 << 8 << "" << 1 << 0 << kModified << "a.txt"
                              << "2021-02-03 04.05.06a.txt";
    QTest::newRow("format 9") << 3 << 9 << "" << 1 << 0 << afternoon << "a.txt"
                              << "2021年02月03日 16时05分06秒a.txt";
    QTest::newRow("fixed format ignores string") << 3 << 1 << "hh" << 1 << 0 << kModified << "a.txt"
                                                 << "20210203a.txt";
    QTest::newRow("custom like 8")
        << 3 << 10 << "yyyy-MM-dd hh.mm.ss" << 1 << 0 << kModified << "a.txt"
        << "2021-02-03 04.05.06a.txt";
    // The formatted text goes in as it is; the rule does not replace the colon.
    QTest::newRow("custom colon kept") << 3 << 10 << "hh:mm" << 1 << -1 << kModified << "a.txt"
                                       << "a.txt04:05";
    QTest::newRow("format 0 is custom") << 3 << 0 << "MM" << 1 << 0 << kModified << "a.txt"
                                        << "02a.txt";
    QTest::newRow("format 11 is custom") << 3 << 11 << "dd" << 1 << 0 << kModified << "a.txt"
                                         << "03a.txt";
    // An empty pattern gives an empty text. It must not fall back to some default form of date and
    // time.
    QTest::newRow("custom empty") << 3 << 10 << "" << 1 << 0 << kModified << "a.txt"
                                  << "a.txt";
    // The text to place by is "_", which the test sets for all rows.
    QTest::newRow("after ref") << 3 << 1 << "" << 4 << 0 << kModified << "IMG_.jpg"
                               << "IMG_20210203.jpg";
    QTest::newRow("chinese name") << 3 << 3 << "" << 1 << 2 << kModified << "照片.jpg"
                                  << "照片2021年02月03日.jpg";
    QTest::newRow("nested") << 3 << 1 << "" << 1 << 0 << kModified << "d/a.txt"
                            << "20210203a.txt";
    // With -1 the date goes behind the directory's own name: "/2020" and "20210203" run together.
    QTest::newRow("directory") << 3 << 1 << "" << 1 << -1 << kModified << "2020/"
                               << "/202020210203";
    // Position 0 is in front of "2020", the last part; the path "/d" above it stays as it is.
    QTest::newRow("directory pos 0") << 3 << 1 << "" << 1 << 0 << afternoon << "d/2020/"
                                     << "/d/202102032020";
}

void TestRules::addTime()
{
    QFETCH(QString, entry);
    QFETCH(QDateTime, modified);
    TestTree tree;
    const bool isDir = entry.endsWith(QLatin1Char('/'));
    // The trailing slash tells the tree to make a directory, but it is no part of the path.
    // Setting the time and looking up the entry use the plain one.
    const QString rel = isDir ? entry.chopped(1) : entry;
    QVERIFY(tree.make({entry}));
    // This has to follow make, since the entry must exist to have a time, and come before the
    // record is made: a QFileInfo may keep the times it has read.
    QVERIFY(tree.setModified(rel, modified));

    HAddTimeRule rule;
    QFETCH(int, source);
    QFETCH(int, format);
    QFETCH(QString, formatStr);
    QFETCH(int, refer);
    QFETCH(int, position);
    rule.TimeSource = source;
    rule.TimeFormat = format;
    rule.TimeFormatStr = formatStr;
    rule.Refer = refer;
    rule.Position = position;
    rule.ReferText = QStringLiteral("_"); // for rows that place by a text
    HRenameInfo record = recordFor(tree, rel);
    // The record is on the stack, and process gets a pointer to it. The results belong to ran, so
    // nothing needs deleting here.
    const HRuleOutput ran = rule.process({&record});
    QCOMPARE(ran.pointers().size(), 1);
    // The expected value is written for resultOf, so a file row holds a name and a directory row a
    // whole path.
    QTEST(resultOf(ran.pointers().first()), "expected");
}

void TestRules::addTimeOtherSources()
{
    TestTree tree;
    QVERIFY(tree.file("a.txt", "a", kModified));
    HRenameInfo record = recordFor(tree, "a.txt");
    // This points into record, so record has to stay alive for as long as the times are read
    // through it.
    const QFileInfo *entry = record.getFileInfo();
    const QString seconds = QStringLiteral("yyyyMMddhhmmss");
    HAddTimeRule rule;
    // The time is appended, so each expected name is "a.txt" followed by the text of the time.
    rule.Position = -1;

    // Current time, for 1 and for any value that names no source.
    rule.TimeFormat = 1;
    for (int source : {1, 0, 6}) {
        // The date is read before and after the run. If midnight falls in between, the rule may
        // have seen either day, and both are accepted.
        const QString before = QDate::currentDate().toString("yyyyMMdd");
        rule.TimeSource = source;
        const HRuleOutput ran = rule.process({&record});
        const QString after = QDate::currentDate().toString("yyyyMMdd");
        const QString name = ran.pointers().first()->newName();
        QVERIFY2(name == "a.txt" + before || name == "a.txt" + after, qPrintable(name));
    }

    // The access time is not the modification time the tree set.
    rule.TimeFormat = 7;
    rule.TimeSource = 4;
    const HRuleOutput ran = rule.process({&record});
    // The system sets this time, so the table can't give it. The expected text is built from the
    // record's own file info, in the same pattern as format 7.
    const QDateTime read = entry->fileTime(QFileDevice::FileAccessTime);
    QVERIFY(read.isValid());
    // Were both times equal, a rule that read the modification time by mistake would pass as well.
    QVERIFY(read != kModified);
    QCOMPARE(ran.pointers().first()->newName(), "a.txt" + read.toString(seconds));

    // Creation time where the file system keeps one, nothing otherwise.
    rule.TimeSource = 2;
    const HRuleOutput bornRan = rule.process({&record});
    const QDateTime born = entry->fileTime(QFileDevice::FileBirthTime);
    // Not all file systems record a creation time. Where it is invalid the rule adds nothing, and
    // the plain name is expected.
    QCOMPARE(bornRan.pointers().first()->newName(),
             born.isValid() ? "a.txt" + born.toString(seconds) : QString("a.txt"));

    // An entry without times inserts nothing.
    HRenameInfo gone = recordFor(tree, "gone.txt");
    // The tree has no such file, so the names are set by hand instead of relying on the file info
    // of an entry that does not exist.
    gone.setOldName("gone.txt");
    gone.setNewName("gone.txt");
    // These sources depend on the file. With no file there is no valid time, and the name has to
    // stay as it is, without a current date put in its place.
    for (int source : {2, 3, 4}) {
        rule.TimeSource = source;
        const HRuleOutput goneRan = rule.process({&gone});
        QCOMPARE(goneRan.pointers().first()->newName(), QString("gone.txt"));
    }
}

void TestRules::removeText_data()
{
    // refer chooses what goes: 1 single characters of a set, 2 a text, 3 to 5 stretches given by
    // positions, 6 to 8 stretches given by an occurrence of a text. Each kind reads its own
    // columns; the others are left at 0, 1 or empty.
    QTest::addColumn<int>("refer");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("position1");
    QTest::addColumn<int>("position2");
    QTest::addColumn<QString>("referText1");
    QTest::addColumn<QString>("referText2");
    QTest::addColumn<int>("occurIndex");
    QTest::addColumn<int>("handleSuffix");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Writing a row as one call keeps it on one line. The order of the arguments is the order of
    // the columns, and QString parameters give each text the type its column was declared with.
    const auto row = [](const char *name, int refer, const QString &target, int p1, int p2,
                        const QString &ref1, const QString &ref2, int occur, int suffix,
                        const QString &input, const QString &expected) {
        QTest::newRow(name) << refer << target << p1 << p2 << ref1 << ref2 << occur << suffix
                            << input << expected;
    };
    const int min = std::numeric_limits<int>::min();
    const int max = std::numeric_limits<int>::max();

    // 1: every character of a set.
    row("chars", 1, "an", 0, 0, "", "", 1, 1, "banana", "b");
    row("chars case-sensitive", 1, "b", 0, 0, "", "", 1, 1, "Banana", "Banana");
    // An empty set holds no character, so nothing goes.
    row("chars empty set", 1, "", 0, 0, "", "", 1, 1, "banana", "banana");
    row("chars dot with suffix", 1, ".", 0, 0, "", "", 1, 1, "file.txt", "filetxt");
    // With the suffix apart the base name "file" contains no dot. The dot between the parts
    // belongs to neither and is put back, so the name stays whole.
    row("chars dot, suffix apart", 1, ".", 0, 0, "", "", 1, 0, "file.txt", "file.txt");
    row("chars chinese", 1, "（）", 0, 0, "", "", 1, 1, "照片（一）.jpg", "照片一.jpg");
    // 2: every occurrence of a text.
    row("text", 2, "an", 0, 0, "", "", 1, 1, "banana", "ba");
    // Matches are taken from the left and don't overlap. The first "aa" goes and one "a" is left,
    // which is not joined with anything before it.
    row("text no overlap", 2, "aa", 0, 0, "", "", 1, 1, "aaa", "a");
    row("text empty", 2, "", 0, 0, "", "", 1, 1, "banana", "banana");
    // With the suffix included, its text can go and leave the dot behind.
    row("text in suffix", 2, "txt", 0, 0, "", "", 1, 1, "a.txt", "a.");
    row("text, suffix apart", 2, "txt", 0, 0, "", "", 1, 0, "a.txt", "a.txt");
    // The suffix is "txt", so ".old" lies in the base name and goes, giving "report.txt".
    row("text, last dot only", 2, ".old", 0, 0, "", "", 1, 0, "report.old.txt", "report.txt");
    // The suffix is empty here, yet the dot at the end must come back after the base name was
    // changed.
    row("text, trailing dot kept", 2, "a", 0, 0, "", "", 1, 0, "ab.", "b.");
    // HandleSuffix has no effect on directories: "c.d" is one name, so ".d" goes. The ".b" above
    // it is not searched.
    row("text dir, no suffix apart", 2, ".d", 0, 0, "", "", 1, 0, "/a.b/c.d", "/a.b/c");
    // 3: before a position.
    row("before 3", 3, "", 3, 0, "", "", 1, 1, "abcdef", "cdef");
    // The position names a character, counted from 1, which itself stays. -1 is the last one, so
    // "abcdef" keeps "f", just as position 6 does.
    row("before -1", 3, "", -1, 0, "", "", 1, 1, "abcdef", "f");
    row("before 6 = length", 3, "", 6, 0, "", "", 1, 1, "abcdef", "f");
    // Nothing stands in front of the first character, so this is a valid position without effect.
    row("before 1", 3, "", 1, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("before -6 = first", 3, "", -6, 0, "", "", 1, 1, "abcdef", "abcdef");
    // There is no character 0 and no character 7, and in both cases nothing is removed.
    row("before 0", 3, "", 0, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("before 7", 3, "", 7, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("before min", 3, "", min, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("before dir", 3, "", 2, 0, "", "", 1, 1, "/2020/May", "/2020/ay");
    // ".profile" has no suffix even when suffixes are set apart. The dot is character 1 and goes.
    row("before, leading dot name", 3, "", 2, 0, "", "", 1, 0, ".profile", "profile");
    row("before chinese", 3, "", 3, 0, "", "", 1, 0, "照片一.jpg", "一.jpg");
    // 4: after a position.
    row("after 2", 4, "", 2, 0, "", "", 1, 1, "abcdef", "ab");
    // Again the named character stays. A negative position p means character length + 1 + p: -2 is
    // the fifth of six, so only "f" goes.
    row("after -2", 4, "", -2, 0, "", "", 1, 1, "abcdef", "abcde");
    row("after -6", 4, "", -6, 0, "", "", 1, 1, "abcdef", "a");
    // 6 + 1 - 7 is 0, which is a valid place in front of the first character, so the whole name
    // goes. One step further, at -8, the position is out of range and nothing changes.
    row("after -7", 4, "", -7, 0, "", "", 1, 1, "abcdef", "");
    row("after -8", 4, "", -8, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("after 7", 4, "", 7, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("after max", 4, "", max, 0, "", "", 1, 1, "abcdef", "abcdef");
    row("after -1", 4, "", -1, 0, "", "", 1, 1, "abcdef", "abcdef");
    // Position 0 with the suffix included removes everything and leaves an empty name. With the
    // suffix apart ".txt" remains.
    row("after 0 whole name", 4, "", 0, 0, "", "", 1, 1, "file.txt", "");
    row("after 0, suffix apart", 4, "", 0, 0, "", "", 1, 0, "file.txt", ".txt");
    row("after, no suffix", 4, "", 2, 0, "", "", 1, 0, "README", "RE");
    // 5: between two positions.
    row("between 1 4", 5, "", 1, 4, "", "", 1, 1, "abcdef", "adef");
    // Both named characters stay and what lies between them goes. 0 stands in front of the first
    // character, so with 0 and 3 the first two go.
    row("between 0 3", 5, "", 0, 3, "", "", 1, 1, "abcdef", "cdef");
    // For six characters -4 is the third and -1 the sixth, so "de" goes.
    row("between -4 -1", 5, "", -4, -1, "", "", 1, 1, "abcdef", "abcf");
    // -7 is the same place as 0, in front of the first character.
    row("between -7 -1", 5, "", -7, -1, "", "", 1, 1, "abcdef", "f");
    row("between 0 6", 5, "", 0, 6, "", "", 1, 1, "abcdef", "f");
    row("between neighbours", 5, "", 3, 4, "", "", 1, 1, "abcdef", "abcdef");
    // The second position has to lie behind the first. Reversed positions are not swapped, and the
    // name stays.
    row("between reversed", 5, "", 4, 2, "", "", 1, 1, "abcdef", "abcdef");
    row("between reversed far", 5, "", 5, 2, "", "", 1, 1, "abcdef", "abcdef");
    row("between equal", 5, "", 2, 2, "", "", 1, 1, "abcdef", "abcdef");
    // Unlike a second position on the last character, one past the end makes the rule do nothing
    // instead of removing up to the end.
    row("between second past end", 5, "", 0, 7, "", "", 1, 1, "abcdef", "abcdef");
    row("between first before start", 5, "", -8, 3, "", "", 1, 1, "abcdef", "abcdef");
    row("between limits", 5, "", min, max, "", "", 1, 1, "abcdef", "abcdef");
    // The end is that of the base name "abcd", so -1 is "d" and "bc" goes.
    row("between, suffix apart", 5, "", 1, -1, "", "", 1, 0, "abcd.txt", "ad.txt");
    // 6, 7: before / after an occurrence.
    row("before occ 2", 6, "", 0, 0, "-", "", 2, 1, "a-b-c-d", "-c-d");
    // The occurrence itself stays with what follows it. Negative numbers count from the last
    // occurrence, so -1 leaves "-d".
    row("before occ -1", 6, "", 0, 0, "-", "", -1, 1, "a-b-c-d", "-d");
    // There are three occurrences, so 4 and -4 both miss, and so does 0, which names none.
    row("before occ 4", 6, "", 0, 0, "-", "", 4, 1, "a-b-c-d", "a-b-c-d");
    row("before occ -4", 6, "", 0, 0, "-", "", -4, 1, "a-b-c-d", "a-b-c-d");
    row("before occ 0", 6, "", 0, 0, "-", "", 0, 1, "a-b-c-d", "a-b-c-d");
    row("before occ min", 6, "", 0, 0, "-", "", min, 1, "a-b-c-d", "a-b-c-d");
    row("before occ max", 6, "", 0, 0, "-", "", max, 1, "a-b-c-d", "a-b-c-d");
    // An empty text has no occurrence to count here, unlike the places for added text, where it is
    // found at the start.
    row("before occ empty ref", 6, "", 0, 0, "", "", 1, 1, "a-b", "a-b");
    row("before occ missing", 6, "", 0, 0, "+", "", 1, 1, "a-b", "a-b");
    row("before occ case", 6, "", 0, 0, "B", "", 1, 1, "a-b", "a-b");
    // Occurrences are counted with overlap here: in "xaaab" the text "aa" is at 1 and at 2, and
    // the second one leaves "aab". Removing every occurrence of a text, kind 2, counts without
    // overlap.
    row("before occ overlapping", 6, "", 0, 0, "aa", "", 2, 1, "xaaab", "aab");
    row("before occ -3 of two", 6, "", 0, 0, "-", "", -3, 1, "a-b-c", "a-b-c");
    // The first match is at index 0. A count that goes further back must end there:
    // QString::lastIndexOf takes a start of -1 as the last character and would begin again from
    // the end.
    row("before occ -3 of two at start", 6, "", 0, 0, "-", "", -3, 1, "-a-b", "-a-b");
    // With the suffix included the last "t" is the final character, and everything before it goes.
    // With the suffix apart the base name "a" has no "t".
    row("before occ in suffix", 6, "", 0, 0, "t", "", -1, 1, "a.txt", "t");
    row("before occ, suffix apart", 6, "", 0, 0, "t", "", -1, 0, "a.txt", "a.txt");
    row("after occ 2", 7, "", 0, 0, "-", "", 2, 1, "a-b-c-d", "a-b-");
    row("after occ -2", 7, "", 0, 0, "-", "", -2, 1, "a-b-c-d", "a-b-");
    row("after occ -1", 7, "", 0, 0, "-", "", -1, 1, "a-b-c-d", "a-b-c-");
    row("after occ -4", 7, "", 0, 0, "-", "", -4, 1, "a-b-c-d", "a-b-c-d");
    // Nothing follows the occurrence, so the name stays the same.
    row("after occ at end", 7, "", 0, 0, "-", "", 1, 1, "ab-", "ab-");
    // Counting back overlaps as well: "aa" is at 0 and 1 in "aaab", so -2 is the one at 0, and
    // everything after its two characters goes.
    row("after occ overlapping back", 7, "", 0, 0, "aa", "", -2, 1, "aaab", "aa");
    row("occ only above a dir", 7, "", 0, 0, "/", "", 2, 1, "/2020/May", "/2020/May");
    row("after occ chinese", 7, "", 0, 0, "】", "", 1, 0, "【电影】名字.mkv", "【电影】.mkv");
    // 8: between an occurrence and the next closing text.
    row("pair 1", 8, "", 0, 0, "(", ")", 1, 1, "x(1)y(22)z", "x()y(22)z");
    // Both texts stay and only what is between them goes. The pairs are numbered from the front,
    // or from the back with negative numbers, so with two pairs 2 and -1 mean the same.
    row("pair 2", 8, "", 0, 0, "(", ")", 2, 1, "x(1)y(22)z", "x(1)y()z");
    row("pair -1", 8, "", 0, 0, "(", ")", -1, 1, "x(1)y(22)z", "x(1)y()z");
    row("pair -2", 8, "", 0, 0, "(", ")", -2, 1, "x(1)y(22)z", "x()y(22)z");
    row("pair 3", 8, "", 0, 0, "(", ")", 3, 1, "x(1)y(22)z", "x(1)y(22)z");
    row("pair -3", 8, "", 0, 0, "(", ")", -3, 1, "x(1)y(22)z", "x(1)y(22)z");
    row("pair 0", 8, "", 0, 0, "(", ")", 0, 1, "x(1)y(22)z", "x(1)y(22)z");
    row("pair min", 8, "", 0, 0, "(", ")", min, 1, "x(1)y(22)z", "x(1)y(22)z");
    // Both texts have to be given. An empty one on either side changes nothing.
    row("pair empty opening", 8, "", 0, 0, "", ")", 1, 1, "x(1)y", "x(1)y");
    row("pair empty closing", 8, "", 0, 0, "(", "", 1, 1, "x(1)y", "x(1)y");
    // The second "(" has no ")" after it, so there is no second pair.
    row("pair closing missing", 8, "", 0, 0, "(", ")", 2, 1, "x(1)y(2", "x(1)y(2");
    row("pair same texts", 8, "", 0, 0, "_", "_", 1, 1, "a_b_c_d", "a__c_d");
    // A closing text is used up by its pair. In "a_b_c_d" the first two marks form pair 1, and the
    // third has no partner, so pair 2 does not exist although there are three marks.
    row("pair same texts 2", 8, "", 0, 0, "_", "_", 2, 1, "a_b_c_d", "a_b_c_d");
    // When the first pair has nothing between its texts, asking for pair 2 leaves the name as it
    // is: the 22 stays.
    row("pair after empty gap", 8, "", 0, 0, "(", ")", 2, 1, "x()y(22)z", "x()y(22)z");
    row("pair empty gap itself", 8, "", 0, 0, "(", ")", 1, 1, "x()y(22)z", "x()y(22)z");
    // The pair looked for starts at index 0, so the count from the back has to reach the very
    // first character.
    row("pair back to start", 8, "", 0, 0, "(", ")", -2, 1, "(a)(b)", "()(b)");
    row("pair long texts", 8, "", 0, 0, "<<", ">>", 2, 1, "<<a>>b<<cc>>", "<<a>>b<<>>");
    // The last dot splits the name into "a(1)" and "(x)". Only the base name is searched, so -1
    // finds the pair with the 1.
    row("pair, suffix apart", 8, "", 0, 0, "(", ")", -1, 0, "a(1).(x)", "a().(x)");
    // Anything else.
    row("refer 0", 0, "a", 1, 2, "a", "a", 1, 1, "banana", "banana");
    row("refer 9", 9, "a", 1, 2, "a", "a", 1, 1, "banana", "banana");
}

void TestRules::removeText()
{
    HRemoveTextRule rule;
    QFETCH(int, refer);
    QFETCH(QString, target);
    QFETCH(int, position1);
    QFETCH(int, position2);
    QFETCH(QString, referText1);
    QFETCH(QString, referText2);
    QFETCH(int, occurIndex);
    QFETCH(int, handleSuffix);
    // Every setting the table covers is assigned, so a row does not depend on the rule's initial
    // values.
    rule.Refer = refer;
    rule.Target = target;
    rule.Position1 = position1;
    rule.Position2 = position2;
    rule.ReferText1 = referText1;
    rule.ReferText2 = referText2;
    rule.OccurIndex = occurIndex;
    rule.HandleSuffix = handleSuffix;
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(runRule(rule, {input}), QStringList{expected});
}

void TestRules::replaceText_data()
{
    // action chooses the occurrences: 1 replaces all, 2 the first, 3 the last. Other values
    // replace nothing.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("handleSuffix");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all") << 1 << "_"
                         << "-" << 1 << "IMG_001_a.jpg"
                         << "IMG-001-a.jpg";
    QTest::newRow("dots with suffix") << 1 << "."
                                      << "_" << 1 << "a.b.c"
                                      << "a_b_c";
    // The base name is "a.b", so its dot is replaced, while the dot in front of the suffix is not.
    QTest::newRow("dots, suffix apart") << 1 << "."
                                        << "_" << 0 << "a.b.c"
                                        << "a_b.c";
    QTest::newRow("suffix replaced") << 1 << "jpg"
                                     << "png" << 1 << "photo.jpg"
                                     << "photo.png";
    QTest::newRow("suffix kept") << 1 << "jpg"
                                 << "png" << 0 << "photo.jpg"
                                 << "photo.jpg";
    // Only a value above 0 would bring the suffix in: -1 leaves it apart, as 0 does.
    QTest::newRow("negative suffix flag") << 1 << "jpg"
                                          << "png" << -1 << "photo.jpg"
                                          << "photo.jpg";
    QTest::newRow("first") << 2 << "an"
                           << "AN" << 1 << "banana"
                           << "bANana";
    QTest::newRow("last") << 3 << "an"
                          << "AN" << 1 << "banana"
                          << "banANa";
    QTest::newRow("every") << 1 << "an"
                           << "AN" << 1 << "banana"
                           << "bANANa";
    // Replacing all goes from the left without overlap, so the match at 0 is taken and the last
    // "a" is left over.
    QTest::newRow("every, no overlap") << 1 << "aa"
                                       << "X" << 1 << "aaa"
                                       << "Xa";
    // The last match is looked for from the end and may overlap an earlier one: in "aaa" it is at
    // 1, which gives "aX" rather than "Xa".
    QTest::newRow("last, overlapping") << 3 << "aa"
                                       << "X" << 1 << "aaa"
                                       << "aX";
    // The search goes on behind the text that was put in. If that were searched too, each new "a"
    // would match again without end.
    QTest::newRow("inserted not searched") << 1 << "a"
                                           << "aa" << 1 << "aba"
                                           << "aabaa";
    QTest::newRow("case-sensitive") << 1 << "JPG"
                                    << "png" << 1 << "photo.jpg"
                                    << "photo.jpg";
    QTest::newRow("empty after removes") << 1 << "_"
                                         << "" << 1 << "a_b_c"
                                         << "abc";
    // QString::replace would put the new text between all characters when the old text is empty.
    // The rule has to refuse it for each action, as the next two rows check.
    QTest::newRow("empty before, all") << 1 << ""
                                       << "X" << 1 << "abc"
                                       << "abc";
    QTest::newRow("empty before, first") << 2 << ""
                                         << "X" << 1 << "abc"
                                         << "abc";
    QTest::newRow("empty before, last") << 3 << ""
                                        << "X" << 1 << "abc"
                                        << "abc";
    QTest::newRow("not found") << 1 << "z"
                               << "X" << 1 << "abc"
                               << "abc";
    QTest::newRow("action 0") << 0 << "a"
                              << "X" << 1 << "abc"
                              << "abc";
    QTest::newRow("action 4") << 4 << "a"
                              << "X" << 1 << "abc"
                              << "abc";
    QTest::newRow("no suffix, apart") << 1 << "E"
                                      << "e" << 0 << "README"
                                      << "ReADMe";
    // The dot at the start belongs to the base name, since there is no suffix, so it is replaced
    // even with suffixes apart.
    QTest::newRow("leading dot, apart") << 1 << "."
                                        << "_" << 0 << ".profile"
                                        << "_profile";
    // The base name "name" is changed and the dot at the end has to be put back although the
    // suffix is empty.
    QTest::newRow("trailing dot, apart") << 1 << "e"
                                         << "E" << 0 << "name."
                                         << "namE.";
    // Only the base name "banana" is searched, so its last "a" is replaced and the one in "tar" is
    // not.
    QTest::newRow("last in base, apart") << 3 << "a"
                                         << "X" << 0 << "banana.tar"
                                         << "bananX.tar";
    QTest::newRow("chinese") << 1 << "照片"
                             << "相片" << 0 << "照片_照片.jpg"
                             << "相片_相片.jpg";
    QTest::newRow("dir: its own name only") << 1 << "_"
                                            << "-" << 1 << "/a_b/c_d"
                                            << "/a_b/c-d";
    // A directory has no suffix to set apart, so the "b" after the dot is replaced.
    QTest::newRow("dir, no suffix apart") << 1 << "b"
                                          << "X" << 0 << "/a.b"
                                          << "/a.X";
}

void TestRules::replaceText()
{
    HReplaceTextRule rule;
    QFETCH(int, action);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, handleSuffix);
    rule.Action = action;
    rule.Before = before;
    rule.After = after;
    rule.HandleSuffix = handleSuffix;
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(runRule(rule, {input}), QStringList{expected});
}

void TestRules::moveText_data()
{
    // refer 1 moves a span given by the texts around it, 2 a span given by positions. Rows for one
    // kind leave the columns of the other at the rule's initial values.
    QTest::addColumn<int>("refer");
    QTest::addColumn<int>("srcTextIndex");
    QTest::addColumn<QString>("srcFrontText");
    QTest::addColumn<QString>("srcEndText");
    QTest::addColumn<int>("dstTextIndex");
    QTest::addColumn<QString>("dstText");
    QTest::addColumn<int>("startPos");
    QTest::addColumn<int>("endPos");
    QTest::addColumn<int>("dstPos");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto texts = [](const char *name, int src, const QString &front, const QString &end,
                          int dst, const QString &dstText, const QString &input,
                          const QString &expected) {
        // 1, 10 and 20 are the initial positions. They fill the columns that moving by texts
        // doesn't read.
        QTest::newRow(name) << 1 << src << front << end << dst << dstText << 1 << 10 << 20 << input
                            << expected;
    };
    const auto positions = [](const char *name, int start, int end, int dst, const QString &input,
                              const QString &expected) {
        // The text settings are the initial ones here. A rule that read them by mistake would
        // still find no brackets in these names.
        QTest::newRow(name) << 2 << 2 << "【"
                            << "】" << 1 << "】" << start << end << dst << input << expected;
    };

    // The second span is cut out with its brackets and goes behind the first closing bracket. In
    // detail the span runs from the last character of the opening text to the first of the closing
    // text.
    texts("initial", 2, "【", "】", 1, "】", "【A】name【B】.jpg", "【A】【B】name.jpg");
    texts("initial, chinese", 2, "【", "】", 1, "】", "【电影】名字【2020】.mkv",
          "【电影】【2020】名字.mkv");
    // This rule has no suffix setting: the text is found behind the last dot and moved in front of
    // it.
    texts("suffix takes part", 2, "【", "】", 1, "】", "photo【x】.【y】jpg",
          "photo【x】【y】.jpg");
    // With two-character texts one character of each is moved: "<cd>" leaves "<" and ">" behind,
    // and it goes in behind the first ">>".
    texts("long texts", 2, "<<", ">>", 1, ">>", "x<<ab>>y<<cd>>z", "x<<ab>><cd>y<>z");
    // The destination is looked for in what is left after the cut. Without the first span one
    // closing bracket remains, so a second is not found, and the cut must not take effect either.
    texts("destination gone after cut", 1, "【", "】", 2, "】", "【A】name【B】.jpg",
          "【A】name【B】.jpg");
    texts("source index 0", 0, "【", "】", 1, "】", "【A】name【B】.jpg", "【A】name【B】.jpg");
    texts("source index negative", -1, "【", "】", 1, "】", "【A】name【B】.jpg",
          "【A】name【B】.jpg");
    texts("source index too high", 3, "【", "】", 1, "】", "【A】name【B】.jpg",
          "【A】name【B】.jpg");
    // A count this high must simply end with no match.
    texts("source index max", std::numeric_limits<int>::max(), "【", "】", 1, "】",
          "【A】name【B】.jpg", "【A】name【B】.jpg");
    // An empty opening text names no span, whereas an empty closing text does, as the rows further
    // down show.
    texts("empty opening", 1, "", "】", 1, "】", "【A】name【B】.jpg", "【A】name【B】.jpg");
    texts("opening missing", 1, "[", "】", 1, "】", "【A】name【B】.jpg", "【A】name【B】.jpg");
    texts("closing missing", 2, "【", "】", 1, "】", "【A】name【B.jpg", "【A】name【B.jpg");
    texts("destination missing", 2, "【", "】", 1, "#", "【A】name【B】.jpg", "【A】name【B】.jpg");
    texts("destination case", 1, "(", ")", 1, "N", "(a)name", "(a)name");
    // With no closing text the span is the opening character and the one behind it. "bc" is cut
    // out and goes to the front, since destination index 0 means the start.
    texts("empty closing", 1, "b", "", 0, "", "abc", "bca");
    // No character follows "c", so the span is that one character.
    texts("empty closing at the end", 1, "c", "", 0, "", "abc", "cab");
    // An empty destination text also means the start of the name, whatever its index says. So does
    // an index of 0 or below, even with a text given.
    texts("empty destination", 2, "【", "】", 1, "", "【A】name【B】.jpg", "【B】【A】name.jpg");
    texts("destination index 0", 2, "【", "】", 0, "】", "【A】name【B】.jpg",
          "【B】【A】name.jpg");
    texts("destination index negative", 2, "【", "】", -3, "】", "【A】name【B】.jpg",
          "【B】【A】name.jpg");
    // Opening texts are counted without overlap: "aa" is at 0 and 2. The span starts at the last
    // character of the second, index 3, so "a]" moves to the front.
    texts("opening without overlap", 2, "aa", "]", 0, "", "aaaa]b", "a]aaab");
    // After "<a>" is cut out, "xxxxx" is left. The second "xx" without overlap ends at 4, so the
    // span goes in there and one "x" follows it.
    texts("destination without overlap", 1, "<", ">", 2, "xx", "xxx<a>xx", "xxxx<a>x");
    texts("directory: its own name", 2, "【", "】", 1, "】", "/【A】x【B】", "/【A】【B】x");
    // The brackets are in the path above, and only the directory's own name "b" is searched.
    texts("directory: not the path above", 1, "【", "】", 1, "b", "/【A】/b", "/【A】/b");

    // Positions count from 0 and the end is not included, so 0 and 2 take "ab". The destination
    // counts in what is left: place 3 of "cdefgh" is behind "cde".
    positions("0 2 3", 0, 2, 3, "abcdefgh", "cdeabfgh");
    positions("2 5 0", 2, 5, 0, "abcdefgh", "cdeabfgh");
    positions("2 7 0", 2, 7, 0, "abcdefgh", "cdefgabh");
    // The end has to be below the length, so a span can't reach the last character: 8 of 8 is
    // refused.
    positions("end = length", 2, 8, 0, "abcdefgh", "abcdefgh");
    // Six characters are left after the cut and the destination has to be below that number. 6 is
    // refused, and 5 is the last valid place, just in front of the final character.
    positions("destination = rest", 0, 2, 6, "abcdefgh", "abcdefgh");
    positions("destination last place", 0, 2, 5, "abcdefgh", "cdefgabh");
    positions("end before start", 5, 2, 0, "abcdefgh", "abcdefgh");
    positions("start negative", -1, 2, 0, "abcdefgh", "abcdefgh");
    positions("start = length", 8, 8, 0, "abcdefgh", "abcdefgh");
    positions("destination negative", 0, 2, -1, "abcdefgh", "abcdefgh");
    // Start and end at the same place give an empty span and no change.
    positions("empty span", 3, 3, 0, "abcdefgh", "abcdefgh");
    // The extreme values must be refused before anything is computed from them, or a difference of
    // the two could overflow.
    positions("limits", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0,
              "abcdefgh", "abcdefgh");
    // Cutting 9 of 29 characters leaves 20, and place 20 is not below that, so the initial
    // settings do nothing. With 30 characters 21 are left and the span lands in front of the last
    // one.
    positions("initial, 29 characters", 1, 10, 20, "abcdefghijklmnopqrstuvwxyz012",
              "abcdefghijklmnopqrstuvwxyz012");
    positions("initial, 30 characters", 1, 10, 20, "abcdefghijklmnopqrstuvwxyz0123",
              "aklmnopqrstuvwxyz012bcdefghij3");
    positions("chinese", 0, 2, 1, "照片一.jpg", "一照片.jpg");
    positions("directory: its own name", 0, 2, 1, "/abcdef", "/cabdef");

    // The settings would be valid for either kind of move, so the unchanged name shows that refer
    // 0 and 3 choose none.
    QTest::newRow("refer 0") << 0 << 2 << "【"
                             << "】" << 1 << "】" << 0 << 2 << 3 << "【A】name【B】.jpg"
                             << "【A】name【B】.jpg";
    QTest::newRow("refer 3") << 3 << 2 << "【"
                             << "】" << 1 << "】" << 0 << 2 << 3 << "【A】name【B】.jpg"
                             << "【A】name【B】.jpg";
}

void TestRules::moveText()
{
    HMoveTextRule rule;
    QFETCH(int, refer);
    QFETCH(int, srcTextIndex);
    QFETCH(QString, srcFrontText);
    QFETCH(QString, srcEndText);
    QFETCH(int, dstTextIndex);
    QFETCH(QString, dstText);
    QFETCH(int, startPos);
    QFETCH(int, endPos);
    QFETCH(int, dstPos);
    rule.Refer = refer;
    rule.SrcTextIndex = srcTextIndex;
    rule.SrcFrontText = srcFrontText;
    rule.SrcEndText = srcEndText;
    rule.DstTextIndex = dstTextIndex;
    rule.DstText = dstText;
    rule.StartPos = startPos;
    rule.EndPos = endPos;
    rule.DstPos = dstPos;
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(runRule(rule, {input}), QStringList{expected});
}

void TestRules::wholeCharacters_data()
{
    // 😀 U+1F600 and 😁 U+1F601 share their first UTF-16 unit, as do 𠀀 U+20000
    // and 𠀁 U+20001; every row fails where a rule counts units instead of characters.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields"); // read into a fresh rule
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Half of a surrogate pair on its own is not valid text, but a file name may hold one. These
    // two let rows check that a search for a lone half doesn't match inside a whole character.
    const QString lowHalf(QChar(0xDE00));  // the second unit of 😀
    const QString highHalf(QChar(0xD83D)); // the first unit of 😀 and 😁

    const auto add = [](const char *name, const QStringList &fields, const QString &input,
                        const QString &expected) {
        // Z is added in all of these rows, so the field lists hold only the place. Fields that are
        // not given keep the initial values of a fresh rule, such as Refer=1.
        QTest::newRow(name) << "AddText" << fields + QStringList{"AddText=Z"} << input << expected;
    };
    add("add after the first character, an emoji", {"Position=1"}, "😀x.txt", "😀Zx.txt");
    add("add at 0 before an emoji", {"Position=0"}, "😀x.txt", "Z😀x.txt");
    // The name has two characters in four units. Position 2 is its end; counted in units it would
    // fall between the two.
    add("add at the length counted in characters", {"Position=2"}, "😀𠀀", "😀𠀀Z");
    // 3 is past the end of two characters. Counted in units it would be inside the second pair and
    // cut it in half.
    add("add past the length counted in characters", {"Position=3"}, "😀𠀀", "😀𠀀");
    add("add at -1 after a last emoji", {"Position=-1"}, "x.txt😀", "x.txt😀Z");
    // Two characters give 2 + 1 - 2 = 1, the place behind the "x".
    add("add at -2 in front of a last emoji", {"Position=-2"}, "x😀", "xZ😀");
    add("add at -3, the start of two pairs", {"Position=-3"}, "😀𠀀", "Z😀𠀀");
    // 2 + 1 - 4 is before the start. With the four units as the length, -4 would count as a valid
    // place.
    add("add at -4, before the start of two pairs", {"Position=-4"}, "😀𠀀", "😀𠀀");
    add("add between two pairs", {"Position=1"}, "𠀀😀", "𠀀Z😀");
    add("add between texts, 1 counts a pair once",
        {"Refer=3", "ReferText=[", "ReferText2=]", "Position=1"}, "[😀𠀀]", "[😀Z𠀀]");
    // The stretch is two characters long, so 2 is its last valid place, and 3 in the next row is
    // refused.
    add("add between texts, the stretch in characters",
        {"Refer=3", "ReferText=[", "ReferText2=]", "Position=2"}, "[😀𠀀]", "[😀𠀀Z]");
    add("add between texts, past the stretch in characters",
        {"Refer=3", "ReferText=[", "ReferText2=]", "Position=3"}, "[😀𠀀]", "[😀𠀀]");
    // The closing text is at character 3, so -2 gives 3 + 1 - 2 = 2, between the two. -4 gives 0,
    // in front of the opening text, and -5 is out of range.
    add("add between texts, -2 back from the closing text",
        {"Refer=3", "ReferText=[", "ReferText2=]", "Position=-2"}, "[😀𠀀]", "[😀Z𠀀]");
    add("add between texts, -4 reaches the start",
        {"Refer=3", "ReferText=[", "ReferText2=]", "Position=-4"}, "[😀𠀀]", "Z[😀𠀀]");
    add("add between texts, -5 before the start",
        {"Refer=3", "ReferText=[", "ReferText2=]", "Position=-5"}, "[😀𠀀]", "[😀𠀀]");
    // The two texts share their first unit, so each has to be compared as a whole character.
    // Position 1 is then behind the first ideograph.
    add("add between emoji texts", {"Refer=3", "ReferText=😀", "ReferText2=😁", "Position=1"},
        "😀𠀀𠀁😁", "😀𠀀Z𠀁😁");
    add("add in front of an ideograph", {"Refer=2", "ReferText=𠀀"}, "😀𠀀", "😀Z𠀀");
    add("add after an emoji", {"Refer=4", "ReferText=😀"}, "😀𠀀", "😀Z𠀀");
    add("add in a directory path after an emoji", {"Position=-1"}, "/😀", "/😀Z");
    add("add in a directory name after an emoji", {"Position=1"}, "/😀", "/😀Z");
    QTest::newRow("number after the first character, an emoji")
        << "AddNumber" << QStringList{"Position=1"} << "😀x"
        << "😀1x";
    // "😀.jpg" has five characters, and 5 + 1 - 5 = 1 is the place right behind the emoji.
    QTest::newRow("number at -5 in front of the suffix")
        << "AddNumber" << QStringList{"Position=-5"} << "😀.jpg"
        << "😀1.jpg";
    // The quotes make T a plain letter in the pattern, so the result doesn't depend on the clock
    // although the source is the current time.
    QTest::newRow("time after the first character, an emoji")
        << "AddTime" << QStringList{"Position=1", "TimeFormat=10", "TimeFormatStr='T'"} << "😀x"
        << "😀Tx";
    QTest::newRow("time at -2 in front of a last ideograph")
        << "AddTime" << QStringList{"Position=-2", "TimeFormat=10", "TimeFormatStr='T'"} << "x𠀀"
        << "xT𠀀";

    const auto remove = [](const char *name, const QStringList &fields, const QString &input,
                           const QString &expected) {
        QTest::newRow(name) << "RemoveText" << fields << input << expected;
    };
    remove("set: another emoji with the same first half stays", {"Refer=1", "Target=😁"}, "😀.txt",
           "😀.txt");
    // Removing units one by one would also take the shared first unit of 😁 and leave a broken half
    // behind.
    remove("set: the emoji itself goes whole", {"Refer=1", "Target=😀"}, "😀a😁.txt", "a😁.txt");
    remove("set: ideographs sharing a first half", {"Refer=1", "Target=𠀀a"}, "𠀀ab𠀁", "b𠀁");
    remove("set: a one-unit set leaves pairs alone", {"Refer=1", "Target=a"}, "a😀a", "😀");
    // The set holds a first half alone, and a half inside a pair is not a character of its own, so
    // the emoji stays. The next row has a lone half in the name, and that one goes.
    remove("set: a lone first half is no emoji", {"Refer=1", "Target=" + highHalf}, "😀x", "😀x");
    remove("set: a lone first half goes as itself", {"Refer=1", "Target=" + highHalf},
           highHalf + "😀", "😀");
    remove("text: every emoji", {"Refer=2", "Target=😀"}, "a😀b😀", "ab");
    // The second character stays with what follows it, so exactly the emoji goes. Counted in
    // units, position 2 would fall in the middle of it.
    remove("before 2 with an emoji first", {"Refer=3", "Position1=2"}, "😀𠀀x", "𠀀x");
    remove("before -1 after two pairs", {"Refer=3", "Position1=-1"}, "😀𠀀", "𠀀");
    remove("after 1, an emoji", {"Refer=4", "Position1=1"}, "😀𠀀x", "😀");
    // Of three characters -2 is the second, so what follows the emoji goes and the emoji stays
    // whole.
    remove("after -2 behind an emoji", {"Refer=4", "Position1=-2"}, "x😀𠀀", "x😀");
    remove("after 0 keeps the suffix apart", {"Refer=4", "Position1=0", "HandleSuffix=0"}, "😀.txt",
           ".txt");
    remove("between 1 and 3 takes the pair between", {"Refer=5", "Position1=1", "Position2=3"},
           "😀𠀀x", "😀x");
    // -4 is the first of four characters and -1 the last; the two between them go.
    remove("between -4 and -1", {"Refer=5", "Position1=-4", "Position2=-1"}, "😀𠀀xy", "😀y");
    remove("before the 2nd ideograph", {"Refer=6", "ReferText1=𠀀", "OccurIndex=2"}, "a𠀀b𠀀c",
           "𠀀c");
    // The overlap is counted in characters: the text is found at the first and at the second
    // emoji, never between two halves.
    remove("before overlapping emoji pairs", {"Refer=6", "ReferText1=😀😀", "OccurIndex=2"}, "😀😀😀",
           "😀😀");
    remove("before the last overlapping emoji pair", {"Refer=6", "ReferText1=😀😀", "OccurIndex=-1"},
           "😀😀😀x", "😀😀x");
    // The first unit that equals the text is inside 😀. It must be skipped, so that occurrence 1 is
    // the lone half behind the "a".
    remove("before a lone half, not the half of a pair",
           {"Refer=6", "ReferText1=" + lowHalf, "OccurIndex=1"}, "😀a" + lowHalf + "b",
           lowHalf + "b");
    // Counting from the back, the half inside 😀 comes first and must be skipped in the same way.
    remove("before the last lone half, not the half of a pair",
           {"Refer=6", "ReferText1=" + lowHalf, "OccurIndex=-1"}, "a" + lowHalf + "b😀",
           lowHalf + "b😀");
    remove("after the last emoji", {"Refer=7", "ReferText1=😀", "OccurIndex=-1"}, "😀a😀b", "😀a😀");
    remove("between the last pair of texts",
           {"Refer=8", "ReferText1=(", "ReferText2=)", "OccurIndex=-1"}, "😀(𠀀)😀(𠀁)", "😀(𠀀)😀()");
    // The texts differ only in their second unit. Each pair runs from a 😀 to the next 😁, so the
    // second one loses its "b".
    remove("between emoji texts, the second pair",
           {"Refer=8", "ReferText1=😀", "ReferText2=😁", "OccurIndex=2"}, "😀a😁😀b😁", "😀a😁😀😁");
    remove("between emoji texts, counted back",
           {"Refer=8", "ReferText1=😀", "ReferText2=😁", "OccurIndex=-2"}, "😀a😁😀b😁", "😀😁😀b😁");

    const auto replace = [](const char *name, const QStringList &fields, const QString &input,
                            const QString &expected) {
        QTest::newRow(name) << "ReplaceText" << fields << input << expected;
    };
    replace("replace the last emoji", {"Action=3", "Before=😀", "After=X"}, "😀😀", "😀X");
    replace("replace the first ideograph", {"Action=2", "Before=𠀀", "After=X"}, "𠀁𠀀𠀀", "𠀁X𠀀");
    replace("replace the first lone half, not the half of a pair",
            {"Action=2", "Before=" + lowHalf, "After=X"}, "😀" + lowHalf, "😀X");
    // The name is a lone first half followed by a pair that begins with the same unit. The last
    // match by units would be in the pair; the right one is at the start.
    replace("replace the last lone half, not the half of a pair",
            {"Action=3", "Before=" + highHalf, "After=X"}, highHalf + "😀", "X😀");

    const auto move = [](const char *name, const QStringList &fields, const QString &input,
                         const QString &expected) {
        QTest::newRow(name) << "MoveText" << fields << input << expected;
    };
    // The emoji counts as one character, so positions 0 and 1 cut it whole, and place 1 is behind
    // the ideograph that follows.
    move("move an emoji by positions", {"Refer=2", "StartPos=0", "EndPos=1", "DstPos=1"}, "😀𠀀x",
         "𠀀😀x");
    move("move an emoji to the front", {"Refer=2", "StartPos=1", "EndPos=2", "DstPos=0"}, "a😀b",
         "😀ab");
    move("move behind pairs", {"Refer=2", "StartPos=0", "EndPos=1", "DstPos=2"}, "a😀𠀀bc",
         "😀𠀀abc");
    // Two characters are left after the cut, so place 2 is refused. They have four units, and by
    // those the place would seem valid.
    move("positions past the characters", {"Refer=2", "StartPos=0", "EndPos=1", "DstPos=2"}, "a😀𠀀",
         "a😀𠀀");
    // The last character of the opening text is the whole emoji, and the first of the closing text
    // the whole ideograph. Both move along with the "b", and "ac" stays behind.
    move("span keeps a whole emoji of the opening text",
         {"SrcTextIndex=1", "SrcFrontText=😀", "SrcEndText=𠀀", "DstTextIndex=0", "DstText="},
         "a😀b𠀀c", "😀b𠀀ac");
    move("span keeps a whole emoji of the closing text",
         {"SrcTextIndex=1", "SrcFrontText=[", "SrcEndText=😀", "DstTextIndex=0", "DstText="},
         "x[a😀y", "[a😀xy");
    move("empty closing text after an emoji at the end",
         {"SrcTextIndex=1", "SrcFrontText=😀", "SrcEndText=", "DstTextIndex=0", "DstText="}, "ab😀",
         "😀ab");
    // With no closing text the span takes one more character behind the "a". That is the whole
    // emoji, not its first half.
    move("empty closing text takes a whole emoji",
         {"SrcTextIndex=1", "SrcFrontText=a", "SrcEndText=", "DstTextIndex=1", "DstText=c"}, "a😀bc",
         "bca😀");
}

void TestRules::wholeCharacters()
{
    checkReadRule();
}

void TestRules::searchModes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields"); // read into a fresh rule
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto replace = [](const char *name, const QStringList &fields, const QString &input,
                            const QString &expected) {
        // Rows that don't name Action or HandleSuffix run with the initial value 1 for both: all
        // matches, and the suffix included.
        QTest::newRow(name) << "ReplaceText" << fields << input << expected;
    };
    // Regular expressions.
    replace("regexp: every match, not the pattern as text", {"Before=\\d+", "After=#", "RegExp=1"},
            "a1b22c333", "a#b#c#");
    // A match is as long as the pattern allows, so "first" and "last" mean the first and the last
    // run of digits: 1 and 333 here.
    replace("regexp: the first match only", {"Action=2", "Before=\\d+", "After=#", "RegExp=1"},
            "a1b22c333", "a#b22c333");
    replace("regexp: the last match only", {"Action=3", "Before=\\d+", "After=#", "RegExp=1"},
            "a1b22c333", "a1b22c#");
    // \1 and \2 in After stand for the groups of the match. The name is "abc-def" without its
    // suffix, so the two words change places.
    replace("regexp: groups in their new order",
            {"Before=(\\w+)-(\\w+)", "After=\\2-\\1", "RegExp=1", "HandleSuffix=0"}, "abc-def.txt",
            "def-abc.txt");
    // The pattern has one group, so \2 becomes an empty text and neither stays as written nor
    // makes the rule fail.
    replace("regexp: a group the pattern lacks is empty",
            {"Before=(a)", "After=[\\1\\2]", "RegExp=1"}, "xay", "x[a]y");
    replace("regexp: \\10 is group 1, then a 0", {"Before=(a)", "After=\\10", "RegExp=1"}, "a",
            "a0");
    // A backslash is special only in front of a digit; "\x" goes in as two characters.
    replace("regexp: a backslash before no digit stays", {"Before=a", "After=\\x", "RegExp=1"}, "a",
            "\\x");
    replace("regexp: groups of the first match",
            {"Action=2", "Before=(\\d)(\\d)", "After=\\2\\1", "RegExp=1"}, "12-34", "21-34");
    // The groups must come from the match that is replaced. Those of the first match would turn
    // "12-34" into "12-21".
    replace("regexp: groups of the last match",
            {"Action=3", "Before=(\\d)(\\d)", "After=\\2\\1", "RegExp=1"}, "12-34", "12-43");
    replace("regexp: ^ anchors at the start", {"Before=^", "After=X", "RegExp=1"}, "abc", "Xabc");
    replace("regexp: $ anchors at the end of the base name",
            {"Before=$", "After=X", "RegExp=1", "HandleSuffix=0"}, "abc.txt", "abcX.txt");
    // After one replacement the search has to go on in the same text. If the rest were searched as
    // a text of its own, ^ would match again and give "XXX".
    replace("regexp: an anchored pattern only at the start", {"Before=^a", "After=X", "RegExp=1"},
            "aaa", "Xaa");
    replace("regexp: a pattern matching the whole name", {"Before=^.*$", "After=new", "RegExp=1"},
            "old.txt", "new");
    // "x*" matches the empty text in front of "a", in front of "b" and at the end. The search has
    // to move on after an empty match, or it would stay at the first place for ever.
    replace("regexp: empty matches between all characters", {"Before=x*", "After=-", "RegExp=1"},
            "ab", "-a-b-");
    replace("regexp: the first empty match", {"Action=2", "Before=x*", "After=-", "RegExp=1"}, "ab",
            "-ab");
    // The last match is the empty one at the end of the name, behind "b".
    replace("regexp: the last empty match", {"Action=3", "Before=x*", "After=-", "RegExp=1"}, "ab",
            "ab-");
    replace("regexp: no match changes nothing", {"Before=\\d", "After=#", "RegExp=1"}, "abc",
            "abc");
    // The name contains "(a" as plain text, so falling back to a literal search would show as a
    // changed name.
    replace("regexp: an invalid pattern changes nothing", {"Before=(a", "After=b", "RegExp=1"},
            "a(a", "a(a");
    replace("regexp: an invalid pattern changes nothing, first",
            {"Action=2", "Before=[a", "After=b", "RegExp=1"}, "[a", "[a");
    // An empty pattern would match between all characters. It changes nothing, like an empty text
    // without RegExp, although "^" and "x*" do act on their empty matches.
    replace("regexp: an empty pattern changes nothing", {"Before=", "After=X", "RegExp=1"}, "ab",
            "ab");
    replace("regexp: chinese text and groups",
            {"Before=第(\\d+)集", "After=E\\1", "RegExp=1", "HandleSuffix=0"}, "西游记第12集.mp4",
            "西游记E12.mp4");
    // \w has to cover letters outside ASCII. Otherwise the first match would be "001" and not
    // "照片".
    replace("regexp: \\w knows chinese letters", {"Action=2", "Before=\\w+", "After=X", "RegExp=1"},
            "照片 001", "X 001");
    // Two characters give two X. Matching by units would put three there.
    replace("regexp: . takes an emoji whole", {"Before=.", "After=X", "RegExp=1"}, "😀a", "XX");
    replace("regexp: the suffix takes part", {"Before=\\.jpg$", "After=.png", "RegExp=1"}, "a.jpg",
            "a.png");
    // The base name "a" has no ".jpg" at its end, so the pattern finds nothing when the suffix is
    // apart.
    replace("regexp: the suffix set aside",
            {"Before=\\.jpg$", "After=.png", "RegExp=1", "HandleSuffix=0"}, "a.jpg", "a.jpg");
    // "2020" matches as well but lies in the path above, which is not searched.
    replace("regexp: a directory's own name", {"Before=(\\d{4})", "After=Y\\1", "RegExp=1"},
            "/2020/May2021", "/2020/MayY2021");
    replace("regexp: case-sensitive unless told", {"Before=jpg", "After=png", "RegExp=1"},
            "photo.JPG", "photo.JPG");
    replace("regexp: ignoring case", {"Before=jpg", "After=png", "RegExp=1", "IgnoreCase=1"},
            "photo.JPG", "photo.png");
    replace("regexp: ignoring case in a class",
            {"Before=[a-c]+", "After=X", "RegExp=1", "IgnoreCase=1"}, "xABCy", "xXy");
    // Literal text stays literal.
    replace("literal: a dot is a dot", {"Before=.", "After=_", "HandleSuffix=0"}, "a.b.c", "a_b.c");
    // Without RegExp the pattern signs are text. As an expression ".*" would take the whole name.
    replace("literal: .* is text", {"Before=.*", "After=X"}, "a.*b.b", "aXb.b");
    replace("literal: parentheses are text", {"Before=(1)", "After="}, "photo(1).jpg", "photo.jpg");
    replace("literal: ^ is text", {"Before=^", "After=X"}, "a^b", "aXb");
    // Groups exist only for expressions, so "\1" goes in as it stands.
    replace("literal: \\1 in After is text", {"Before=a", "After=\\1"}, "a", "\\1");
    // All three spellings, "aB", "Ab" and "ab", match in turn from the left.
    replace("literal: ignoring case, every", {"Before=ab", "After=X", "IgnoreCase=1"}, "aBAbab",
            "XXX");
    replace("literal: ignoring case, first", {"Action=2", "Before=AB", "After=X", "IgnoreCase=1"},
            "xaBab", "xXab");
    // Counting from the back ignores case as well, so "ab" at the end is the last match for "AB".
    replace("literal: ignoring case, last", {"Action=3", "Before=AB", "After=X", "IgnoreCase=1"},
            "aBab", "aBX");
    replace("literal: ignoring case leaves chinese alone",
            {"Before=照片", "After=P", "IgnoreCase=1"}, "照片A", "PA");
    // Ignoring case has to work beyond ASCII, since É and é differ there.
    replace("literal: ignoring case, accented letters", {"Before=É", "After=e", "IgnoreCase=1"},
            "café", "cafe");

    const auto remove = [](const char *name, const QStringList &fields, const QString &input,
                           const QString &expected) {
        QTest::newRow(name) << "RemoveText" << fields << input << expected;
    };
    // Refer=2 is given in these rows because the initial kind 1 removes a set of characters, which
    // has no patterns.
    remove("remove regexp: every match", {"Refer=2", "Target=\\d", "RegExp=1"}, "a1b2", "ab");
    remove("remove regexp: an invalid pattern changes nothing",
           {"Refer=2", "Target=[a", "RegExp=1"}, "[ab", "[ab");
    // The pattern takes the whole base name, and ".txt" alone is left.
    remove("remove regexp: the whole base name",
           {"Refer=2", "Target=.*", "RegExp=1", "HandleSuffix=0"}, "abc.txt", ".txt");
    remove("remove regexp: an anchor", {"Refer=2", "Target=^\\d+_", "RegExp=1"}, "01_a_02_b",
           "a_02_b");
    // The empty matches around "xx" have nothing to remove. The search must still move past them
    // to reach it.
    remove("remove regexp: empty matches remove nothing", {"Refer=2", "Target=x*", "RegExp=1"},
           "axxb", "ab");
    // The question mark ends each match at the nearest closing bracket. A greedy one would run
    // from the first bracket to the last and take the title between them.
    remove("remove regexp: chinese brackets, lazily",
           {"Refer=2", "Target=【.*?】", "RegExp=1", "HandleSuffix=0"}, "【高清】电影【国语】.mkv",
           "电影.mkv");
    remove("remove regexp: case-sensitive unless told", {"Refer=2", "Target=x+", "RegExp=1"},
           "aXxb", "aXb");
    remove("remove regexp: ignoring case", {"Refer=2", "Target=x+", "RegExp=1", "IgnoreCase=1"},
           "aXxb", "ab");
    remove("remove literal: .* is text", {"Refer=2", "Target=.*"}, "a.*b.c", "ab.c");
    remove("remove literal: ignoring case", {"Refer=2", "Target=ab", "IgnoreCase=1"}, "xABaby",
           "xy");
    remove("remove set: ignoring case", {"Refer=1", "Target=ab", "IgnoreCase=1"}, "AaBbc", "c");
    // The letter is matched in both cases, while the emoji still has to match as a whole
    // character, so 😁 stays.
    remove("remove set: ignoring case beside an emoji", {"Refer=1", "Target=a😀", "IgnoreCase=1"},
           "A😀😁", "😁");
    // As a pattern "." would remove all three characters. For a set it is just the dot.
    remove("remove set: RegExp makes no pattern of a set", {"Refer=1", "Target=.", "RegExp=1"},
           "a.b", "ab");
    // Kind 3 works by position and ignores both search settings: the second character and the rest
    // stay.
    remove("remove positions: the search settings change nothing",
           {"Refer=3", "Position1=2", "RegExp=1", "IgnoreCase=1"}, "abc", "bc");
}

void TestRules::searchModes()
{
    checkReadRule();
}

void TestRules::changeCase_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields"); // read into a fresh rule
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, int action, int suffix, const QString &input,
                        const QString &expected) {
        // The two numbers are turned into fields, so these rows go through readXml like the
        // others.
        QTest::newRow(name) << "ChangeCase"
                            << QStringList{QStringLiteral("Action=%1").arg(action),
                                           QStringLiteral("HandleSuffix=%1").arg(suffix)}
                            << input << expected;
    };
    row("lower, suffix too", 1, 1, "Photo.JPG", "photo.jpg");
    row("lower, suffix apart", 1, 0, "Photo.JPG", "photo.JPG");
    row("upper, suffix too", 2, 1, "Photo.jpg", "PHOTO.JPG");
    row("upper, suffix apart", 2, 0, "Photo.jpg", "PHOTO.jpg");
    // The sharp s has no single capital in this mapping and becomes SS. The result may be longer
    // than the name, so characters can't simply be overwritten in place.
    row("upper, a letter that becomes two", 2, 1, "straße", "STRASSE");
    row("lower, greek", 1, 1, "ΑΒΓ", "αβγ");
    row("upper leaves chinese alone", 2, 1, "照片a", "照片A");
    // Blanks, hyphens and underscores all end a word, so the next letter gets a capital. The rest
    // of a word becomes small, as "wORLD" shows.
    row("words, suffix apart", 3, 0, "hello wORLD-foo_bar.txt", "Hello World-Foo_Bar.txt");
    row("words, suffix too", 3, 1, "hello wORLD.txt", "Hello World.Txt");
    // A digit does not use up the capital: in "2nd" the first letter of the word is the "n", which
    // becomes "N".
    row("words: digits belong to the word", 3, 1, "2nd place 3d", "2Nd Place 3D");
    // The apostrophe ends a word too, so the "t" behind it gets a capital.
    row("words: any other character starts one", 3, 1, "don't(stop)", "Don'T(Stop)");
    // The Chinese letters are the first letters of their word, although they have no capitals, so
    // "abc" behind them stays small. The blank then starts a new word.
    row("words: chinese letters begin a word", 3, 1, "照片abc DEF", "照片abc Def");
    // An accent written as a character of its own belongs to the letter before it and doesn't end
    // the word, so the "c" after it stays small.
    row("words: accents written after a letter", 3, 1, "e\u0301cole e\u0301le\u0300ve",
        "E\u0301cole E\u0301le\u0300ve");
    row("words: accented letters", 3, 1, "éCOLE", "École");
    // An emoji is no letter and ends a word like a blank does, unlike the Chinese letters above.
    row("words: after an emoji", 3, 1, "😀abc", "😀Abc");
    // These letters take two units each. Changing case unit by unit would leave them as they are.
    row("words: letters outside the BMP", 3, 1, "𐐨𐐩 𐐨", "𐐀𐐩 𐐀");
    // Only the first letter of the whole name gets a capital, and all others become small. The
    // suffix is left alone.
    row("name, suffix apart", 4, 0, "hELLO wORLD.TXT", "Hello world.TXT");
    row("name, suffix too", 4, 1, "hELLO wORLD.TXT", "Hello world.txt");
    // The digits and the blank are passed over until the first letter is found.
    row("name: the first letter after digits", 4, 0, "01 my song.mp3", "01 My song.mp3");
    row("name: leading dot starts no suffix", 2, 0, ".bashrc", ".BASHRC");
    row("directory, lower: its own name", 1, 1, "/A.B/C", "/A.B/c");
    // The path above keeps its small letters, and only "2020 trip" is treated as words.
    row("directory, words", 3, 0, "/my photos/2020 trip", "/my photos/2020 Trip");
    // The directory's name is "B.C" as a whole, so the part behind the dot changes although
    // suffixes are apart.
    row("directory, no suffix apart", 2, 0, "/a/b.c", "/a/B.C");
    row("action 0", 0, 1, "AbC", "AbC");
    row("action 5", 5, 1, "AbC", "AbC");
}

void TestRules::changeCase()
{
    checkReadRule();
}

void TestRules::description_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("fields"); // read into a fresh rule
    // The expected text is what a rule shows for itself in the list. It puts each setting in
    // square brackets; an empty one leaves "[]".
    QTest::addColumn<QString>("expected");

    QTest::newRow("add text initial")
        << "AddText" << QStringList{} << "在第[0]个字符的后面添加文字[]";
    QTest::newRow("add text 1") << "AddText" << QStringList{"Position=-1", "AddText=_new"}
                                << "在第[-1]个字符的后面添加文字[_new]";
    QTest::newRow("add text 2") << "AddText" << QStringList{"Refer=2", "ReferText=b", "AddText=X"}
                                << "在文字[b]的前面添加文字[X]";
    // The settings here are brackets themselves, so "[[]" and "[]]" are right: the outer pair
    // belongs to the sentence.
    QTest::newRow("add text 3") << "AddText"
                                << QStringList{"Refer=3", "ReferText=[", "ReferText2=]",
                                               "Position=2", "AddText=X"}
                                << "在文字[[]和文字[]]之间的第[2]个字符的后面添加文字[X]";
    QTest::newRow("add text 4") << "AddText" << QStringList{"Refer=4", "ReferText=b", "AddText=X"}
                                << "在文字[b]的后面添加文字[X]";
    // A place that doesn't exist has no sentence, so the text is empty, just as such a rule
    // changes no name.
    QTest::newRow("add text 5") << "AddText" << QStringList{"Refer=5", "AddText=X"} << "";
    // The arguments are filled in one after the other. "%2" inside the first one is therefore
    // taken as the next marker and becomes X as well, which this row pins down.
    QTest::newRow("add text marker in argument")
        << "AddText" << QStringList{"Refer=2", "ReferText=%2", "AddText=X"}
        << "在文字[X]的前面添加文字[X]";
    QTest::newRow("add number per directory")
        << "AddNumber" << QStringList{"Reset=1"}
        << "在第[0]个字符的后面添加数字，开始数字[1]，步长[1]，填充零的个数[0]，每个目录重新编号";
    QTest::newRow("add info initial")
        << "AddInfo" << QStringList{} << "在第[0]个字符的后面插入所在目录名";
    // The note about a missing value appears only when a text for it is set; the initial
    // description ends without it.
    QTest::newRow("add info with Missing")
        << "AddInfo" << QStringList{"Refer=2", "ReferText=-", "Source=2", "Missing=无名"}
        << "在文字[-]的前面插入艺术家，缺少时插入[无名]";
    QTest::newRow("add info between")
        << "AddInfo" << QStringList{"Refer=3", "ReferText=(", "ReferText2=)", "Source=10"}
        << "在文字[(]和文字[)]之间的第[0]个字符的后面插入内容校验";
    // 11 names no source and is described as the initial source 1 is.
    QTest::newRow("add info after, an unknown source as the default")
        << "AddInfo" << QStringList{"Refer=4", "ReferText=_", "Source=11"}
        << "在文字[_]的后面插入所在目录名";
    QTest::newRow("add info, no place") << "AddInfo" << QStringList{"Refer=0"} << "";
    QTest::newRow("from list initial")
        << "FromList" << QStringList{} << "按列表的顺序改名，共[0]行";
    // The line break behind "b" ends the second line and doesn't start a third. With the suffix
    // included, the description says so at the end.
    QTest::newRow("from list: a trailing empty line is no line")
        << "FromList" << QStringList{"Names=a\nb\n", "HandleSuffix=1"}
        << "按列表的顺序改名，共[2]行，含后缀名";
    QTest::newRow("from list by old names")
        << "FromList" << QStringList{"Names=a,b", "Mode=2"} << "按列表中的旧名称改名，共[1]行";
    QTest::newRow("add number initial")
        << "AddNumber" << QStringList{}
        << "在第[0]个字符的后面添加数字，开始数字[1]，步长[1]，填充零的个数[0]";
    QTest::newRow("add number 1")
        << "AddNumber" << QStringList{"Position=-2", "Start=-5", "Step=10", "Zero=-1"}
        << "在第[-2]个字符的后面添加数字，开始数字[-5]，步长[10]，填充零的个数[-1]";
    QTest::newRow("add number 2")
        << "AddNumber" << QStringList{"Refer=2", "ReferText=_", "Start=3", "Step=2", "Zero=4"}
        << "在文字[_]的前面添加数字，开始数字[3]，步长[2]，填充零的个数[4]";
    // The expected sentence is written as two string literals, which the compiler joins.
    QTest::newRow("add number 3") << "AddNumber"
                                  << QStringList{"Refer=3",    "ReferText=(", "ReferText2=)",
                                                 "Position=1", "Start=3",     "Step=2",
                                                 "Zero=4"}
                                  << "在文字[(]和文字[)]之间的第[1]个字符的后面添加数字，开始数字["
                                     "3]，步长[2]，填充零的个数[4]";
    QTest::newRow("add number 4")
        << "AddNumber" << QStringList{"Refer=4", "ReferText=_", "Start=3", "Step=2", "Zero=4"}
        << "在文字[_]的后面添加数字，开始数字[3]，步长[2]，填充零的个数[4]";
    QTest::newRow("add number 0") << "AddNumber" << QStringList{"Refer=0"} << "";
    // "%5" in the first text is replaced by the fifth argument, the step of 7, for the same reason
    // as in the add text row.
    QTest::newRow("add number marker in argument")
        << "AddNumber" << QStringList{"Refer=3", "ReferText=%5", "ReferText2=", "Step=7"}
        << "在文字[7]和文字[]之间的第[0]个字符的后面添加数字，开始数字[1]，步长[7]，填充零的个数["
           "0]";
    QTest::newRow("add time initial")
        << "AddTime" << QStringList{} << "在第[0]个字符的后面添加系统时间，时间格式[yyyyMMdd]";
    // The sentence shows TimeFormatStr whatever TimeFormat is: with the fixed format 2 it still
    // says "hh.mm".
    QTest::newRow("add time 1 shows the string")
        << "AddTime" << QStringList{"Position=3", "TimeFormat=2", "TimeFormatStr=hh.mm"}
        << "在第[3]个字符的后面添加系统时间，时间格式[hh.mm]";
    QTest::newRow("add time 2") << "AddTime" << QStringList{"Refer=2", "ReferText=-"}
                                << "在文字[-]的前面添加系统时间，时间格式[yyyyMMdd]";
    QTest::newRow("add time 3")
        << "AddTime" << QStringList{"Refer=3", "ReferText=a", "ReferText2=b", "Position=-1"}
        << "在文字[a]和文字[b]之间的第[-1]个字符的后面添加系统时间，时间格式[yyyyMMdd]";
    QTest::newRow("add time 4") << "AddTime" << QStringList{"Refer=4", "ReferText=-"}
                                << "在文字[-]的后面添加系统时间，时间格式[yyyyMMdd]";
    // The description names where the time comes from.
    QTest::newRow("add time created") << "AddTime" << QStringList{"TimeSource=2"}
                                      << "在第[0]个字符的后面添加文件创建时间，时间格式[yyyyMMdd]";
    QTest::newRow("add time modified") << "AddTime" << QStringList{"TimeSource=3"}
                                       << "在第[0]个字符的后面添加文件修改时间，时间格式[yyyyMMdd]";
    QTest::newRow("add time accessed") << "AddTime" << QStringList{"TimeSource=4"}
                                       << "在第[0]个字符的后面添加文件访问时间，时间格式[yyyyMMdd]";
    QTest::newRow("add time taken")
        << "AddTime" << QStringList{"TimeSource=5", "Refer=4", "ReferText=-"}
        << "在文字[-]的后面添加拍摄时间，时间格式[yyyyMMdd]";
    // 9 names no source, so the words are those for the current time. That agrees with
    // addTimeOtherSources, where 0 and 6 insert the current date.
    QTest::newRow("add time of an unknown source takes the current time")
        << "AddTime" << QStringList{"TimeSource=9"}
        << "在第[0]个字符的后面添加系统时间，时间格式[yyyyMMdd]";
    QTest::newRow("add time 6") << "AddTime" << QStringList{"Refer=6"} << "";
    QTest::newRow("remove 1") << "RemoveText" << QStringList{"Target=an"} << "删除包含[an]的字符";
    QTest::newRow("remove 2") << "RemoveText" << QStringList{"Refer=2", "Target=an"}
                              << "删除等于[an]的字符";
    QTest::newRow("remove 3") << "RemoveText" << QStringList{"Refer=3", "Position1=-3"}
                              << "删除第[-3]个前面的字符";
    QTest::newRow("remove 4") << "RemoveText" << QStringList{"Refer=4", "Position1=2"}
                              << "删除第[2]个后面的字符";
    QTest::newRow("remove 5") << "RemoveText"
                              << QStringList{"Refer=5", "Position1=1", "Position2=-1"}
                              << "删除第[1]个到第[-1]个之间的字符";
    QTest::newRow("remove 6") << "RemoveText"
                              << QStringList{"Refer=6", "OccurIndex=-2", "ReferText1=-"}
                              << "删除第[-2]次出现文字[-]前面的字符";
    QTest::newRow("remove 7") << "RemoveText"
                              << QStringList{"Refer=7", "OccurIndex=2", "ReferText1=-"}
                              << "删除第[2]次出现文字[-]后面的字符";
    // HandleSuffix is set here but has no part in the sentence.
    QTest::newRow("remove 8") << "RemoveText"
                              << QStringList{"Refer=8", "OccurIndex=1", "ReferText1=(",
                                             "ReferText2=)", "HandleSuffix=0"}
                              << "删除第[1]次出现文字[(]和文字[)]之间的字符";
    QTest::newRow("remove 9") << "RemoveText" << QStringList{"Refer=9", "Target=a"} << "";
    // "%3" in the opening text is replaced by the closing text, so ")" appears twice.
    QTest::newRow("remove marker in argument")
        << "RemoveText" << QStringList{"Refer=8", "ReferText1=%3", "ReferText2=)"}
        << "删除第[1]次出现文字[)]和文字[)]之间的字符";
    QTest::newRow("replace 1") << "ReplaceText" << QStringList{"Before=_", "After=-"}
                               << "用文字[-]替换全部的文字[_]";
    QTest::newRow("replace 2") << "ReplaceText" << QStringList{"Action=2", "Before=_", "After=-"}
                               << "用文字[-]替换第一个文字[_]";
    QTest::newRow("replace 3") << "ReplaceText"
                               << QStringList{"Action=3", "Before=_", "After=", "HandleSuffix=0"}
                               << "用文字[]替换最后一个文字[_]";
    QTest::newRow("replace 0") << "ReplaceText" << QStringList{"Action=0", "Before=_"} << "";
    // Here the marker is in After, which is filled in first, so the text searched for shows up in
    // both places.
    QTest::newRow("replace marker in argument")
        << "ReplaceText" << QStringList{"Before=x", "After=%2"} << "用文字[x]替换全部的文字[x]";
    QTest::newRow("replace regexp 1")
        << "ReplaceText" << QStringList{"Before=\\d+", "After=#", "RegExp=1"}
        << "用文字[#]替换全部匹配正则表达式[\\d+]的文字";
    QTest::newRow("replace regexp 2")
        << "ReplaceText" << QStringList{"Action=2", "Before=\\d+", "After=#", "RegExp=1"}
        << "用文字[#]替换第一个匹配正则表达式[\\d+]的文字";
    QTest::newRow("replace regexp 3")
        << "ReplaceText" << QStringList{"Action=3", "Before=\\d+", "After=#", "RegExp=1"}
        << "用文字[#]替换最后一个匹配正则表达式[\\d+]的文字";
    QTest::newRow("replace regexp 4")
        << "ReplaceText" << QStringList{"Action=4", "Before=a", "RegExp=1"} << "";
    QTest::newRow("replace ignoring case")
        << "ReplaceText" << QStringList{"Before=_", "After=-", "IgnoreCase=1"}
        << "用文字[-]替换全部的文字[_]（忽略大小写）";
    QTest::newRow("replace regexp ignoring case")
        << "ReplaceText" << QStringList{"Action=3", "Before=a+", "RegExp=1", "IgnoreCase=1"}
        << "用文字[]替换最后一个匹配正则表达式[a+]的文字（忽略大小写）";
    // The rule changes nothing with such a pattern, and the note in the description tells the user
    // why.
    QTest::newRow("replace invalid pattern")
        << "ReplaceText" << QStringList{"Before=(a", "After=b", "RegExp=1"}
        << "用文字[b]替换全部匹配正则表达式[(a]的文字（正则表达式无效）";
    // Both notes share one pair of parentheses, with the case note first.
    QTest::newRow("replace invalid pattern ignoring case")
        << "ReplaceText" << QStringList{"Before=[a", "RegExp=1", "IgnoreCase=1"}
        << "用文字[]替换全部匹配正则表达式[[a]的文字（忽略大小写，正则表达式无效）";
    // Without RegExp the text is no pattern, so it can't be invalid and there is no note.
    QTest::newRow("replace literal (a is no pattern")
        << "ReplaceText" << QStringList{"Before=(a", "After=b"} << "用文字[b]替换全部的文字[(a]";
    QTest::newRow("remove 1 ignoring case")
        << "RemoveText" << QStringList{"Target=an", "IgnoreCase=1"}
        << "删除包含[an]的字符（忽略大小写）";
    // A set of characters is never read as a pattern. "(" would be invalid as one, but the
    // sentence has neither the words for an expression nor a note.
    QTest::newRow("remove 1 has no pattern")
        << "RemoveText" << QStringList{"Target=(", "RegExp=1"} << "删除包含[(]的字符";
    QTest::newRow("remove 2 regexp")
        << "RemoveText" << QStringList{"Refer=2", "Target=\\d", "RegExp=1"}
        << "删除匹配正则表达式[\\d]的字符";
    QTest::newRow("remove 2 ignoring case")
        << "RemoveText" << QStringList{"Refer=2", "Target=an", "IgnoreCase=1"}
        << "删除等于[an]的字符（忽略大小写）";
    QTest::newRow("remove 2 invalid pattern ignoring case")
        << "RemoveText" << QStringList{"Refer=2", "Target=[a", "RegExp=1", "IgnoreCase=1"}
        << "删除匹配正则表达式[[a]的字符（忽略大小写，正则表达式无效）";
    // Kinds that work by position leave both search settings out, since these have no effect
    // there.
    QTest::newRow("remove 3 without search settings")
        << "RemoveText" << QStringList{"Refer=3", "Position1=2", "RegExp=1", "IgnoreCase=1"}
        << "删除第[2]个前面的字符";
    QTest::newRow("change case initial") << "ChangeCase" << QStringList{} << "全部字母改为小写";
    QTest::newRow("change case 2")
        << "ChangeCase" << QStringList{"Action=2", "HandleSuffix=0"} << "全部字母改为大写";
    QTest::newRow("change case 3")
        << "ChangeCase" << QStringList{"Action=3"} << "每个单词的首字母改为大写，其余字母改为小写";
    QTest::newRow("change case 4")
        << "ChangeCase" << QStringList{"Action=4"} << "文件名的首字母改为大写，其余字母改为小写";
    QTest::newRow("change case 0") << "ChangeCase" << QStringList{"Action=0"} << "";
    QTest::newRow("move initial") << "MoveText" << QStringList{}
                                  << "移动第[2]个文字[【]和[】]之间的文字到第[1]个文字[】]的后面";
    QTest::newRow("move 1") << "MoveText"
                            << QStringList{"SrcTextIndex=1", "SrcFrontText=<", "SrcEndText=>",
                                           "DstTextIndex=-1", "DstText=#"}
                            << "移动第[1]个文字[<]和[>]之间的文字到第[-1]个文字[#]的后面";
    QTest::newRow("move 2") << "MoveText" << QStringList{"Refer=2"}
                            << "移动第[1]个到第[10]个文字之间的文字到第[20]个文字的后面";
    QTest::newRow("move 3") << "MoveText" << QStringList{"Refer=3"} << "";
}

void TestRules::description()
{
    QFETCH(QString, type);
    QFETCH(QStringList, fields);
    const std::unique_ptr<HBaseRule> rule = readRule(type, fields);
    QVERIFY(rule);
    // The description is asked for without running the rule, so it has to depend on the settings
    // alone.
    QTEST(rule->description(), "expected");
}

void TestRules::xmlRoundTrip_data()
{
    // One list is both what is read and what must be written, so it has to name all elements of
    // the rule in the order writeXml uses. An element added to a rule must be added here and in
    // xmlDefaults_data.
    QTest::addColumn<QStringList>("fields"); // every element, in the order written

    // Settings such as Refer=3 and Position=-1 differ from the initial 1 and 0, so one that is not
    // read back shows. The signs & and < have a meaning in XML and must come back as plain text.
    QTest::newRow("AddText") << QStringList{
        "RuleType=AddText", "RuleName=添加文本", "AddText=_new & <old>", "Refer=3",
        "Position=-1",      "ReferText=[",       "ReferText2=]"};
    // AddText and ReferText2 are stored even though this kind of rule and this place do not need
    // them, so what was read must not be lost.
    QTest::newRow("AddNumber") << QStringList{
        "RuleType=AddNumber", "RuleName=编号", "AddText=17", "Refer=2", "Position=5", "ReferText=-",
        "ReferText2=x",       "Start=-7",      "Step=3",     "Zero=-1", "Reset=1"};
    QTest::newRow("AddInfo") << QStringList{
        "RuleType=AddInfo", "RuleName=插入信息", "Refer=3",  "Position=-2",       "ReferText=(",
        "ReferText2=)",     "HandleSuffix=0",    "Source=9", "Missing=未知 & <x>"};
    // The line breaks, including the two at the end, have to survive as they are; trimming the
    // text would change the list.
    QTest::newRow("FromList") << QStringList{"RuleType=FromList", "RuleName=按列表改名",
                                             "Names=甲\n乙,b\n\n", "Mode=2", "HandleSuffix=1"};
    QTest::newRow("AddTime") << QStringList{
        "RuleType=AddTime", "RuleName=添加时间",  "AddText=",    "Refer=4",
        "Position=2",       "ReferText=_",        "ReferText2=", "TimeSource=3",
        "TimeFormat=10",    "TimeFormatStr=hh:mm"};
    QTest::newRow("RemoveText") << QStringList{
        "RuleType=RemoveText", "RuleName=删除文本", "Refer=8",      "Target=ab",
        "Position1=-2",        "Position2=4",       "ReferText1=(", "ReferText2=)",
        "OccurIndex=-1",       "HandleSuffix=0",    "RegExp=1",     "IgnoreCase=0"};
    QTest::newRow("ReplaceText") << QStringList{
        "RuleType=ReplaceText", "RuleName=替换文本", "Action=3",    "Before=jpg", "After=png",
        "HandleSuffix=0",       "RegExp=0",          "IgnoreCase=1"};
    // The pattern and the replacement hold backslashes and angle brackets, which must come back
    // unchanged.
    QTest::newRow("ReplaceText, both new settings")
        << QStringList{"RuleType=ReplaceText", "RuleName=替换文本", "Action=2", "Before=(\\d+)",
                       "After=<\\1>",          "HandleSuffix=1",    "RegExp=1", "IgnoreCase=1"};
    QTest::newRow("ChangeCase") << QStringList{"RuleType=ChangeCase", "RuleName=大小写", "Action=3",
                                               "HandleSuffix=0"};
    QTest::newRow("MoveText") << QStringList{"RuleType=MoveText", "RuleName=移动文件名中的文字",
                                             "Refer=2",           "SrcTextIndex=3",
                                             "SrcFrontText=<",    "SrcEndText=>",
                                             "DstTextIndex=0",    "DstText=#",
                                             "StartPos=2",        "EndPos=5",
                                             "DstPos=0"};
}

void TestRules::xmlRoundTrip()
{
    QFETCH(QStringList, fields);
    // The type is cut out of the first field, so RuleType has to stand first in each row:
    // "RuleType=AddText" gives "AddText".
    const QString type = fields.first().mid(int(qstrlen("RuleType=")));
    const std::unique_ptr<HBaseRule> rule = readRule(type, fields);
    QVERIFY(rule);
    QCOMPARE(writtenFields(*rule), fields);
}

void TestRules::xmlDefaults_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("first");  // read first, if any
    QTest::addColumn<QStringList>("fields"); // read next
    // The written list shows the complete state of the rule after one or two readings. With both
    // input lists empty it is the set of initial values, which other tables rely on.
    QTest::addColumn<QStringList>("written");

    QTest::newRow("AddText") << "AddText" << QStringList{} << QStringList{}
                             << QStringList{"RuleType=AddText", "RuleName=添加文本", "AddText=",
                                            "Refer=1",          "Position=0",        "ReferText=",
                                            "ReferText2="};
    // The name is read from the element, the other settings keep their initial values, and
    // RuleType is written although it was not among the fields read.
    QTest::newRow("AddNumber, name only")
        << "AddNumber" << QStringList{} << QStringList{"RuleName=编号"}
        << QStringList{"RuleType=AddNumber",
                       "RuleName=编号",
                       "AddText=",
                       "Refer=1",
                       "Position=0",
                       "ReferText=",
                       "ReferText2=",
                       "Start=1",
                       "Step=1",
                       "Zero=0",
                       "Reset=0"};
    QTest::newRow("AddInfo") << "AddInfo" << QStringList{} << QStringList{}
                             << QStringList{"RuleType=AddInfo", "RuleName=插入信息", "Refer=1",
                                            "Position=0",       "ReferText=",        "ReferText2=",
                                            "HandleSuffix=1",   "Source=1",          "Missing="};
    QTest::newRow("FromList") << "FromList" << QStringList{} << QStringList{}
                              << QStringList{"RuleType=FromList", "RuleName=按列表改名",
                                             "Names=", "Mode=1", "HandleSuffix=0"};
    QTest::newRow("AddTime") << "AddTime" << QStringList{} << QStringList{}
                             << QStringList{"RuleType=AddTime", "RuleName=添加时间",
                                            "AddText=",         "Refer=1",
                                            "Position=0",       "ReferText=",
                                            "ReferText2=",      "TimeSource=1",
                                            "TimeFormat=1",     "TimeFormatStr=yyyyMMdd"};
    QTest::newRow("RemoveText")
        << "RemoveText" << QStringList{} << QStringList{}
        << QStringList{"RuleType=RemoveText", "RuleName=删除文本", "Refer=1",     "Target=",
                       "Position1=0",         "Position2=0",       "ReferText1=", "ReferText2=",
                       "OccurIndex=1",        "HandleSuffix=1",    "RegExp=0",    "IgnoreCase=0"};
    QTest::newRow("ReplaceText")
        << "ReplaceText" << QStringList{} << QStringList{}
        << QStringList{
               "RuleType=ReplaceText", "RuleName=替换文本", "Action=1",    "Before=", "After=",
               "HandleSuffix=1",       "RegExp=0",          "IgnoreCase=0"};
    QTest::newRow("MoveText") << "MoveText" << QStringList{} << QStringList{}
                              << QStringList{"RuleType=MoveText", "RuleName=移动文件名中的文字",
                                             "Refer=1",           "SrcTextIndex=2",
                                             "SrcFrontText=【",   "SrcEndText=】",
                                             "DstTextIndex=1",    "DstText=】",
                                             "StartPos=1",        "EndPos=10",
                                             "DstPos=20"};
    // A text that is no int reads as 0, not as the initial value: letters, a number too large, an
    // empty text, a fraction and a hexadecimal form. OccurIndex and HandleSuffix begin at 1, so
    // their 0 shows the difference.
    QTest::newRow("not numbers read as 0")
        << "RemoveText" << QStringList{}
        << QStringList{"Refer=abc", "Position1=99999999999", "Position2=", "OccurIndex=1.5",
                       "HandleSuffix=-0x1"}
        << QStringList{"RuleType=RemoveText", "RuleName=删除文本", "Refer=0",     "Target=",
                       "Position1=0",         "Position2=0",       "ReferText1=", "ReferText2=",
                       "OccurIndex=0",        "HandleSuffix=0",    "RegExp=0",    "IgnoreCase=0"};
    // Reading lays the given elements over the present settings and resets nothing. Action, After
    // and HandleSuffix come from the first reading, Before and the name from the second.
    QTest::newRow("missing keeps the value read before")
        << "ReplaceText" << QStringList{"Action=2", "Before=a", "After=b", "HandleSuffix=0"}
        << QStringList{"RuleName=替换", "Before=c"}
        << QStringList{
               "RuleType=ReplaceText", "RuleName=替换", "Action=2",    "Before=c", "After=b",
               "HandleSuffix=0",       "RegExp=0",      "IgnoreCase=0"};
    QTest::newRow("ChangeCase") << "ChangeCase" << QStringList{} << QStringList{}
                                << QStringList{"RuleType=ChangeCase", "RuleName=改变大小写",
                                               "Action=1", "HandleSuffix=1"};
    QTest::newRow("new settings missing keep the values read before")
        << "RemoveText" << QStringList{"RegExp=1", "IgnoreCase=1"}
        << QStringList{"Refer=2", "Target=a.b", "HandleSuffix=0"}
        << QStringList{"RuleType=RemoveText", "RuleName=删除文本", "Refer=2",     "Target=a.b",
                       "Position1=0",         "Position2=0",       "ReferText1=", "ReferText2=",
                       "OccurIndex=1",        "HandleSuffix=0",    "RegExp=1",    "IgnoreCase=1"};
    // An element that is present is always taken, so "yes" and the empty text turn the earlier 1
    // into 0. Leaving the elements out would have kept it.
    QTest::newRow("new settings as words read as 0")
        << "ReplaceText" << QStringList{"RegExp=1", "IgnoreCase=1"}
        << QStringList{"RegExp=yes", "IgnoreCase="}
        << QStringList{
               "RuleType=ReplaceText", "RuleName=替换文本", "Action=1",    "Before=", "After=",
               "HandleSuffix=1",       "RegExp=0",          "IgnoreCase=0"};
    // An element with empty text sets an empty text. SrcFrontText and DstText lose their brackets,
    // while SrcEndText, which is not given, keeps its own.
    QTest::newRow("empty text element")
        << "MoveText" << QStringList{} << QStringList{"SrcFrontText=", "DstText="}
        << QStringList{"RuleType=MoveText", "RuleName=移动文件名中的文字",
                       "Refer=1",           "SrcTextIndex=2",
                       "SrcFrontText=",     "SrcEndText=】",
                       "DstTextIndex=1",    "DstText=",
                       "StartPos=1",        "EndPos=10",
                       "DstPos=20"};
}

void TestRules::xmlDefaults()
{
    QFETCH(QString, type);
    QFETCH(QStringList, first);
    QFETCH(QStringList, fields);
    std::unique_ptr<HBaseRule> rule(HRuleKinds::create(type));
    QVERIFY(rule);
    QDomDocument doc;
    // The first reading is skipped when the row gives no fields for it, so the second one meets a
    // fresh rule.
    if (!first.isEmpty())
        QCOMPARE(rule->readXml(ruleElement(doc, first)), 0);
    // An XML document has one root element, so the second reading needs a document of its own.
    QDomDocument doc2;
    // Reading returns 0 also for rows whose numbers can't be read; those count as 0 and not as a
    // failure.
    QCOMPARE(rule->readXml(ruleElement(doc2, fields)), 0);
    QTEST(writtenFields(*rule), "written");
}

void TestRules::chain_data()
{
    QTest::addColumn<QStringList>("rule1");
    QTest::addColumn<QStringList>("rule2");
    QTest::addColumn<QStringList>("expected"); // new names in list order

    // The second rule only matches what the first one made.
    QTest::newRow("replace, then add after it")
        << QStringList{"RuleType=ReplaceText", "Before=_", "After=-"}
        << QStringList{"RuleType=AddText", "Refer=4", "ReferText=-", "AddText=X"}
        << QStringList{"IMG-X001.jpg", "IMG-X002.jpg", "IMG-X003.jpg"};
    // "01IMG_001.jpg" comes from the first rule. The second cuts "01" out and puts it at place 3
    // of what is left, behind "IMG".
    QTest::newRow("number, then move it")
        << QStringList{"RuleType=AddNumber", "Zero=2"}
        << QStringList{"RuleType=MoveText", "Refer=2", "StartPos=0", "EndPos=2", "DstPos=3"}
        << QStringList{"IMG01_001.jpg", "IMG02_002.jpg", "IMG03_003.jpg"};
    // The first rule leaves "001.jpg", "002.jpg" and "003.jpg". The numbers 10, 0 and -10 then go
    // in front of the dot, so the last name becomes "003-10.jpg".
    QTest::newRow("remove, then number")
        << QStringList{"RuleType=RemoveText", "Refer=3", "Position1=5"}
        << QStringList{"RuleType=AddNumber", "Refer=2", "ReferText=.", "Start=10", "Step=-10"}
        << QStringList{"00110.jpg", "0020.jpg", "003-10.jpg"};
}

void TestRules::chain()
{
    TestTree tree;
    QVERIFY(tree.make({"IMG_001.jpg", "IMG_002.jpg", "d/IMG_003.jpg"}));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    const HRecords records = HSearch::walk(mgr).records;
    // The expected names are compared by place in the list, so a search that found more or fewer
    // entries has to stop the test here.
    QCOMPARE(records.size(), size_t(3));
    // rows only points into records, which therefore has to stay alive and unchanged to the end of
    // the test.
    const QList<HRenameInfo *> rows = HRun::pointers(records);

    QFETCH(QStringList, rule1);
    QFETCH(QStringList, rule2);
    // 9 is the length of "RuleType=", so the rest of the first field is the type; RuleType has to
    // stand first in both lists.
    const std::unique_ptr<HBaseRule> first = readRule(rule1.first().mid(9), rule1);
    const std::unique_ptr<HBaseRule> second = readRule(rule2.first().mid(9), rule2);
    QVERIFY(first && second);

    QFETCH(QStringList, expected);
    // A second run (a preview, then the execution) gives the same names.
    for (int run = 0; run < 2; ++run) {
        // The chain gets plain pointers, and the unique_ptrs go on owning the rules. The second
        // run has to start from the old names again: going on from the new ones would add the X or
        // the number twice.
        HRun::runChain({first.get(), second.get()}, rows);
        QStringList names;
        for (const HRenameInfo *info : rows)
            names << info->newName();
        QCOMPARE(names, expected);
    }
    // A new name must not move the file: its directory stays "/d", relative to the top.
    QCOMPARE(rows.at(2)->newPath(), QString("/d"));
    // The old name must survive the runs, since it is what the next run starts from.
    QCOMPARE(rows.at(0)->oldName(), QString("IMG_001.jpg"));
}

// The rules need no window, so a plain core application is enough. The .moc file is included
// because a Q_OBJECT class declared in a .cpp file needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
