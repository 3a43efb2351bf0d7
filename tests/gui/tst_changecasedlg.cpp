/*
 * Tests the dialog that edits a rule for changing upper and lower case. Four radio buttons stand
 * for Action 1 to 4 and a tick box for HandleSuffix. The form table pins the widgets and their
 * defaults, and the session table covers new rules, every pairing of action and suffix setting,
 * and numbers the form cannot represent. The test slots just pass the rule type "ChangeCase" to
 * the shared helpers.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestChangeCaseDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
};

void TestChangeCaseDlg::form_data()
{
    addFormColumns();
    addFormRows("ChangeCaseDlg", {{"windowTitle", "改变大小写规则"},
                                  {"size", QSize(424, 280)},
                                  {"fontFamily", "微软雅黑"},
                                  {"pointSize", 10}});
    addFormRows("gridLayout_2", {{"cell", "gridLayout 0,0"}});
    addFormRows("label",
                {{"cell", "gridLayout_2 0,0"}, {"text", "规则类型："}, {"minimumWidth", 78}});
    addFormRows("leRuleType", {{"cell", "gridLayout_2 0,1"},
                               {"text", "改变大小写"},
                               {"enabled", false},
                               {"readOnly", true}});
    addFormRows("gridLayout_3", {{"cell", "gridLayout 1,0"}});
    addFormRows("label_2",
                {{"cell", "gridLayout_3 0,0"}, {"text", "规则名称："}, {"minimumWidth", 78}});
    addFormRows("leRuleName",
                {{"cell", "gridLayout_3 0,1"}, {"text", "改变大小写"}, {"enabled", true}});
    addFormRows("verticalLayout", {{"cell", "gridLayout 2,0"}});
    // The number after verticalLayout is the place in the column. The buttons follow the order of
    // the Action numbers, with Action 1 checked by default.
    addFormRows("rbLower", {{"cell", "verticalLayout 0"}, {"text", "全部小写"}, {"checked", true}});
    addFormRows("rbUpper",
                {{"cell", "verticalLayout 1"}, {"text", "全部大写"}, {"checked", false}});
    addFormRows("rbWords",
                {{"cell", "verticalLayout 2"}, {"text", "每个单词首字母大写"}, {"checked", false}});
    addFormRows("rbFirst",
                {{"cell", "verticalLayout 3"}, {"text", "仅文件名首字母大写"}, {"checked", false}});
    addFormRows("gridLayout_12", {{"cell", "gridLayout 3,0"}});
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_12 0,0"}, {"text", "处理后缀名"}, {"checked", false}});
    addFormRows("horizontalLayout", {{"cell", "gridLayout 4,0"}});
    addFormRows("pbOk", {{"cell", "horizontalLayout 1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "horizontalLayout 2"}, {"text", "取消"}});
}

void TestChangeCaseDlg::form()
{
    checkForm("ChangeCase");
}

void TestChangeCaseDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    const QVariantMap freshForm{{"rbLower", true},         {"rbUpper", false},
                                {"rbWords", false},        {"rbFirst", false},
                                {"cbHandleSuffix", false}, {"leRuleType", "改变大小写"}};

    // An unticked box must still produce an entry, HandleSuffix 0.
    QTest::newRow("new: OK at once stores HandleSuffix 0")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Action", 1}, {"HandleSuffix", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"rbUpper", true}}
                                 << "pbCancel" << none;
    // The third button gives Action 3 and the tick gives 1.
    QTest::newRow("new: every word, suffix included")
        << 1 << none << freshForm << QVariantMap{{"rbWords", true}, {"cbHandleSuffix", true}}
        << "pbOk" << QVariantMap{{"Action", 3}, {"HandleSuffix", 1}};

    // Two parallel lists, both read at action - 1. The names only go into the row titles; the
    // buttons are the widgets expected to be checked.
    const char *const names[] = {"lower", "upper", "every word", "the name"};
    const char *const buttons[] = {"rbLower", "rbUpper", "rbWords", "rbFirst"};
    // Four actions times two suffix settings make eight rows. Action 3 with suffix 1 becomes
    // "edit: every word round trip, HandleSuffix 1" and expects rbWords checked, the box ticked
    // and no change after OK.
    for (int action = 1; action <= 4; ++action) {
        for (int suffix = 0; suffix <= 1; ++suffix) {
            QTest::addRow("edit: %s round trip, HandleSuffix %d", names[action - 1], suffix)
                << 2 << QVariantMap{{"Action", action}, {"HandleSuffix", suffix}}
                << QVariantMap{{buttons[action - 1], true}, {"cbHandleSuffix", suffix == 1}} << none
                << "pbOk" << none;
        }
    }
    // Loading must leave a button checked even for an unknown number. It falls back to rbLower, so
    // OK turns Action 9 into 1.
    QTest::newRow("edit: unknown Action shows all lower case")
        << 2 << QVariantMap{{"Action", 9}, {"HandleSuffix", 0}}
        << QVariantMap{{"rbLower", true}, {"cbHandleSuffix", false}} << none << "pbOk"
        << QVariantMap{{"Action", 1}};
    // Any tick is written as 1, so a stored 5 is reduced to 1 just by pressing OK.
    QTest::newRow("edit: HandleSuffix 5 is stored as 1")
        << 2 << QVariantMap{{"Action", 2}, {"HandleSuffix", 5}}
        << QVariantMap{{"cbHandleSuffix", true}} << none << "pbOk"
        << QVariantMap{{"HandleSuffix", 1}};
    // Both settings are changed before the cancel, and neither change may reach the rule.
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"Action", 4}, {"HandleSuffix", 1}} << QVariantMap{{"rbFirst", true}}
        << QVariantMap{{"rbLower", true}, {"cbHandleSuffix", false}} << "pbCancel" << none;
    // Checking another radio button replaces the old choice, so Action goes from 1 to 4 while the
    // suffix setting is not expected to change.
    QTest::newRow("edit: switching the action")
        << 2 << QVariantMap{{"Action", 1}, {"HandleSuffix", 1}} << QVariantMap{{"rbLower", true}}
        << QVariantMap{{"rbFirst", true}} << "pbOk" << QVariantMap{{"Action", 4}};
}

void TestChangeCaseDlg::cases()
{
    runCase("ChangeCase");
}

QTEST_MAIN(TestChangeCaseDlg)
#include "tst_changecasedlg.moc"
