/*
 * Tests the dialog made for the key RemoveText, which offers eight ways to delete text through
 * radio buttons stored as Refer 1 to 8. Table-driven tests cover the layout, the round trip
 * between stored rule and widgets, and the message shown for a bad regular expression. One further
 * test goes past the dialog: it reads the example in a tooltip, builds the rule from it and runs
 * that rule on a file name. The eight modes share a few stored fields, so much of the case table
 * checks that a value reaches the widgets of its own mode and no others.
 */
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include "dialogs/baseruledialog.h"
#include "dialogs/ruledialogfactory.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestRemoveTextDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
    // A pattern row holds the widgets to set and the message expected for them, where an empty
    // text means that the pattern is accepted.
    void pattern_data();
    void pattern();
    // Unlike the other tests, this one keeps state between its rows, so the second row depends on
    // the result of the first.
    void characterModesSayTheirDifference_data();
    void characterModesSayTheirDifference();
};

void TestRemoveTextDlg::form_data()
{
    addFormColumns();
    const int lo = -999999, hi = 999999;
    // The start value is fixed at 1 because the spin boxes of this form all begin there; a caller
    // gives just the cell.
    const auto spin = [lo, hi](const char *cell) {
        return QList<QPair<QString, QVariant>>{
            {"cell", cell}, {"minimum", lo}, {"maximum", hi}, {"value", 1}, {"minimumWidth", 64}};
    };
    addFormRows("RemoveTextDlg", {{"windowTitle", "删除文字规则"},
                                  {"size", QSize(756, 342)},
                                  {"fontFamily", "微软雅黑"},
                                  {"pointSize", 10}});
    addFormRows("gridLayout_11", {{"cell", "gridLayout 0,0"}});
    addFormRows("rbInclude",
                {{"cell", "gridLayout_11 0,0"}, {"text", "删除包含的字符"}, {"checked", true}});
    addFormRows("leInclude", {{"cell", "gridLayout_11 0,1"}, {"text", ""}});
    addFormRows("gridLayout_5", {{"cell", "gridLayout 1,0"}});
    addFormRows("rbWhole",
                {{"cell", "gridLayout_5 0,0"}, {"text", "删除连续的字符"}, {"checked", false}});
    addFormRows("leWhole", {{"cell", "gridLayout_5 0,1"}, {"text", ""}});
    // The error label starts empty and sits directly below leWhole, the field whose text can be a
    // pattern.
    addFormRows("lbPatternError", {{"cell", "gridLayout_5 1,1"}, {"text", ""}, {"wordWrap", true}});
    addFormRows("gridLayout_9", {{"cell", "gridLayout 2,0"}});
    addFormRows("rbPosFront",
                {{"cell", "gridLayout_9 0,0"}, {"text", "删除第"}, {"checked", false}});
    addFormRows("sbPosFront", spin("gridLayout_9 0,1"));
    addFormRows("label_11",
                {{"cell", "gridLayout_9 0,2"}, {"text", "个字符前面的字符（负数为倒数）"}});
    addFormRows("gridLayout_10", {{"cell", "gridLayout 3,0"}});
    addFormRows("rbPosEnd",
                {{"cell", "gridLayout_10 0,0"}, {"text", "删除第"}, {"checked", false}});
    addFormRows("sbPosEnd", spin("gridLayout_10 0,1"));
    addFormRows("label_12",
                {{"cell", "gridLayout_10 0,2"}, {"text", "个字符后面的字符（负数为倒数）"}});
    addFormRows("gridLayout_4", {{"cell", "gridLayout 4,0"}});
    // This is the one radio button here with a checked minimum width of 62.
    addFormRows("rbPosMid", {{"cell", "gridLayout_4 0,0"},
                             {"text", "删除第"},
                             {"minimumWidth", 62},
                             {"checked", false}});
    addFormRows("sbPosMid1", spin("gridLayout_4 0,1"));
    addFormRows("label_10", {{"cell", "gridLayout_4 0,2"}, {"text", "个到第"}});
    addFormRows("sbPosMid2", spin("gridLayout_4 0,3"));
    addFormRows("label_9", {{"cell", "gridLayout_4 0,4"}, {"text", "个之间的字符（负数为倒数）"}});
    addFormRows("gridLayout_6", {{"cell", "gridLayout 5,0"}});
    addFormRows("rbTextFront",
                {{"cell", "gridLayout_6 0,0"}, {"text", "删除第"}, {"checked", false}});
    addFormRows("sbTextFront", spin("gridLayout_6 0,1"));
    addFormRows("label", {{"cell", "gridLayout_6 0,2"}, {"text", "次出现文字"}});
    addFormRows("leTextFront", {{"cell", "gridLayout_6 0,3"}, {"text", ""}});
    addFormRows("label_7", {{"cell", "gridLayout_6 0,4"}, {"text", "前面的字符（负数为倒数）"}});
    addFormRows("gridLayout_8", {{"cell", "gridLayout 6,0"}});
    addFormRows("rbTextEnd",
                {{"cell", "gridLayout_8 0,0"}, {"text", "删除第"}, {"checked", false}});
    addFormRows("sbTextEnd", spin("gridLayout_8 0,1"));
    addFormRows("label_2", {{"cell", "gridLayout_8 0,2"}, {"text", "次出现文字"}});
    addFormRows("leTextEnd", {{"cell", "gridLayout_8 0,3"}, {"text", ""}});
    addFormRows("label_8", {{"cell", "gridLayout_8 0,4"}, {"text", "后面的字符（负数为倒数）"}});
    addFormRows("gridLayout_7", {{"cell", "gridLayout 7,0"}});
    addFormRows("rbTextMid",
                {{"cell", "gridLayout_7 0,0"}, {"text", "删除第"}, {"checked", false}});
    addFormRows("sbTextMid", spin("gridLayout_7 0,1"));
    addFormRows("label_3", {{"cell", "gridLayout_7 0,2"}, {"text", "次出现文字"}});
    addFormRows("leTextMid1", {{"cell", "gridLayout_7 0,3"}, {"text", ""}});
    addFormRows("label_5", {{"cell", "gridLayout_7 0,4"}, {"text", "和文字"}});
    addFormRows("leTextMid2", {{"cell", "gridLayout_7 0,5"}, {"text", ""}});
    addFormRows("label_6", {{"cell", "gridLayout_7 0,6"}, {"text", "之间的字符（负数为倒数）"}});
    addFormRows("gridLayout_12", {{"cell", "gridLayout 8,0"}});
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_12 0,0"}, {"text", "处理后缀名"}, {"checked", false}});
    addFormRows("cbRegExp",
                {{"cell", "gridLayout_12 0,1"}, {"text", "正则表达式"}, {"checked", false}});
    addFormRows("cbIgnoreCase",
                {{"cell", "gridLayout_12 0,2"}, {"text", "忽略大小写"}, {"checked", false}});
    addFormRows("horizontalLayout", {{"cell", "gridLayout 9,0"}});
    // OK starts enabled, since the fresh form has the include row selected and cbRegExp off, so
    // there is no pattern to reject.
    addFormRows("pbOk", {{"cell", "horizontalLayout 1"}, {"text", "确定"}, {"enabled", true}});
    addFormRows("pbCancel", {{"cell", "horizontalLayout 2"}, {"text", "取消"}});
}

