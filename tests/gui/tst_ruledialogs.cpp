/*
 * Checks the rule dialogs through their shared base class, mostly with data-driven tests whose
 * first column is a rule's type key. Most tests make a fresh dialog with createRuleDialog(), set
 * its widgets or mode, run it modally and then look at the result code, at getRule() and at the
 * rule's fields. A rule made by pressing OK belongs to the test, which keeps it in a unique_ptr,
 * while a rule passed in with setRule() stays with its owner. The last test goes on from the
 * dialog to the engine: it lets the made rule process an HRenameInfo and renames a file in a
 * TestTree.
 */
#include <QApplication>
#include <QPointer>
#include <QtTest>

#include "engine/record/hrenameinfo.h"
#include "tests/gui/ruledialogtest.h"
#include "tests/testtree.h"

using namespace RuleDialogTest;

// What the rule dialogs share: the factory, window settings, focus and the
// handling of modes and rules they cannot work with.
class TestRuleDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot named like a test plus _data first and then calls the test once for each
    // row, so the two names must stay in step.
    void factory_data();
    void factory();
    void window_data();
    void window();
    void unusableRules_data();
    void unusableRules();
    void oddModes_data();
    void oddModes();
    void baseDialog();
    void madeRuleRenamesFiles_data();
    void madeRuleRenamesFiles();
};

namespace {

// Read by the tests that treat every dialog alike. The factory, window and renaming tests write
// their rows by hand, so a new kind has to be added there as well.
const QStringList keys{"AddText",     "AddNumber", "AddTime",    "AddInfo",     "RemoveText",
                       "ReplaceText", "MoveText",  "ChangeCase", "ConvertText", "FromList"};

// Declares the column as well as the rows, so a caller has nothing left to add. Columns must be
// declared before the first row.
void addKeyRows()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : keys)
        QTest::newRow(qPrintable(key)) << key;
}

} // namespace

// A row with a null className expects the factory to return no dialog for that key.
void TestRuleDialogs::factory_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("className");
    QTest::newRow("AddText") << "AddText"
                             << "AddTextDlg";
    QTest::newRow("AddNumber") << "AddNumber"
                               << "AddNumberDlg";
    QTest::newRow("AddTime") << "AddTime"
                             << "AddTimeDlg";
    QTest::newRow("RemoveText") << "RemoveText"
                                << "RemoveTextDlg";
    QTest::newRow("ReplaceText") << "ReplaceText"
                                 << "ReplaceTextDlg";
    QTest::newRow("MoveText") << "MoveText"
                              << "MoveTextDlg";
    QTest::newRow("ChangeCase") << "ChangeCase"
                                << "ChangeCaseDlg";
    QTest::newRow("ConvertText") << "ConvertText"
                                 << "ConvertTextDlg";
    QTest::newRow("AddInfo") << "AddInfo"
                             << "AddInfoDlg";
    QTest::newRow("FromList") << "FromList"
                              << "FromListDlg";
    // Keys are matched exactly: another letter case, a trailing space or the dialog's class name
    // in place of the key must not find a dialog.
    QTest::newRow("lower case") << "addtext" << QString();
    QTest::newRow("upper case") << "REPLACETEXT" << QString();
    QTest::newRow("mixed case") << "Movetext" << QString();
    QTest::newRow("trailing space") << "AddTime " << QString();
    QTest::newRow("class name") << "AddTextDlg" << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestRuleDialogs::factory()
{
    QFETCH(QString, key);
    QFETCH(QString, className);

    QWidget parent;
    // The dialog is a child of a widget on the stack. If a check below fails and returns early,
    // the parent's destructor deletes it; on the normal path the explicit delete first takes it
    // off the parent.
    BaseRuleDialog *dialog = createRuleDialog(key, &parent);
    if (className.isEmpty()) {
        QVERIFY(!dialog);
        return;
    }
    QVERIFY(dialog);
    // Turns null by itself when the dialog is destroyed, which is what the check after the delete
    // relies on.
    QPointer<BaseRuleDialog> guard(dialog);
    // For two C strings QCOMPARE compares the text, not the addresses. A dialog class without
    // Q_OBJECT would report its base class's name here.
    QCOMPARE(dialog->metaObject()->className(), className.toLatin1().constData());
    QCOMPARE(dialog->objectName(), className);
    QCOMPARE(dialog->parentWidget(), &parent);
    QCOMPARE(dialog->mode, BaseRuleDialog::Mode::New);
    // A new dialog has no rule until OK is pressed.
    QVERIFY(!dialog->getRule());

    // The dialog's rule class is the factory's rule class for the same key.
    QCOMPARE(execAndPress(dialog, "pbOk"), int(QDialog::Accepted));
    // getRule() hands out a bare pointer that the dialog does not free, so the test has to own it.
    std::unique_ptr<HBaseRule> made(dialog->getRule());
    QVERIFY(made);
    QCOMPARE(made->ruleType(), key);
    std::unique_ptr<HBaseRule> expected(HRuleKinds::create(key));
    // Meta-objects are compared by address, so the class must be exactly the same; a subclass of
    // the expected rule would fail.
    QCOMPARE(made->metaObject(), expected->metaObject());

    // The rule is read once more after this, so it must not depend on the dialog that made it.
    delete dialog;
    // Deleting the dialog never deletes its rule.
    QVERIFY(!guard);
    QCOMPARE(made->ruleType(), key);
}

