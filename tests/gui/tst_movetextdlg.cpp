/*
 * Tests the dialog made for the key MoveText: first its layout, then how stored rule values become
 * widget values and return to the rule. form_data lists widget properties for checkForm, and
 * cases_data lists scenarios for runCase. A scenario row gives the mode (1 for new, 2 for edit),
 * the stored rule, the widgets as shown, the edits, the button pressed and the stored fields
 * expected afterwards. The form's start values appear in both tables, so a change to one needs the
 * same change in the other.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

// Qt Test runs the private slots in declaration order and feeds a test from the slot of the same
// name plus _data, so the two names must be changed together.
class TestMoveTextDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
};

void TestMoveTextDlg::form_data()
{
    // The columns have to exist before the first row, because row values are matched to them by
    // order and type.
    addFormColumns();
    // The range reaches below zero because negative positions are valid input here: the cases
    // store -1, -2 and -3.
    const int lo = -999999, hi = 999999;
    // Builds the properties shared by the spin boxes of this form, so that a row states just its
    // cell and start value; the limits are captured by value.
    const auto spin = [lo, hi](const char *cell, int value) {
        return QList<QPair<QString, QVariant>>{{"cell", cell},
                                               {"minimum", lo},
                                               {"maximum", hi},
                                               {"value", value},
                                               {"minimumWidth", 64}};
    };
    addFormRows("MoveTextDlg", {{"windowTitle", "移动文字规则"},
                                {"size", QSize(683, 170)},
                                {"fontFamily", "微软雅黑"},
                                {"pointSize", 10}});
    addFormRows("lay01", {{"cell", "verticalLayout 0"}});
    addFormRows("lb01", {{"cell", "lay01 0,0"}, {"text", "规则类型："}});
    addFormRows(
        "leRuleType",
        {{"cell", "lay01 0,1"}, {"text", "移动文字"}, {"enabled", false}, {"readOnly", true}});
    addFormRows("lay02", {{"cell", "verticalLayout 1"}});
    addFormRows("lb02", {{"cell", "lay02 0,0"}, {"text", "规则名称："}});
    addFormRows("leRuleName",
                {{"cell", "lay02 0,1"}, {"text", "移动文字"}, {"enabled", true}});
    addFormRows("lay03", {{"cell", "verticalLayout 2"}});
    addFormRows("rbText", {{"cell", "lay03 0,0"}, {"text", "移动第"}, {"checked", true}});
    // The start values 2, 【, 】, 1 and 】 of this row are repeated in freshForm.
    addFormRows("sbSrcTextIndex", spin("lay03 0,1", 2));
    addFormRows("label_4", {{"cell", "lay03 0,2"}, {"text", "个"}});
    addFormRows("leSrcFrontText", {{"cell", "lay03 0,3"}, {"text", "【"}});
    addFormRows("label_5", {{"cell", "lay03 0,4"}, {"text", "和"}});
    addFormRows("leSrcEndText", {{"cell", "lay03 0,5"}, {"text", "】"}});
    addFormRows("label_6", {{"cell", "lay03 0,6"}, {"text", "之间的文字到第"}});
    addFormRows("sbDstTextIndex", spin("lay03 0,7", 1));
    addFormRows("label_7", {{"cell", "lay03 0,8"}, {"text", "个"}});
    addFormRows("leDstText", {{"cell", "lay03 0,9"}, {"text", "】"}});
    addFormRows("label_8", {{"cell", "lay03 0,10"}, {"text", "的后面"}});
    addFormRows("lay04", {{"cell", "verticalLayout 3"}});
    addFormRows(
        "rbPosition",
        {{"cell", "lay04 0,0"}, {"text", "移动第"}, {"minimumWidth", 62}, {"checked", false}});
    addFormRows("sbStartPos", spin("lay04 0,1", 1));
    addFormRows("label_9", {{"cell", "lay04 0,2"}, {"text", "个文字和第"}});
    addFormRows("sbEndPos", spin("lay04 0,3", 10));
    addFormRows("label_12", {{"cell", "lay04 0,4"}, {"text", "个文字之间的文字到第"}});
    addFormRows("sbDstPos", spin("lay04 0,5", 20));
    addFormRows("label_11", {{"cell", "lay04 0,6"}, {"text", "个文字的后面"}});
    addFormRows("lay99", {{"cell", "verticalLayout 4"}});
    addFormRows("pbOk", {{"cell", "lay99 0,1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "lay99 0,2"}, {"text", "取消"}});
}

void TestMoveTextDlg::form()
{
    checkForm("MoveText");
}

void TestMoveTextDlg::cases_data()
{
    addCaseColumns();
    // An empty map stands for no stored rule, no edits or no expected change, depending on the
    // column it fills.
    const QVariantMap none;
    const QVariantMap freshForm{
        {"rbText", true},       {"sbSrcTextIndex", 2}, {"leSrcFrontText", "【"},
        {"leSrcEndText", "】"}, {"sbDstTextIndex", 1}, {"leDstText", "】"},
        {"sbStartPos", 1},      {"sbEndPos", 10},      {"sbDstPos", 20}};

    // Refer 1 follows from rbText being checked. The expected map names the position fields too,
    // so their start values 1, 10 and 20 are pinned although the text row is active.
    QTest::newRow("new: OK at once equals the rule's own start")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Refer", 1},         {"SrcTextIndex", 2}, {"SrcFrontText", "【"},
                       {"SrcEndText", "】"}, {"DstTextIndex", 1}, {"DstText", "】"},
                       {"StartPos", 1},      {"EndPos", 10},      {"DstPos", 20}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"leDstText", "x"}}
                                 << "pbCancel" << none;
    // Checking rbPosition turns Refer into 2. A negative number, zero and the upper limit 999999
    // must arrive unchanged, while the text typed into leSrcFrontText is left out of the expected
    // fields because it belongs to the inactive row.
    QTest::newRow("new: positions keep the text fields")
        << 1 << none << freshForm
        << QVariantMap{{"rbPosition", true},
                       {"sbStartPos", -3},
                       {"sbEndPos", 0},
                       {"sbDstPos", 999999},
                       {"leSrcFrontText", "unused"}}
        << "pbOk" << QVariantMap{{"Refer", 2}, {"StartPos", -3}, {"EndPos", 0}, {"DstPos", 999999}};
    // The leading space must survive, and an empty end text and index 0 are accepted as they are.
    // sbDstPos is edited as well, but Refer stays 1, so DstPos is not among the expected changes.
    QTest::newRow("new: texts are taken verbatim")
        << 1 << none << freshForm
        << QVariantMap{{"leSrcFrontText", " ("},
                       {"leSrcEndText", ""},
                       {"sbSrcTextIndex", 0},
                       {"sbDstPos", 3}}
        << "pbOk" << QVariantMap{{"SrcFrontText", " ("}, {"SrcEndText", ""}, {"SrcTextIndex", 0}};

    // These values all differ from the form's start values, so a field that fails to load cannot
    // pass by coincidence.
    const QVariantMap rule{{"SrcTextIndex", -1}, {"SrcFrontText", "《"}, {"SrcEndText", "》"},
                           {"DstTextIndex", 3},  {"DstText", "-"},       {"StartPos", 4},
                           {"EndPos", 8},        {"DstPos", -2}};
    QVariantMap withRefer = rule;
    withRefer.insert("Refer", 1);
    // With Refer 1 just the text row is loaded: the position boxes show 1, 10 and 20, not the
    // stored 4, 8 and -2. Pressing OK must still leave those stored positions alone.
    QTest::newRow("edit: by texts round trip")
        << 2 << withRefer
        << QVariantMap{{"rbText", true},       {"sbSrcTextIndex", -1}, {"leSrcFrontText", "《"},
                       {"leSrcEndText", "》"}, {"sbDstTextIndex", 3},  {"leDstText", "-"},
                       {"sbStartPos", 1},      {"sbEndPos", 10},       {"sbDstPos", 20}}
        << none << "pbOk" << none;
    // Rows keep their own copy of the map, so changing Refer here does not touch the row above.
    withRefer.insert("Refer", 2);
    QTest::newRow("edit: by positions round trip")
        << 2 << withRefer
        << QVariantMap{{"rbPosition", true}, {"sbStartPos", 4},     {"sbEndPos", 8},
                       {"sbDstPos", -2},     {"sbSrcTextIndex", 2}, {"leSrcFrontText", "【"},
                       {"leDstText", "】"}}
        << none << "pbOk" << none;
    QTest::newRow("edit: cancel after changes")
        << 2 << withRefer << QVariantMap{{"rbPosition", true}}
        << QVariantMap{{"rbText", true}, {"leDstText", "x"}, {"sbDstPos", 1}} << "pbCancel" << none;
    QTest::newRow("edit: rule name is not stored")
        << 2 << withRefer << QVariantMap{{"leRuleName", "移动文字"}}
        << QVariantMap{{"leRuleName", "别的"}} << "pbOk" << none;
    // Refer 3 matches neither row, so the stored texts are not loaded either. The form shows 2 and
    // 【 instead of -1 and 《, and OK then writes these start values over the stored ones.
    withRefer.insert("Refer", 3);
    QTest::newRow("edit: unknown Refer falls back to the text row")
        << 2 << withRefer
        << QVariantMap{{"rbText", true}, {"sbSrcTextIndex", 2}, {"leSrcFrontText", "【"}} << none
        << "pbOk" << QVariantMap{{"Refer", 1},         {"SrcTextIndex", 2}, {"SrcFrontText", "【"},
                                 {"SrcEndText", "】"}, {"DstTextIndex", 1}, {"DstText", "】"}};
    // A QSpinBox limits a set value to its range, so -7000000 is shown as -999999. OK stores what
    // is shown, which changes the rule even without an edit.
    QTest::newRow("edit: numbers beyond the spin boxes are clamped")
        << 2 << QVariantMap{{"Refer", 2}, {"StartPos", -7000000}, {"EndPos", 7000000}}
        << QVariantMap{{"sbStartPos", -999999}, {"sbEndPos", 999999}} << none << "pbOk"
        << QVariantMap{{"StartPos", -999999}, {"EndPos", 999999}};
}

void TestMoveTextDlg::cases()
{
    runCase("MoveText");
}

// QTEST_MAIN supplies main and the application object that widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMoveTextDlg)
#include "tst_movetextdlg.moc"