void TestRemoveTextDlg::form()
{
    checkForm("RemoveText");
}

void TestRemoveTextDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    // A selection of start values with at least one widget from several modes; the full set is
    // covered by form_data.
    const QVariantMap freshForm{
        {"rbInclude", true},       {"leInclude", ""},   {"sbPosFront", 1},
        {"sbPosMid2", 1},          {"sbTextMid", 1},    {"leTextMid2", ""},
        {"cbHandleSuffix", false}, {"cbRegExp", false}, {"cbIgnoreCase", false}};

    // The unchecked box must be written out as 0, so HandleSuffix is named here even though
    // nothing was edited.
    QTest::newRow("new: OK at once stores HandleSuffix 0")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Refer", 1}, {"Target", ""}, {"HandleSuffix", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"leInclude", "x"}}
                                 << "pbCancel" << none;
    // Refer 3 stands for rbPosFront, and its spin box is stored in Position1. The negative number
    // is kept as typed, and the ticked box becomes 1.
    QTest::newRow("new: positions in front keep the other fields")
        << 1 << none << freshForm
        << QVariantMap{{"rbPosFront", true}, {"sbPosFront", -4}, {"cbHandleSuffix", true}} << "pbOk"
        << QVariantMap{{"Refer", 3}, {"Position1", -4}, {"HandleSuffix", 1}};
    // Refer 8 takes its first text from leTextMid1 and its count from sbTextMid. The spaces around
    // the bracket are kept and 0 is accepted. The text in leInclude belongs to an inactive mode,
    // so Target is not expected to change.
    QTest::newRow("new: texts are taken verbatim")
        << 1 << none << freshForm
        << QVariantMap{{"rbTextMid", true},
                       {"leTextMid1", " ( "},
                       {"leTextMid2", ""},
                       {"sbTextMid", 0},
                       {"leInclude", "unused"}}
        << "pbOk"
        << QVariantMap{{"Refer", 8}, {"ReferText1", " ( "}, {"OccurIndex", 0}, {"HandleSuffix", 0}};

    // Values every mode differs in, so a round trip must keep the fields of the other modes.
    const QVariantMap rule{{"Target", "目标"},   {"Position1", -3},    {"Position2", 12},
                           {"ReferText1", "前"}, {"ReferText2", "后"}, {"OccurIndex", -2},
                           {"HandleSuffix", 1}};
    // One way of deleting, with what the form should show after loading the shared rule under it.
    struct Mode
    {
        // A plain C string, because it is passed to the %s of addRow.
        const char *name;
        int refer;
        // Holds the widgets filled from the rule and also some of other modes, which must still
        // have their start values.
        QVariantMap shown;
    };
    // Several modes read the same stored field: Position1 = -3 goes to sbPosFront for Refer 3, to
    // sbPosEnd for Refer 4 and to sbPosMid1 for Refer 5. The extra entries, such as sbPosEnd 1
    // under Refer 3, catch a value that lands in the wrong row as well.
    const Mode modes[] = {
        {"include", 1, {{"rbInclude", true}, {"leInclude", "目标"}, {"leWhole", ""}}},
        {"whole", 2, {{"rbWhole", true}, {"leWhole", "目标"}, {"leInclude", ""}}},
        {"position front", 3, {{"rbPosFront", true}, {"sbPosFront", -3}, {"sbPosEnd", 1}}},
        {"position end", 4, {{"rbPosEnd", true}, {"sbPosEnd", -3}, {"sbPosFront", 1}}},
        {"positions between",
         5,
         {{"rbPosMid", true},
          {"sbPosMid1", -3},
          {"sbPosMid2", 12},
          {"sbPosFront", 1},
          {"sbPosEnd", 1}}},
        {"text front", 6, {{"rbTextFront", true}, {"leTextFront", "前"}, {"sbTextFront", -2}}},
        {"text end",
         7,
         {{"rbTextEnd", true}, {"leTextEnd", "前"}, {"sbTextEnd", -2}, {"sbTextFront", 1}}},
        {"texts between",
         8,
         {{"rbTextMid", true}, {"leTextMid1", "前"}, {"leTextMid2", "后"}, {"sbTextMid", -2}}},
    };
    for (const Mode &mode : modes) {
        // A fresh copy per mode keeps one Refer from carrying over into the next row.
        QVariantMap withRefer = rule;
        withRefer.insert("Refer", mode.refer);
        QVariantMap shown = mode.shown;
        // The shared rule has HandleSuffix 1, so the tick is the same for the eight modes and is
        // added here once.
        shown.insert("cbHandleSuffix", true);
        // OK without edits must change nothing, including the stored fields that the active mode
        // does not show.
        QTest::addRow("edit: %s round trip", mode.name)
            << 2 << withRefer << shown << none << "pbOk" << none;
    }

    QVariantMap withRefer = rule;
    // Inserting a map replaces the values of keys that already exist, so the remaining fields of
    // the rule stay as they were.
    withRefer.insert({{"Refer", 9}, {"HandleSuffix", 0}});
    // Refer 9 is one past the last mode. The stored Target is not shown, so leInclude is empty,
    // and OK replaces 目标 with an empty text and Refer with 1.
    QTest::newRow("edit: unknown Refer falls back to the include row")
        << 2 << withRefer
        << QVariantMap{{"rbInclude", true}, {"leInclude", ""}, {"cbHandleSuffix", false}} << none
        << "pbOk" << QVariantMap{{"Refer", 1}, {"Target", ""}};
    // A check box has room for two states, so 5 is shown as ticked and comes back as 1. OK
    // therefore changes the rule without any edit.
    withRefer.insert({{"Refer", 5}, {"HandleSuffix", 5}});
    QTest::newRow("edit: any positive HandleSuffix is stored as 1")
        << 2 << withRefer << QVariantMap{{"cbHandleSuffix", true}} << none << "pbOk"
        << QVariantMap{{"HandleSuffix", 1}};
    // The test for ticked is greater than zero, not unequal to zero: -1 shows an empty box and is
    // stored as 0.
    withRefer.insert("HandleSuffix", -1);
    QTest::newRow("edit: negative HandleSuffix is stored as 0")
        << 2 << withRefer << QVariantMap{{"cbHandleSuffix", false}} << none << "pbOk"
        << QVariantMap{{"HandleSuffix", 0}};
    // Restores a value that survives a round trip, so the next rows differ from the stored rule
    // through their edits alone.
    withRefer.insert("HandleSuffix", 1);
    // The edits touch the mode, a text, a box and a number, so a cancel that let any of these
    // through would show up.
    QTest::newRow("edit: cancel after changes") << 2 << withRefer << QVariantMap{{"rbPosMid", true}}
                                                << QVariantMap{{"rbWhole", true},
                                                               {"leWhole", "x"},
                                                               {"cbHandleSuffix", false},
                                                               {"sbPosMid1", 7}}
                                                << "pbCancel" << none;
    // Starts from Refer 5 and ends at Refer 7. ReferText1 and OccurIndex take the new values,
    // while Target, Position1, Position2 and ReferText2 are absent from the expected changes and
    // so must keep theirs.
    QTest::newRow("edit: switching mode keeps the other fields")
        << 2 << withRefer << QVariantMap{{"rbPosMid", true}}
        << QVariantMap{{"rbTextEnd", true}, {"leTextEnd", "z"}, {"sbTextEnd", 3}} << "pbOk"
        << QVariantMap{{"Refer", 7}, {"ReferText1", "z"}, {"OccurIndex", 3}};
    // The C++ literal is the pattern \d+, and the backslash must reach Target untouched.
    QTest::newRow("new: a regular expression ignoring case") << 1 << none << freshForm
                                                             << QVariantMap{{"rbWhole", true},
                                                                            {"leWhole", "\\d+"},
                                                                            {"cbRegExp", true},
                                                                            {"cbIgnoreCase", true}}
                                                             << "pbOk"
                                                             << QVariantMap{{"Refer", 2},
                                                                            {"Target", "\\d+"},
                                                                            {"HandleSuffix", 0},
                                                                            {"RegExp", 1},
                                                                            {"IgnoreCase", 1}};
    QTest::newRow("edit: both new settings round trip")
        << 2 << QVariantMap{{"Refer", 2}, {"Target", "a+"}, {"RegExp", 1}, {"IgnoreCase", 1}}
        << QVariantMap{{"rbWhole", true},
                       {"leWhole", "a+"},
                       {"cbRegExp", true},
                       {"cbIgnoreCase", true}}
        << none << "pbOk" << none;
    // Clearing a box has to write 0 over the stored 1; leaving the field out would keep the old
    // setting alive.
    QTest::newRow("edit: unchecked clears both")
        << 2 << QVariantMap{{"Refer", 1}, {"RegExp", 1}, {"IgnoreCase", 1}}
        << QVariantMap{{"cbRegExp", true}, {"cbIgnoreCase", true}}
        << QVariantMap{{"cbRegExp", false}, {"cbIgnoreCase", false}} << "pbOk"
        << QVariantMap{{"RegExp", 0}, {"IgnoreCase", 0}, {"Target", ""}};
    // Loading alone must run the pattern check: the form opens with OK disabled and the message in
    // place. In [a the class is still open after two characters, hence the 2. Closing it as [a]
    // enables OK again. A key such as pbOk.enabled names a property of the widget, while a bare
    // name stands for its main value.
    QTest::newRow("edit: a stored bad pattern blocks OK until mended")
        << 2 << QVariantMap{{"Refer", 2}, {"Target", "[a"}, {"RegExp", 1}}
        << QVariantMap{{"leWhole", "[a"},
                       {"pbOk.enabled", false},
                       {"lbPatternError.text", "正则表达式无效（第2个字符后）：字符类缺少右方括号"}}
        << QVariantMap{{"leWhole", "[a]"}} << "pbOk" << QVariantMap{{"Target", "[a]"}};
    // Both ends of the range are tried, 1000000 becoming 999999 and -1000000 becoming -999999. The
    // starting map has no HandleSuffix, yet 1 is expected after OK.
    QTest::newRow("edit: positions beyond the spin boxes are clamped")
        << 2 << QVariantMap{{"Refer", 5}, {"Position1", 1000000}, {"Position2", -1000000}}
        << QVariantMap{{"sbPosMid1", 999999}, {"sbPosMid2", -999999}} << none << "pbOk"
        << QVariantMap{{"Position1", 999999}, {"Position2", -999999}, {"HandleSuffix", 1}};
}