// The focus column is the object name of the widget that has the focus once the dialog is shown,
// and tabs is the whole tab order. The two need not start alike: for AddNumber the chain begins
// with leRuleType, while sbStart, its fourth entry, gets the focus.
void TestRuleDialogs::window_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("AddText") << "AddText"
                             << "leAddText"
                             << QStringList{"leRuleType",       "leRuleName",  "leAddText",
                                            "rbPosition",       "sbPosition",  "rbFront",
                                            "leReferText",      "rbEnd",       "leReferText2",
                                            "rbMiddle",         "leFrontText", "leEndText",
                                            "sbMiddlePosition", "pbOk",        "pbCancel"};
    // The chain is compared in exact order. Here pbCancel comes before pbOk, the other way round
    // than for AddText, so the rows cannot be sorted or made uniform without changing the dialogs.
    QTest::newRow("AddNumber") << "AddNumber"
                               << "sbStart"
                               << QStringList{"leRuleType", "leRuleName",   "sbZero",
                                              "sbStart",    "sbStep",       "cbReset",
                                              "sbPosition", "rbPosition",   "leReferText",
                                              "rbFront",    "leReferText2", "rbEnd",
                                              "leEndText",  "leFrontText",  "sbMiddlePosition",
                                              "rbMiddle",   "pbCancel",     "pbOk"};
    QTest::newRow("AddTime")
        << "AddTime"
        << "cbTimeSource"
        << QStringList{
               "leRuleType", "leRuleName", "cbTimeSource", "cbTimeFormat",     "leTimeFormatStr",
               "sbPosition", "rbPosition", "leReferText",  "rbFront",          "leReferText2",
               "rbEnd",      "leEndText",  "leFrontText",  "sbMiddlePosition", "rbMiddle",
               "pbCancel",   "pbOk"};
    // This chain has no leRuleType or leRuleName and starts with the focused field itself.
    QTest::newRow("RemoveText") << "RemoveText"
                                << "leInclude"
                                << QStringList{"leInclude",      "rbInclude",   "rbWhole",
                                               "leWhole",        "rbPosFront",  "sbPosFront",
                                               "sbPosEnd",       "rbPosEnd",    "rbPosMid",
                                               "sbPosMid2",      "sbPosMid1",   "rbTextFront",
                                               "leTextFront",    "sbTextFront", "sbTextEnd",
                                               "leTextEnd",      "rbTextEnd",   "leTextMid2",
                                               "leTextMid1",     "sbTextMid",   "rbTextMid",
                                               "cbHandleSuffix", "cbRegExp",    "cbIgnoreCase",
                                               "pbOk",           "pbCancel"};
    QTest::newRow("ReplaceText") << "ReplaceText"
                                 << "leBefore"
                                 << QStringList{"leBefore", "leAfter",      "rbAll",
                                                "rbFirst",  "rbLast",       "cbHandleSuffix",
                                                "cbRegExp", "cbIgnoreCase", "pbOk",
                                                "pbCancel"};
    QTest::newRow("MoveText") << "MoveText"
                              << "sbSrcTextIndex" << QStringList{"leRuleType",     "leRuleName",
                                                                 "leDstText",      "sbDstTextIndex",
                                                                 "rbText",         "leSrcEndText",
                                                                 "sbSrcTextIndex", "leSrcFrontText",
                                                                 "sbEndPos",       "rbPosition",
                                                                 "sbDstPos",       "sbStartPos",
                                                                 "pbCancel",       "pbOk"};
    QTest::newRow("ChangeCase") << "ChangeCase"
                                << "rbLower"
                                << QStringList{"leRuleType",     "leRuleName", "rbLower",
                                               "rbUpper",        "rbWords",    "rbFirst",
                                               "cbHandleSuffix", "pbOk",       "pbCancel"};
    QTest::newRow("ConvertText") << "ConvertText"
                                 << "rbToTraditional"
                                 << QStringList{
                                        "leRuleType",     "leRuleName",      "rbToTraditional",
                                        "rbToSimplified", "rbToPinyin",      "rbToHalfWidth",
                                        "rbToFullWidth",  "rbRemoveAccents", "rbCompose",
                                        "cbVariant",      "cbTone",          "leSeparator",
                                        "cbLetterCase",   "cbInitials",      "cbHandleSuffix",
                                        "pbOk",           "pbCancel"};
    QTest::newRow("AddInfo")
        << "AddInfo"
        << "cbSource"
        << QStringList{
               "leRuleType", "leRuleName",  "cbSource",         "leMissing",    "sbPosition",
               "rbPosition", "leReferText", "rbFront",          "leReferText2", "rbEnd",
               "leEndText",  "leFrontText", "sbMiddlePosition", "rbMiddle",     "cbHandleSuffix",
               "pbCancel",   "pbOk"};
    QTest::newRow("FromList") << "FromList"
                              << "pteNames"
                              << QStringList{"leRuleType",     "leRuleName", "pbLoad",
                                             "pteNames",       "rbByOrder",  "rbByName",
                                             "cbHandleSuffix", "pbCancel",   "pbOk"};
}

