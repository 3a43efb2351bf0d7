/*
 * Checks the dialog for the AddInfo rule kind from two tables, one of widget properties and one of
 * whole uses of the dialog. The data functions only build rows; the shared helpers in
 * RuleDialogTest fetch each row by column name and do the checking. Each row gets a fresh dialog,
 * so no state passes from one row to the next. A use of the dialog goes from an optional rule to
 * the widgets, through typed changes and a button press, and back to rule fields.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestAddInfoDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the _data slot first, then calls the slot of the same name once per row, so the
    // names must stay paired.
    void form_data();
    void form();
    void cases_data();
    void cases();
};

void TestAddInfoDlg::form_data()
{
    // The columns must exist before any row is added, and their order is the one in which
    // addFormRows streams its values.
    addFormColumns();
    addFormRows("AddInfoDlg",
                {{"windowTitle", "插入信息规则"}, {"fontFamily", "微软雅黑"}, {"pointSize", 10}});
    addFormRows(
        "leRuleType",
        {{"cell", "gridLayout 0,1"}, {"text", "插入信息"}, {"enabled", false}, {"readOnly", true}});
    addFormRows("leRuleName",
                {{"cell", "gridLayout_3 0,1"}, {"text", "插入信息"}, {"enabled", true}});
    addFormRows("gridLayout_2", {{"cell", "gridLayout_9 2,0"}});
    addFormRows("label", {{"cell", "gridLayout_2 0,0"}, {"text", "插入的信息："}});
    // The rule's sources in the order of their numbers.
    addFormRows("cbSource", {{"cell", "gridLayout_2 0,1"},
                             {"items", QStringList{"所在目录名", "艺术家", "专辑", "标题", "音轨号",
                                                   "年份", "相机", "图像尺寸", "时长", "内容校验"}},
                             {"currentIndex", 0}});
    addFormRows("label_10", {{"cell", "gridLayout_2 0,2"}, {"text", "缺少时插入："}});
    addFormRows("leMissing", {{"cell", "gridLayout_2 0,3"}, {"text", ""}});
    addFormRows("label_11", {{"cell", "gridLayout_2 0,4"}, {"text", "（空白为不改名）"}});
    addPositionBlockRows();
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_10 0,0"}, {"text", "处理后缀名"}, {"checked", true}});
    addFormRows("pbOk", {{"cell", "gridLayout_8 0,1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "gridLayout_8 0,2"}, {"text", "取消"}});
}

void TestAddInfoDlg::form()
{
    checkForm("AddInfo");
}

void TestAddInfoDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    const QVariantMap freshForm{{"cbSource", 0},
                                {"leMissing", ""},
                                {"cbHandleSuffix", true},
                                {"rbPosition", true},
                                {"sbPosition", 0}};

    // The stored values are spelled out although nothing was typed, so the row pins the defaults
    // themselves and not just agreement with the constructor.
    QTest::newRow("new: OK at once keeps the defaults")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Source", 1}, {"Missing", ""}, {"HandleSuffix", 1}, {"Refer", 1}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"cbSource", 3}}
                                 << "pbCancel" << none;
    // The combo box counts from 0 and Source from 1, so index 9 is stored as Source 10.
    QTest::newRow("new: the hash, a text for what is missing, suffix set aside")
        << 1 << none << freshForm
        << QVariantMap{{"cbSource", 9},
                       {"leMissing", "无"},
                       {"cbHandleSuffix", false},
                       {"sbPosition", -1}}
        << "pbOk"
        << QVariantMap{{"Source", 10}, {"Missing", "无"}, {"HandleSuffix", 0}, {"Position", -1}};
    QTest::newRow("new: the artist after a text")
        << 1 << none << freshForm
        << QVariantMap{{"cbSource", 1}, {"rbEnd", true}, {"leReferText2", " - "}} << "pbOk"
        << QVariantMap{{"Source", 2}, {"Refer", 4}, {"ReferText", " - "}};

    // The placement as the other Add dialogs show it; this rule stores no AddText.
    const QVariantMap rule{{"Source", 8},    {"Missing", "?"},    {"HandleSuffix", 0},
                           {"Position", -7}, {"ReferText", "甲"}, {"ReferText2", "乙"}};
    // Source 8 shows as index 7.
    const QVariantMap ownShown{{"cbSource", 7}, {"leMissing", "?"}, {"cbHandleSuffix", false}};
    // ReferText appears in a different field for each Refer: leReferText for 2, leFrontText for 3
    // and leReferText2 for 4.
    const QList<QPair<int, QVariantMap>> modes = {
        {1, {{"rbPosition", true}, {"sbPosition", -7}}},
        {2, {{"rbFront", true}, {"leReferText", "甲"}}},
        {3,
         {{"rbMiddle", true},
          {"sbMiddlePosition", -7},
          {"leFrontText", "甲"},
          {"leEndText", "乙"}}},
        {4, {{"rbEnd", true}, {"leReferText2", "甲"}}},
    };
    for (const auto &[refer, shownMode] : modes) {
        QVariantMap withRefer = rule;
        withRefer.insert("Refer", refer);
        QVariantMap shown = ownShown;
        shown.insert(shownMode);
        // Nothing is listed as stored, so every field must come back unchanged, even those the
        // mode does not use: with Refer 2, Position must still be -7.
        QTest::addRow("edit: Refer %d round trip", refer)
            << 2 << withRefer << shown << none << "pbOk" << none;
    }

    QTest::newRow("edit: an unknown source shows as the default and is stored so")
        << 2 << QVariantMap{{"Source", 42}} << QVariantMap{{"cbSource", 0}} << none << "pbOk"
        << QVariantMap{{"Source", 1}};
    // Source 5 shows as index 4; the typed index 2 must not reach the rule after Cancel.
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"Source", 5}, {"Missing", "x"}}
        << QVariantMap{{"cbSource", 4}, {"leMissing", "x"}}
        << QVariantMap{{"cbSource", 2}, {"leMissing", "y"}, {"cbHandleSuffix", false}} << "pbCancel"
        << none;
}

void TestAddInfoDlg::cases()
{
    runCase("AddInfo");
}

QTEST_MAIN(TestAddInfoDlg)
#include "tst_addinfodlg.moc"
