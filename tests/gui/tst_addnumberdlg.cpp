/*
 * Tests the dialog that edits a rule for adding numbers, through two data-driven tests. Qt Test
 * runs form_data before form and cases_data before cases, then calls the test once for each row of
 * its table. One table lists widget properties, the other lists dialog sessions; the helpers from
 * RuleDialogTest do the checking, picked by the rule type "AddNumber". A session row gives the
 * mode (1 for new, 2 for edit), the starting rule, the form expected at first, what is entered,
 * the button pressed and the rule entries expected afterwards.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestAddNumberDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
};

void TestAddNumberDlg::form_data()
{
    addFormColumns();
    // One range serves the three spin boxes below. The clamping row in cases_data depends on the
    // same two limits, so change them together.
    const int lo = -999999, hi = 999999;
    addFormRows("AddNumberDlg", {{"windowTitle", "添加数字规则"},
                                 {"size", QSize(685, 280)},
                                 {"fontFamily", "微软雅黑"},
                                 {"pointSize", 10}});
    // A cell value gives the enclosing layout, then row and column in it.
    addFormRows("gridLayout", {{"cell", "gridLayout_9 0,0"}});
    addFormRows("label_2", {{"cell", "gridLayout 0,0"}, {"text", "规则类型："}});
    addFormRows("leRuleType", {{"cell", "gridLayout 0,1"},
                               {"text", "添加数字"},
                               {"enabled", false},
                               {"readOnly", true}});
    addFormRows("gridLayout_3", {{"cell", "gridLayout_9 1,0"}});
    addFormRows("label_3", {{"cell", "gridLayout_3 0,0"}, {"text", "规则名称："}});
    addFormRows("leRuleName",
                {{"cell", "gridLayout_3 0,1"}, {"text", "添加数字"}, {"enabled", true}});
    addFormRows("gridLayout_2", {{"cell", "gridLayout_9 2,0"}});
    addFormRows("label", {{"cell", "gridLayout_2 0,0"}, {"text", "开始数字："}});
    addFormRows("sbStart", {{"cell", "gridLayout_2 0,1"},
                            {"minimum", lo},
                            {"maximum", hi},
                            {"value", 1},
                            {"minimumWidth", 64}});
    addFormRows("label_10", {{"cell", "gridLayout_2 0,2"}, {"text", "增长步长："}});
    addFormRows("sbStep", {{"cell", "gridLayout_2 0,3"},
                           {"minimum", lo},
                           {"maximum", hi},
                           {"value", 1},
                           {"minimumWidth", 64}});
    addFormRows("label_11", {{"cell", "gridLayout_2 0,5"}, {"text", "填充零的个数："}});
    addFormRows("sbZero", {{"cell", "gridLayout_2 0,6"},
                           {"minimum", lo},
                           {"maximum", hi},
                           {"value", 0},
                           {"minimumWidth", 64}});
    // This label promises a meaning for negative counts, so sbZero needs a minimum below 0; with 0
    // there, the -1 entered in cases_data could not be held.
    addFormRows("label_12", {{"cell", "gridLayout_2 0,7"}, {"text", "（负数为自动填充）"}});
    addFormRows("cbReset",
                {{"cell", "gridLayout_2 0,8"}, {"text", "每个目录重新编号"}, {"checked", false}});
    // The rows for the position widgets go in here, between grid row 2 above and the button row 7
    // below.
    addPositionBlockRows();
    addFormRows("gridLayout_8", {{"cell", "gridLayout_9 7,0"}});
    addFormRows("pbOk", {{"cell", "gridLayout_8 0,1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "gridLayout_8 0,2"}, {"text", "取消"}});
}

void TestAddNumberDlg::form()
{
    checkForm("AddNumber");
}

void TestAddNumberDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    // What an untouched new dialog shows. The "new" rows share it, so a changed default has to be
    // changed here once.
    const QVariantMap freshForm{{"sbStart", 1},       {"sbStep", 1},     {"sbZero", 0},
                                {"rbPosition", true}, {"sbPosition", 0}, {"leReferText", ""},
                                {"cbReset", false}};

    // Shows how widgets turn into rule entries: the checked rbPosition becomes Refer 1, and the
    // unticked cbReset becomes the number 0.
    QTest::newRow("new: OK at once") << 1 << none << freshForm << none << "pbOk"
                                     << QVariantMap{{"Start", 1}, {"Step", 1},     {"Zero", 0},
                                                    {"Refer", 1}, {"Position", 0}, {"Reset", 0}};
    QTest::newRow("new: per directory ticked stores Reset 1")
        << 1 << none << freshForm << QVariantMap{{"cbReset", true}} << "pbOk"
        << QVariantMap{{"Reset", 1}};
    // The 5 is entered but then cancelled, so no entry is expected from it.
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"sbStart", 5}}
                                 << "pbCancel" << none;
    QTest::newRow("new: negative numbers and automatic zeros")
        << 1 << none << freshForm
        << QVariantMap{{"sbStart", -5}, {"sbStep", -2}, {"sbZero", -1}, {"sbPosition", -1}}
        << "pbOk" << QVariantMap{{"Start", -5}, {"Step", -2}, {"Zero", -1}, {"Position", -1}};
    // With rbMiddle the mode is stored as Refer 3, Position comes from sbMiddlePosition instead of
    // sbPosition, and the two texts land in ReferText and ReferText2.
    QTest::newRow("new: between") << 1 << none << freshForm
                                  << QVariantMap{{"sbZero", 4},
                                                 {"rbMiddle", true},
                                                 {"leFrontText", "("},
                                                 {"leEndText", ")"},
                                                 {"sbMiddlePosition", 1}}
                                  << "pbOk"
                                  << QVariantMap{{"Zero", 4},
                                                 {"Refer", 3},
                                                 {"Position", 1},
                                                 {"ReferText", "("},
                                                 {"ReferText2", ")"}};
    QTest::newRow("new: rule name is not stored")
        << 1 << none << freshForm << QVariantMap{{"leRuleName", "别的"}} << "pbOk" << none;

    // Start, Step and Zero show whatever the mode, unknown ones included.
    const QVariantMap own{{"Start", 100}, {"Step", -3}, {"Zero", 6}};
    // The first map is the rule side, the second what the widgets must show for it.
    addPositionRoundTrips(own, {{"sbStart", 100}, {"sbStep", -3}, {"sbZero", 6}});

    QTest::newRow("edit: Reset shows ticked and is taken back")
        << 2 << QVariantMap{{"Reset", 1}} << QVariantMap{{"cbReset", true}}
        << QVariantMap{{"cbReset", false}} << "pbOk" << QVariantMap{{"Reset", 0}};
    // A tick box has two states, so the 7 cannot survive: it loads as ticked, and OK writes 1 even
    // though nothing was touched.
    QTest::newRow("edit: any Reset above 0 shows ticked and is stored as 1")
        << 2 << QVariantMap{{"Reset", 7}} << QVariantMap{{"cbReset", true}} << none << "pbOk"
        << QVariantMap{{"Reset", 1}};
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"Start", 9}, {"Refer", 2}, {"ReferText", "x"}}
        << QVariantMap{{"sbStart", 9}, {"rbFront", true}}
        << QVariantMap{{"sbStart", 10}, {"sbZero", 3}, {"rbEnd", true}, {"leReferText2", "y"}}
        << "pbCancel" << none;
    // QSpinBox limits a value to its range when it is set, so opening such a rule and pressing OK
    // rewrites it: -2000000 becomes -999999, and 2000000 and 1000000 both become 999999.
    QTest::newRow("edit: numbers beyond the spin boxes are clamped")
        << 2 << QVariantMap{{"Start", -2000000}, {"Step", 2000000}, {"Zero", 1000000}}
        << QVariantMap{{"sbStart", -999999}, {"sbStep", 999999}, {"sbZero", 999999}} << none
        << "pbOk" << QVariantMap{{"Start", -999999}, {"Step", 999999}, {"Zero", 999999}};
}

void TestAddNumberDlg::cases()
{
    runCase("AddNumber");
}

// Supplies main(). The moc include after it is needed because a Q_OBJECT class is defined in this
// .cpp rather than in a header.
QTEST_MAIN(TestAddNumberDlg)
#include "tst_addnumberdlg.moc"