void TestRuleDialogs::window()
{
    QFETCH(QString, key);
    QFETCH(QString, focus);
    QFETCH(QStringList, tabs);

    // Without a parent the unique_ptr is the dialog's only owner.
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    // Qt adds the title and system menu hints itself; only the buttons are ours to choose.
    const Qt::WindowFlags flags = dialog->windowFlags();
    // The window type and the hints share one value, so the type bits are cut out before they are
    // compared.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // WindowMinMaxButtonsHint joins two bits, so either a minimize or a maximize button alone
    // makes this fail.
    QVERIFY(!(flags & (Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint)));
    // QFont::family() gives the family that was asked for, not the one the system found for it, so
    // the check also holds on a machine without this font.
    QCOMPARE(dialog->font().family(), QStringLiteral("微软雅黑"));
    QCOMPARE(dialog->font().pointSize(), 10);
    QCOMPARE(dialog->font().weight(), QFont::Normal);
    QCOMPARE(tabChain(dialog.get()), tabs);

    // The first input has the focus once the dialog runs.
    QString focused;
    // Must be set up before exec(), which blocks in an event loop of its own until the callback
    // closes the dialog.
    whenShown<QDialog>(dialog.get(), [&focused](QDialog *shown) {
        // There is no focus widget while the window is inactive. The marker text tells this case
        // apart from a focus on the wrong widget.
        if (!QTest::qWaitForWindowActive(shown))
            focused = QStringLiteral("<never active>");
        else if (QWidget *w = QApplication::focusWidget())
            focused = w->objectName();
        // Runs on every path through the callback, since exec() would not return otherwise.
        shown->reject();
    });
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(focused, focus);
}

