/*
 * Tests the dialog that edits a rule for adding a time: its form, its sessions of opening and
 * closing, and the link between the format list and the format string. Both combo boxes count from
 * 0 while the rule counts from 1, so index 4 is stored as 5. The format string is locked for the
 * nine fixed formats and open for the custom one, the last item. form and cases leave their checks
 * to the shared helpers, while timeFormat builds the dialog itself and steps through the list to
 * see how the edit reacts.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestAddTimeDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
    void timeFormat_data();
    void timeFormat();
};

void TestAddTimeDlg::form_data()
{
    addFormColumns();
    addFormRows("AddTimeDlg", {{"windowTitle", "添加时间规则"},
                               {"size", QSize(757, 280)},
                               {"fontFamily", "微软雅黑"},
                               {"pointSize", 10}});
    addFormRows("gridLayout", {{"cell", "gridLayout_9 0,0"}});
    addFormRows("label_2",
                {{"cell", "gridLayout 0,0"}, {"text", "规则类型："}, {"minimumWidth", 78}});
    addFormRows(
        "leRuleType",
        {{"cell", "gridLayout 0,1"}, {"text", "添加时间"}, {"enabled", false}, {"readOnly", true}});
    addFormRows("gridLayout_3", {{"cell", "gridLayout_9 1,0"}});
    addFormRows("label_3",
                {{"cell", "gridLayout_3 0,0"}, {"text", "规则名称："}, {"minimumWidth", 78}});
    addFormRows("leRuleName",
                {{"cell", "gridLayout_3 0,1"}, {"text", "添加时间"}, {"enabled", true}});
    addFormRows("gridLayout_2", {{"cell", "gridLayout_9 2,0"}});
    addFormRows("label", {{"cell", "gridLayout_2 0,0"}, {"text", "添加的时间："}});
    // The order is part of the contract, because the rule stores the index plus one: moving an
    // item would change what existing rules mean.
    addFormRows("cbTimeSource", {{"cell", "gridLayout_2 0,1"},
                                 {"minimumWidth", 120},
                                 {"currentIndex", 0},
                                 {"items", QStringList{"系统时间", "文件创建时间", "文件修改时间",
                                                       "文件访问时间", "拍摄时间"}}});
    addFormRows("label_10", {{"cell", "gridLayout_2 0,2"}, {"text", "时间格式："}});
    // The first nine items show one sample moment written in each format, and index 9 is the
    // custom one. Their order has to match the formats array in timeFormat_data: item 3, "040506",
    // goes with "hhmmss".
    addFormRows(
        "cbTimeFormat",
        {{"cell", "gridLayout_2 0,3"},
         {"minimumWidth", 200},
         {"currentIndex", 0},
         {"items", QStringList{"20210203", "2021-02-03", "2021年02月03日", "040506", "04.05.06",
                               "04时05分06秒", "20210203040506", "2021-02-03 04.05.06",
                               "2021年02月03日 04时05分06秒", "自定义格式"}}});
    // Locked at the start because the current format, index 0, is a fixed one.
    addFormRows("leTimeFormatStr", {{"cell", "gridLayout_2 0,4"},
                                    {"minimumWidth", 200},
                                    {"text", "yyyyMMdd"},
                                    {"enabled", false},
                                    {"readOnly", true}});
    addPositionBlockRows();
    addFormRows("gridLayout_8", {{"cell", "gridLayout_9 7,0"}});
    addFormRows("pbOk", {{"cell", "gridLayout_8 0,1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "gridLayout_8 0,2"}, {"text", "取消"}});
}

void TestAddTimeDlg::form()
{
    checkForm("AddTime");
}

void TestAddTimeDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    // A key with a dot checks a property of the widget, here whether the edit is enabled or
    // read-only, instead of its content.
    const QVariantMap freshForm{{"cbTimeSource", 0},
                                {"cbTimeFormat", 0},
                                {"leTimeFormatStr", "yyyyMMdd"},
                                {"leTimeFormatStr.enabled", false},
                                {"leTimeFormatStr.readOnly", true},
                                {"rbPosition", true},
                                {"sbPosition", 0}};

    QTest::newRow("new: OK at once") << 1 << none << freshForm << none << "pbOk"
                                     << QVariantMap{{"TimeSource", 1},
                                                    {"TimeFormat", 1},
                                                    {"TimeFormatStr", "yyyyMMdd"},
                                                    {"Refer", 1},
                                                    {"Position", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"cbTimeFormat", 3}}
                                 << "pbCancel" << none;
    // Nobody types the string: choosing index 8 must fill it in, so that it is stored along with
    // TimeFormat 9.
    QTest::newRow("new: fixed format stores its string")
        << 1 << none << freshForm << QVariantMap{{"cbTimeSource", 2}, {"cbTimeFormat", 8}} << "pbOk"
        << QVariantMap{{"TimeSource", 3},
                       {"TimeFormat", 9},
                       {"TimeFormatStr", "yyyy年MM月dd日 hh时mm分ss秒"}};
    // The format has to be chosen before the text is entered, since choosing the custom item fills
    // the edit. QVariantMap sorts its keys, which puts cbTimeFormat ahead of leTimeFormatStr.
    QTest::newRow("new: custom format")
        << 1 << none << freshForm
        << QVariantMap{{"cbTimeSource", 3}, {"cbTimeFormat", 9}, {"leTimeFormatStr", "yyyy"}}
        << "pbOk" << QVariantMap{{"TimeSource", 4}, {"TimeFormat", 10}, {"TimeFormatStr", "yyyy"}};
    QTest::newRow("new: the capture time, last of the sources")
        << 1 << none << freshForm << QVariantMap{{"cbTimeSource", 4}} << "pbOk"
        << QVariantMap{{"TimeSource", 5}};
    QTest::newRow("edit: the capture time round trip")
        << 2 << QVariantMap{{"TimeSource", 5}, {"TimeFormat", 7}}
        << QVariantMap{{"cbTimeSource", 4}} << none << "pbOk" << none;
    // OK accepts an empty custom format and stores it as "", and the front mode is accepted
    // without a reference text.
    QTest::newRow("new: custom format is not checked")
        << 1 << none << freshForm
        << QVariantMap{{"cbTimeFormat", 9}, {"leTimeFormatStr", ""}, {"rbFront", true}} << "pbOk"
        << QVariantMap{{"TimeFormat", 10}, {"TimeFormatStr", ""}, {"Refer", 2}};

    // TimeSource 3 and TimeFormat 6 must show as indexes 2 and 5. The string equals the one of
    // that fixed format, and the edit stays read-only.
    addPositionRoundTrips({{"TimeSource", 3}, {"TimeFormat", 6}, {"TimeFormatStr", "hh时mm分ss秒"}},
                          {{"cbTimeSource", 2},
                           {"cbTimeFormat", 5},
                           {"leTimeFormatStr", "hh时mm分ss秒"},
                           {"leTimeFormatStr.readOnly", true}});

    // Selecting the custom item puts a default string in the edit, so the rule's own "yy_MM" has
    // to be what remains after loading.
    QTest::newRow("edit: custom format round trip")
        << 2 << QVariantMap{{"TimeSource", 2}, {"TimeFormat", 10}, {"TimeFormatStr", "yy_MM"}}
        << QVariantMap{{"cbTimeSource", 1},
                       {"cbTimeFormat", 9},
                       {"leTimeFormatStr", "yy_MM"},
                       {"leTimeFormatStr.enabled", true},
                       {"leTimeFormatStr.readOnly", false}}
        << none << "pbOk" << none;
    // Index 0 is current already, so no change signal: the edit stays locked.
    QTest::newRow("edit: first format keeps the rule's string")
        << 2 << QVariantMap{{"TimeFormat", 1}, {"TimeFormatStr", "dd"}}
        << QVariantMap{{"cbTimeFormat", 0},
                       {"leTimeFormatStr", "dd"},
                       {"leTimeFormatStr.enabled", false},
                       {"leTimeFormatStr.readOnly", true}}
        << none << "pbOk" << none;
    // Going to index 1 must overwrite the custom string, leaving TimeFormat 2 with its matching
    // "yyyy-MM-dd".
    QTest::newRow("edit: custom replaced by a fixed format")
        << 2 << QVariantMap{{"TimeFormat", 10}, {"TimeFormatStr", "yy_MM"}}
        << QVariantMap{{"cbTimeFormat", 9}} << QVariantMap{{"cbTimeFormat", 1}} << "pbOk"
        << QVariantMap{{"TimeFormat", 2}, {"TimeFormatStr", "yyyy-MM-dd"}};
    // TimeSource 9 asks for index 8 of five items and TimeFormat 0 for index -1; QComboBox answers
    // both with -1, no selection. Adding one on the way back stores 0 for each, so TimeSource 9 is
    // lost.
    QTest::newRow("edit: source and format out of range leave no current item")
        << 2 << QVariantMap{{"TimeSource", 9}, {"TimeFormat", 0}, {"TimeFormatStr", "zz"}}
        << QVariantMap{{"cbTimeSource", -1},
                       {"cbTimeFormat", -1},
                       {"leTimeFormatStr", "zz"},
                       {"leTimeFormatStr.readOnly", true}}
        << none << "pbOk" << QVariantMap{{"TimeSource", 0}, {"TimeFormat", 0}};
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"TimeSource", 2}, {"TimeFormat", 10}, {"TimeFormatStr", "yy"}}
        << QVariantMap{{"cbTimeFormat", 9}}
        << QVariantMap{{"cbTimeSource", 0}, {"leTimeFormatStr", "MM"}, {"rbEnd", true}}
        << "pbCancel" << none;
}

void TestAddTimeDlg::cases()
{
    runCase("AddTime");
}

void TestAddTimeDlg::timeFormat_data()
{
    // path: the formats chosen in turn; whenever the edit is open, "typed" is typed
    // into it before the next step. argument: the slot is then also called directly
    // with it (-2 for not at all).
    QTest::addColumn<QList<int>>("path");
    // The marker for "no call" is -2 because -1 is a meaningful index, the one for no selection.
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("editable");

    // Positions match the combo box indexes 0 to 8, and the loop below relies on there being nine.
    const char *const formats[] = {"yyyyMMdd",
                                   "yyyy-MM-dd",
                                   "yyyy年MM月dd日",
                                   "hhmmss",
                                   "hh.mm.ss",
                                   "hh时mm分ss秒",
                                   "yyyyMMddhhmmss",
                                   "yyyy-MM-dd hh.mm.ss",
                                   "yyyy年MM月dd日 hh时mm分ss秒"};
    QTest::newRow("fresh") << QList<int>() << -2 << "yyyyMMdd" << false;
    // Each path goes through the custom item first. A fresh combo box is already at 0, so choosing
    // 0 directly would signal no change; coming from 9 it does, and the typed text must give way
    // to the format's string.
    for (int i = 0; i < 9; ++i) {
        QTest::addRow("custom, then %d", i) << QList<int>{9, i} << -2 << formats[i] << false;
    }
    QTest::newRow("custom") << QList<int>{9} << -2 << "yyyy-MM-dd hh.mm.ss" << true;
    // "typed" is entered after the first 9, replaced at 4, and must not return at the second 9.
    QTest::newRow("custom again starts afresh")
        << QList<int>{9, 4, 9} << -2 << "yyyy-MM-dd hh.mm.ss" << true;
    // Clearing the selection after typing leaves both the text and the open edit alone.
    QTest::newRow("no current item changes nothing") << QList<int>{9, -1} << -2 << "typed" << true;
    // Taken at its word, the 9 would open the edit; the combo box still stands at 2, and that must
    // decide.
    QTest::newRow("the argument is ignored") << QList<int>{2} << 9 << "yyyy年MM月dd日" << false;
    // "typed" is entered first, as a direct call follows. The call then acts on the current item,
    // the custom one, and puts its default string back.
    QTest::newRow("an argument beyond the items is ignored too")
        << QList<int>{9} << 42 << "yyyy-MM-dd hh.mm.ss" << true;
}

void TestAddTimeDlg::timeFormat()
{
    QFETCH(QList<int>, path);
    QFETCH(int, argument);
    QFETCH(QString, text);
    QFETCH(bool, editable);

    // Without a parent widget the unique_ptr is the sole owner and deletes the dialog at the end
    // of each row, also when a check returns early.
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog("AddTime", nullptr));
    auto *combo = dialog->findChild<QComboBox *>("cbTimeFormat");
    auto *edit = dialog->findChild<QLineEdit *>("leTimeFormatStr");
    // findChild gives null for an unknown name or type, so stop here before the pointers are used.
    QVERIFY(combo && edit);
    for (int i = 0; i < path.size(); ++i) {
        combo->setCurrentIndex(path.at(i));
        // True while another step or the direct call is still to come. Nothing is typed after the
        // final step, so the text compared below is the dialog's own: for the path {9} with -2, 1
        // < 1 is false and the edit stays as filled.
        const bool more = i + 1 < path.size() || argument != -2;
        // setText also works on a locked edit, so the test itself has to skip what a user could
        // not type into.
        if (more && edit->isEnabled() && !edit->isReadOnly())
            edit->setText("typed");
    }
    if (argument != -2) {
        // The slot is looked up by its name at run time; renaming it makes invokeMethod return
        // false and fails the row here. The dialog lives in this thread, so the call has finished
        // before the comparisons.
        QVERIFY(QMetaObject::invokeMethod(dialog.get(), "on_cbTimeFormat_currentIndexChanged",
                                          Q_ARG(int, argument)));
    }
    QCOMPARE(edit->text(), text);
    // Enabled and read-only must always be opposites: open means enabled and writable, locked
    // means disabled and read-only.
    QCOMPARE(edit->isEnabled(), editable);
    QCOMPARE(edit->isReadOnly(), !editable);
}

QTEST_MAIN(TestAddTimeDlg)
#include "tst_addtimedlg.moc"