void TestRemoveTextDlg::cases()
{
    runCase("RemoveText");
}

void TestRemoveTextDlg::pattern_data()
{
    addPatternColumns();
    QTest::newRow("a valid pattern")
        << QVariantMap{{"rbWhole", true}, {"leWhole", "\\d+"}, {"cbRegExp", true}} << "";
    QTest::newRow("an unclosed class")
        << QVariantMap{{"rbWhole", true}, {"leWhole", "[a"}, {"cbRegExp", true}}
        << "正则表达式无效（第2个字符后）：字符类缺少右方括号";
    // The bad pattern stays in leWhole, but with rbInclude selected that field is not stored, so
    // it must not raise a message.
    QTest::newRow("another mode stores no pattern")
        << QVariantMap{{"rbInclude", true}, {"leWhole", "[a"}, {"cbRegExp", true}} << "";
    // The same text as in the failing row; turning off cbRegExp is enough to make it acceptable.
    QTest::newRow("a bad pattern is fine as text")
        << QVariantMap{{"rbWhole", true}, {"leWhole", "[a"}, {"cbRegExp", false}} << "";
    // The characters 【 . * ? 】 come before the stray bracket, so the place given is 5; a Chinese
    // bracket counts as one character.
    QTest::newRow("a chinese pattern")
        << QVariantMap{{"rbWhole", true}, {"leWhole", "【.*?】)"}, {"cbRegExp", true}}
        << "正则表达式无效（第5个字符后）：多余的右括号";
}