void TestRuleDialogs::unusableRules_data()
{
    addKeyRows();
}

void TestRuleDialogs::unusableRules()
{
    QFETCH(QString, key);

    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    // -1 is the refusal in both directions; a null rule must be turned away before it is read.
    QCOMPARE(dialog->dialogToRule(nullptr), -1);
    QCOMPARE(dialog->ruleToDialog(nullptr), -1);

    // A rule of an unrelated class is refused and left as it was, both ways.
    const QString otherKey = key == QLatin1String("MoveText") ? "ReplaceText" : "MoveText";
    // The MoveText dialog gets a ReplaceText rule and the other dialogs get a MoveText rule, so
    // the class never fits the dialog under test.
    std::unique_ptr<HBaseRule> other(HRuleKinds::create(otherKey));
    // Both names are offered whichever class the rule has, and the result must have one entry for
    // either. This comes before the snapshot, so the snapshot includes what was set.
    QCOMPARE(setFields(other.get(), {{"Refer", 2}, {"Action", 3}}).size(), 1);
    // A copy of all field values, so that a change to a single one shows in the comparisons below.
    const QVariantMap before = fieldsOf(other.get());
    QCOMPARE(dialog->ruleToDialog(other.get()), -1);
    QCOMPARE(dialog->dialogToRule(other.get()), -1);
    QCOMPARE(fieldsOf(other.get()), before);

    // Edit mode, OK with such a rule: accepted, nothing written.
    dialog->setMode(BaseRuleDialog::Mode::Edit);
    // The dialog only gets a bare pointer; the rule is still freed by the test's unique_ptr.
    dialog->setRule(other.get());
    // The refusal does not keep the dialog open: OK still ends it with Accepted, and only the
    // fields show that nothing was written.
    QCOMPARE(execAndPress(dialog.get(), "pbOk"), int(QDialog::Accepted));
    QCOMPARE(fieldsOf(other.get()), before);
}

// Three rows for each key. The mode is kept as a plain int because two of the values are meant to
// lie outside the enum, and the test casts it.
void TestRuleDialogs::oddModes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mode");
    for (const QString &key : keys) {
        // Depends on the numbering of BaseRuleDialog::Mode: the row is only what its name says
        // while 2 is the value of Edit.
        QTest::addRow("%s, edit without a rule", qPrintable(key)) << key << 2;
        QTest::addRow("%s, mode 0", qPrintable(key)) << key << 0;
        QTest::addRow("%s, mode 3", qPrintable(key)) << key << 3;
    }
}

void TestRuleDialogs::oddModes()
{
    QFETCH(QString, key);
    QFETCH(int, mode);

    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    // Numbers that are no mode, as a caller might pass them.
    dialog->setMode(BaseRuleDialog::Mode(mode));
    QCOMPARE(execAndPress(dialog.get(), "pbOk"), int(QDialog::Accepted));
    // In New mode the same key press makes a rule; here it must make none, so the caller has to
    // expect null even after Accepted.
    QVERIFY(!dialog->getRule());
}

// The base class can be used on its own. Its two conversions refuse even a valid rule with -1,
// because only the derived dialogs know a rule class to work with.
void TestRuleDialogs::baseDialog()
{
    BaseRuleDialog dialog;
    QCOMPARE(dialog.mode, BaseRuleDialog::Mode::New);
    QVERIFY(!dialog.getRule());
    std::unique_ptr<HBaseRule> rule(HRuleKinds::create("AddText"));
    QCOMPARE(dialog.dialogToRule(rule.get()), -1);
    QCOMPARE(dialog.ruleToDialog(rule.get()), -1);
    dialog.setMode(BaseRuleDialog::Mode::Edit);
    dialog.setRule(rule.get());
    QCOMPARE(dialog.mode, BaseRuleDialog::Mode::Edit);
    // The base class hands back the very pointer it was given, not a copy.
    QCOMPARE(dialog.getRule(), rule.get());
}

