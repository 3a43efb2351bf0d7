/*
 * Tests the dialog that edits a rule for adding text, by comparing its widgets with a table and by
 * playing through sessions of opening, typing and closing. The sessions concentrate on the four
 * position modes, Refer 1 to 4, which share the rule entries Position, ReferText and ReferText2
 * but show them in different widgets. A round trip has to fill just the widgets of its own mode
 * and leave the rule as it was. Rows go from rule to form to entered values to button to expected
 * entries, and runCase plays one row per call.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestAddTextDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
};

void TestAddTextDlg::form_data()
{
    addFormColumns();
    addFormRows("AddTextDlg", {{"windowTitle", "添加文字规则"},
                               {"size", QSize(684, 280)},
                               {"fontFamily", "微软雅黑"},
                               {"pointSize", 10},
                               {"modal", false}});
    addFormRows("gridLayout", {{"cell", "gridLayout_9 0,0"}});
    addFormRows("label_2",
                {{"cell", "gridLayout 0,0"}, {"text", "规则类型："}, {"minimumWidth", 78}});
    addFormRows(
        "leRuleType",
        {{"cell", "gridLayout 0,1"}, {"text", "添加文字"}, {"enabled", false}, {"readOnly", true}});
    addFormRows("gridLayout_3", {{"cell", "gridLayout_9 1,0"}});
    addFormRows("label_3",
                {{"cell", "gridLayout_3 0,0"}, {"text", "规则名称："}, {"minimumWidth", 78}});
    // Unlike leRuleType above, the name can be edited, although the cases below expect no rule
    // entry from it.
    addFormRows("leRuleName", {{"cell", "gridLayout_3 0,1"},
                               {"text", "添加文字"},
                               {"enabled", true},
                               {"readOnly", false}});
    addFormRows("gridLayout_2", {{"cell", "gridLayout_9 2,0"}});
    addFormRows("label", {{"cell", "gridLayout_2 0,0"}, {"text", "添加的文字："}});
    addFormRows("leAddText", {{"cell", "gridLayout_2 0,1"}, {"text", ""}});
    addPositionBlockRows();
    addFormRows("gridLayout_8", {{"cell", "gridLayout_9 7,0"}});
    addFormRows("pbOk", {{"cell", "gridLayout_8 0,1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "gridLayout_8 0,2"}, {"text", "取消"}});
}

void TestAddTextDlg::form()
{
    checkForm("AddText");
}

void TestAddTextDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    // Covers the inputs of all four modes, since the ones not in use must start out empty or 0 as
    // well.
    const QVariantMap freshForm{
        {"leAddText", ""},   {"rbPosition", true},    {"sbPosition", 0},
        {"leReferText", ""}, {"leReferText2", ""},    {"leFrontText", ""},
        {"leEndText", ""},   {"sbMiddlePosition", 0}, {"leRuleName", "添加文字"}};
    // Fields every mode leaves alone, so a round trip must keep them as they were.
    const QVariantMap stale{
        {"AddText", "新"}, {"Position", 7}, {"ReferText", "甲"}, {"ReferText2", "乙"}};

    // An empty text is accepted: OK works at once and stores AddText as "".
    QTest::newRow("new: OK at once") << 1 << none << freshForm << none << "pbOk"
                                     << QVariantMap{{"AddText", ""}, {"Refer", 1}, {"Position", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"leAddText", "x"}}
                                 << "pbCancel" << none;
    // The blanks around x must survive, so the text may not be trimmed. The entry in leReferText
    // belongs to another mode and is not expected in the rule.
    QTest::newRow("new: position")
        << 1 << none << freshForm
        << QVariantMap{{"leAddText", " x "}, {"sbPosition", -3}, {"leReferText", "unused"}}
        << "pbOk" << QVariantMap{{"AddText", " x "}, {"Position", -3}};
    // Position 9 is entered too, but mode 2 takes only the reference text, so no Position is
    // expected.
    QTest::newRow("new: in front")
        << 1 << none << freshForm
        << QVariantMap{{"rbFront", true}, {"leReferText", "f"}, {"sbPosition", 9}} << "pbOk"
        << QVariantMap{{"Refer", 2}, {"ReferText", "f"}};
    // Easy to get wrong: "after" is Refer 4, not 3, and its text moves from leReferText2 to
    // ReferText, not to ReferText2. The "f" in the other edit is ignored.
    QTest::newRow("new: after") << 1 << none << freshForm
                                << QVariantMap{{"rbEnd", true},
                                               {"leReferText2", "e"},
                                               {"leReferText", "f"}}
                                << "pbOk" << QVariantMap{{"Refer", 4}, {"ReferText", "e"}};
    // Both spin boxes are filled; -2 from sbMiddlePosition has to win over 5 from sbPosition.
    QTest::newRow("new: between") << 1 << none << freshForm
                                  << QVariantMap{{"rbMiddle", true},
                                                 {"leFrontText", "["},
                                                 {"leEndText", "]"},
                                                 {"sbMiddlePosition", -2},
                                                 {"sbPosition", 5}}
                                  << "pbOk"
                                  << QVariantMap{{"Refer", 3},
                                                 {"Position", -2},
                                                 {"ReferText", "["},
                                                 {"ReferText2", "]"}};
    QTest::newRow("new: rule name is not stored")
        << 1 << none << freshForm << QVariantMap{{"leRuleName", "别的"}} << "pbOk" << none;

    // The rows below reuse this map and change only Refer in between. Each row copies the map as
    // it is added, so a later insert does not reach earlier rows, but the order of inserts and
    // rows matters.
    QVariantMap rule = stale;
    rule.insert("Refer", 1);
    // Mode 1 shows Position 7 and keeps the stored texts out of the edits; OK must still leave
    // them in the rule.
    QTest::newRow("edit: position round trip")
        << 2 << rule
        << QVariantMap{{"leAddText", "新"}, {"rbPosition", true}, {"sbPosition", 7},
                       {"leReferText", ""}, {"leFrontText", ""},  {"sbMiddlePosition", 0}}
        << none << "pbOk" << none;
    rule.insert("Refer", 2);
    // Now ReferText shows in leReferText, while Position 7 stays hidden and sbPosition reads 0.
    // That 0 must not be written back.
    QTest::newRow("edit: in front round trip") << 2 << rule
                                               << QVariantMap{{"rbFront", true},
                                                              {"leReferText", "甲"},
                                                              {"sbPosition", 0},
                                                              {"leReferText2", ""}}
                                               << none << "pbOk" << none;
    rule.insert("Refer", 3);
    // The same Position 7 now appears in sbMiddlePosition, and sbPosition stays at 0.
    QTest::newRow("edit: between round trip")
        << 2 << rule
        << QVariantMap{{"rbMiddle", true},  {"sbMiddlePosition", 7}, {"leFrontText", "甲"},
                       {"leEndText", "乙"}, {"sbPosition", 0},       {"leReferText", ""}}
        << none << "pbOk" << none;
    rule.insert("Refer", 4);
    // ReferText is shown in leReferText2 here, despite the number in the widget's name.
    QTest::newRow("edit: after round trip") << 2 << rule
                                            << QVariantMap{{"rbEnd", true},
                                                           {"leReferText2", "甲"},
                                                           {"leReferText", ""},
                                                           {"sbPosition", 0}}
                                            << none << "pbOk" << none;
    // The rule still has Refer 4 from above. Switching to the front mode replaces Refer and
    // ReferText; Position 7 and ReferText2 are not among the expected changes.
    QTest::newRow("edit: switch mode keeps the other fields")
        << 2 << rule << QVariantMap{{"rbEnd", true}}
        << QVariantMap{{"rbFront", true}, {"leReferText", "丙"}} << "pbOk"
        << QVariantMap{{"Refer", 2}, {"ReferText", "丙"}};
    rule.insert("Refer", 3);
    QTest::newRow("edit: cancel after changes")
        << 2 << rule << QVariantMap{{"rbMiddle", true}}
        << QVariantMap{{"leAddText", "x"}, {"rbPosition", true}, {"sbPosition", 99}} << "pbCancel"
        << none;
    // The form shows the default name, not one taken from the rule.
    QTest::newRow("edit: rule name is not stored")
        << 2 << rule << QVariantMap{{"leRuleName", "添加文字"}}
        << QVariantMap{{"leRuleName", "别的"}} << "pbOk" << none;
    // 9 lies above the four known modes. The form then shows position 0 rather than the stored 7,
    // so pressing OK turns Refer 9 into 1 and Position 7 into 0.
    rule.insert("Refer", 9);
    QTest::newRow("edit: unknown Refer falls back to the position row")
        << 2 << rule << QVariantMap{{"leAddText", "新"}, {"rbPosition", true}, {"sbPosition", 0}}
        << none << "pbOk" << QVariantMap{{"Refer", 1}, {"Position", 0}};
    // The same fallback just below the known range.
    rule.insert("Refer", 0);
    QTest::newRow("edit: Refer 0 falls back to the position row")
        << 2 << rule << QVariantMap{{"rbPosition", true}, {"sbPosition", 0}} << none << "pbOk"
        << QVariantMap{{"Refer", 1}, {"Position", 0}};
    // The spin box holds at most 999999, so OK stores that in place of 5000000.
    QTest::newRow("edit: position beyond the spin box is clamped")
        << 2 << QVariantMap{{"Refer", 1}, {"Position", 5000000}}
        << QVariantMap{{"sbPosition", 999999}} << none << "pbOk"
        << QVariantMap{{"Position", 999999}};
    // Empty reference texts are valid in the "between" mode; they may neither block OK nor be
    // replaced.
    QTest::newRow("edit: empty texts stay empty")
        << 2 << QVariantMap{{"Refer", 3}, {"AddText", ""}, {"ReferText", ""}, {"ReferText2", ""}}
        << QVariantMap{{"rbMiddle", true}, {"leFrontText", ""}} << none << "pbOk" << none;
}

void TestAddTextDlg::cases()
{
    runCase("AddText");
}

QTEST_MAIN(TestAddTextDlg)
#include "tst_addtextdlg.moc"