void TestRemoveTextDlg::pattern()
{
    checkPattern("RemoveText");
}

void TestRemoveTextDlg::characterModesSayTheirDifference_data()
{
    // Both columns hold object names, which the test uses to look up the widgets.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::newRow("every character of the field") << "rbInclude"
                                                  << "leInclude";
    QTest::newRow("the field's text in one piece") << "rbWhole"
                                                   << "leWhole";
}

// Takes the typed text, the old name and the new name from the tooltip itself, so a reworded tip
// is checked without changing this test as long as it keeps the sentence pattern matched below.
void TestRemoveTextDlg::characterModesSayTheirDifference()
{
    // Each mode's tooltip gives an example; the rule the dialog makes must do
    // what the example says, and the two examples must differ.
    QFETCH(QString, button);
    QFETCH(QString, field);
    // Static, because the function is called anew for each row and the second call must see the
    // first result. If a row is run by itself, the list is empty and the comparison between the
    // two has no effect.
    static QStringList outcomes;
    // The dialog has no parent widget, so the unique_ptr is what deletes it, also when a failed
    // check returns early.
    std::unique_ptr<BaseRuleDialog> dialog(
        createRuleDialog(QStringLiteral("RemoveText"), nullptr));
    dialog->setMode(BaseRuleDialog::Mode::New);
    const QString tip = dialog->findChild<QWidget *>(button)->toolTip();
    // The radio button and its field must carry the same tip, so the user reads the same example
    // over either.
    QCOMPARE(dialog->findChild<QWidget *>(field)->toolTip(), tip);
    // The three captures are the text to fill in, the name before and the name after. A tip saying
    // 例：填“ab”，“xaby”改为“xy” would give ab, xaby and xy.
    const QRegularExpressionMatch example =
        QRegularExpression(QStringLiteral("例：填“(.+)”，“(.+)”改为“(.+)”")).match(tip);
    QVERIFY2(example.hasMatch(), qPrintable(tip));

    // Selects the mode and enters the example's text as a user would, before the dialog is run.
    QVERIFY(setWidgets(dialog.get(), {{button, true}, {field, example.captured(1)}}));
    // The rule is read after the dialog was accepted, since OK is what stores the widget values.
    QCOMPARE(execAndPress(dialog.get(), QStringLiteral("pbOk")), int(QDialog::Accepted));
    std::unique_ptr<HBaseRule> rule(dialog->getRule());
    HRenameInfo info;
    info.setOldPath(QStringLiteral("/sub"));
    info.setOldName(example.captured(2));
    // The new path and name begin equal to the old ones; the effect of the rule is then read from
    // newName.
    info.setNewPath(info.oldPath());
    info.setNewName(info.oldName());
    const HRuleOutput ran = rule->process({&info});
    // The size is checked first because calling first() on an empty list is not allowed; a failed
    // QCOMPARE leaves the function here.
    QCOMPARE(ran.pointers().size(), 1);
    QCOMPARE(ran.pointers().first()->newName(), example.captured(3));
    // The result is compared before it is added, otherwise a row would always find its own value.
    // On the first row the list is empty, so the second row is the one that can fail.
    QVERIFY2(!outcomes.contains(example.captured(3)), "both examples end alike");
    outcomes << example.captured(3);
}

// QTEST_MAIN provides the application object needed before any dialog is built, and the moc file
// must follow the class it describes.
QTEST_MAIN(TestRemoveTextDlg)
#include "tst_removetextdlg.moc"