// The typed map goes from a widget's object name to the value to set. Widgets that are not named
// keep the state the form starts with, so the short rows check those defaults too. File and
// renamed are bare names inside the folder d.
void TestRuleDialogs::madeRuleRenamesFiles_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("renamed");

    QTest::newRow("add text in front") << "AddText" << QVariantMap{{"leAddText", "新_"}} << "a.txt"
                                       << "新_a.txt";
    // The text goes behind the b that was given as reference: abc becomes ab+c.
    QTest::newRow("add text after a text")
        << "AddText" << QVariantMap{{"leAddText", "+"}, {"rbEnd", true}, {"leReferText2", "b"}}
        << "abc.txt"
        << "ab+c.txt";
    // With nothing typed, the number is 1, unpadded and in front of the name.
    QTest::newRow("add number as the form starts") << "AddNumber" << QVariantMap() << "a.txt"
                                                   << "1a.txt";
    // Text in single quotes is literal in a Qt date format, so the result is T at any time of day.
    // The 9 is an index into cbTimeFormat and moves if an entry is put in before it.
    QTest::newRow("add a custom time")
        << "AddTime" << QVariantMap{{"cbTimeFormat", 9}, {"leTimeFormatStr", "'T'"}} << "a.txt"
        << "Ta.txt";
    QTest::newRow("remove, suffix untouched as the form starts")
        << "RemoveText" << QVariantMap{{"leInclude", "x"}} << "axb.xtx"
        << "ab.xtx";
    // All three x of axb.xtx go, the two in the suffix included; in the row above only the one in
    // the base name does.
    QTest::newRow("remove, suffix included")
        << "RemoveText" << QVariantMap{{"leInclude", "x"}, {"cbHandleSuffix", true}} << "axb.xtx"
        << "ab.t";
    QTest::newRow("replace, suffix untouched as the form starts")
        << "ReplaceText" << QVariantMap{{"leBefore", "a"}, {"leAfter", "b"}} << "aa.a"
        << "bb.a";
    // Counted over the whole name aa.a, the last a is the suffix, so both letters of the base name
    // stay.
    QTest::newRow("replace the last, suffix included") << "ReplaceText"
                                                       << QVariantMap{{"leBefore", "a"},
                                                                      {"leAfter", "b"},
                                                                      {"rbLast", true},
                                                                      {"cbHandleSuffix", true}}
                                                       << "aa.a"
                                                       << "aa.b";
    // The group takes 12 as one match and \1 puts it back between the brackets. The backslashes
    // are doubled only for C++.
    QTest::newRow("replace by a regular expression")
        << "ReplaceText"
        << QVariantMap{{"leBefore", "(\\d+)"}, {"leAfter", "<\\1>"}, {"cbRegExp", true}}
        << "a12.txt"
        << "a<12>.txt";
    // Both X and x go from the base name, while the x after the dot stays because the suffix is
    // left out.
    QTest::newRow("remove a text ignoring case")
        << "RemoveText" << QVariantMap{{"rbWhole", true}, {"leWhole", "x"}, {"cbIgnoreCase", true}}
        << "aXxb.x"
        << "ab.x";
    QTest::newRow("change case, every word, suffix untouched as the form starts")
        << "ChangeCase" << QVariantMap{{"rbWords", true}} << "my photo.JPG"
        << "My Photo.JPG";
    QTest::newRow("change case to upper, suffix included")
        << "ChangeCase" << QVariantMap{{"rbUpper", true}, {"cbHandleSuffix", true}} << "a.jpg"
        << "A.JPG";
    // 发 has two traditional forms, and in the word for hair it must become 髮. The same word in the
    // suffix stays simplified, which shows that the suffix was left alone.
    QTest::newRow("convert to Traditional, suffix untouched as the form starts")
        << "ConvertText" << QVariantMap{} << "头发.头发"
        << "頭髮.头发";
    // 行 has several readings, and in 银行 it is háng. The separator stands between the two syllables
    // only, not next to IMG_ or 2024.
    QTest::newRow("convert to pinyin with marks, capitalised, separated")
        << "ConvertText"
        << QVariantMap{{"rbToPinyin", true},
                       {"cbTone", 1},
                       {"leSeparator", "-"},
                       {"cbLetterCase", 1}}
        << "IMG_银行2024.jpg"
        << "IMG_Yín-Háng2024.jpg";
    // The blank is widened too and becomes the ideographic space; the dot and the suffix stay as
    // they are.
    QTest::newRow("convert to full width, suffix untouched")
        << "ConvertText" << QVariantMap{{"rbToFullWidth", true}} << "a 1.jpg"
        << "ａ　１.jpg";
    // With a single file there is nothing to start again from, so the ticked box must give the
    // same name as the untouched form.
    QTest::newRow("add number per directory as ticked")
        << "AddNumber" << QVariantMap{{"cbReset", true}} << "a.txt"
        << "1a.txt";
    // Position -1 counts from the end. With the suffix counted, the folder's name d lands behind
    // a.txt; the next row leaves the suffix out and gets ad.txt.
    QTest::newRow("insert the folder's name, suffix counted as the form starts")
        << "AddInfo" << QVariantMap{{"sbPosition", -1}} << "a.txt"
        << "a.txtd";
    QTest::newRow("insert the folder's name before the suffix")
        << "AddInfo" << QVariantMap{{"sbPosition", -1}, {"cbHandleSuffix", false}} << "a.txt"
        << "ad.txt";
    QTest::newRow("a name from the list, suffix kept as the form starts")
        << "FromList" << QVariantMap{{"pteNames", "新名\n"}} << "a.txt"
        << "新名.txt";
    // A tab parts the old name from the new one. With the suffix included both are whole names, so
    // .txt turns into .md.
    QTest::newRow("a whole name from the list by the old name")
        << "FromList"
        << QVariantMap{{"pteNames", "a.txt\tb.md"}, {"rbByName", true}, {"cbHandleSuffix", true}}
        << "a.txt"
        << "b.md";
}

// A rule made through its dialog renames a real file as the form said.
void TestRuleDialogs::madeRuleRenamesFiles()
{
    QFETCH(QString, key);
    QFETCH(QVariantMap, typed);
    QFETCH(QString, file);
    QFETCH(QString, renamed);

    TestTree tree;
    // The folder is always called d, which is the text the rows for AddInfo expect in the new
    // name.
    QVERIFY(tree.make({"d/" + file}));

    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    // The widgets are set before the dialog runs, because the rule takes its settings from them
    // when OK is pressed.
    QVERIFY(setWidgets(dialog.get(), typed));
    QCOMPARE(execAndPress(dialog.get(), "pbOk"), int(QDialog::Accepted));
    std::unique_ptr<HBaseRule> rule(dialog->getRule());
    QVERIFY(rule);

    HRenameInfo info;
    info.setFileInfo(QFileInfo(tree.path("d/" + file)));
    info.setTopPath(tree.path());
    // The old path and name are read from the file information here, so this has to come before
    // they are copied to the new ones.
    QVERIFY(info.fillOldFromFileInfo());
    // The new path and name start out equal to the old ones; the rule then works on from there.
    info.setNewPath(info.oldPath());
    info.setNewName(info.oldName());
    const HRuleOutput ran = rule->process({&info});
    QCOMPARE(ran.pointers().size(), 1);
    // The rule's result comes back in its own output, so it has to be copied into info before the
    // rename can use it.
    info.copyResult(*ran.pointers().first());
    QCOMPARE(info.doRename(), 1);
    // The whole tree is compared, so the old name must be gone and no extra entry may be left
    // behind.
    QCOMPARE(tree.entries(), QStringList({"d/", "d/" + renamed}));
}

QTEST_MAIN(TestRuleDialogs)
#include "tst_ruledialogs.moc"
