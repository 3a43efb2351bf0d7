#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestReplaceTextDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
};

void TestReplaceTextDlg::form_data()
{
    addFormColumns();
    addFormRows("ReplaceTextDlg", {{"windowTitle", "替换文字规则"},
                                   {"size", QSize(424, 233)},
                                   {"fontFamily", "微软雅黑"},
                                   {"pointSize", 10}});
    addFormRows("horizontalLayout_2", {{"cell", "gridLayout 0,0"}});
    addFormRows("label", {{"cell", "horizontalLayout_2 0"}, {"text", "查找："}});
    addFormRows("leBefore", {{"cell", "horizontalLayout_2 1"}, {"text", ""}});
    addFormRows("horizontalLayout_3", {{"cell", "gridLayout 1,0"}});
    addFormRows("label_2", {{"cell", "horizontalLayout_3 0"}, {"text", "替换："}});
    addFormRows("leAfter", {{"cell", "horizontalLayout_3 1"}, {"text", ""}});
    addFormRows("verticalLayout", {{"cell", "gridLayout 2,0"}});
    addFormRows("rbAll", {{"cell", "verticalLayout 0"}, {"text", "替换全部"}, {"checked", true}});
    addFormRows("rbFirst",
                {{"cell", "verticalLayout 1"}, {"text", "替换首个"}, {"checked", false}});
    addFormRows("rbLast", {{"cell", "verticalLayout 2"}, {"text", "替换末个"}, {"checked", false}});
    addFormRows("gridLayout_12", {{"cell", "gridLayout 3,0"}});
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_12 0,0"}, {"text", "处理后缀名"}, {"checked", false}});
    addFormRows("horizontalLayout", {{"cell", "gridLayout 4,0"}});
    addFormRows("pbOk", {{"cell", "horizontalLayout 1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "horizontalLayout 2"}, {"text", "取消"}});
}

void TestReplaceTextDlg::form()
{
    checkForm("ReplaceText");
}

void TestReplaceTextDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    const QVariantMap freshForm{{"leBefore", ""},   {"leAfter", ""},   {"rbAll", true},
                                {"rbFirst", false}, {"rbLast", false}, {"cbHandleSuffix", false}};

    QTest::newRow("new: OK at once stores HandleSuffix 0")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Action", 1}, {"Before", ""}, {"After", ""}, {"HandleSuffix", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"leBefore", "x"}}
                                 << "pbCancel" << none;
    QTest::newRow("new: spaces are part of the texts")
        << 1 << none << freshForm
        << QVariantMap{{"leBefore", " a "},
                       {"leAfter", "b "},
                       {"rbLast", true},
                       {"cbHandleSuffix", true}}
        << "pbOk"
        << QVariantMap{{"Action", 3}, {"Before", " a "}, {"After", "b "}, {"HandleSuffix", 1}};

    const char *const names[] = {"all", "first", "last"};
    const char *const buttons[] = {"rbAll", "rbFirst", "rbLast"};
    for (int action = 1; action <= 3; ++action) {
        QTest::addRow("edit: replace %s round trip", names[action - 1])
            << 2
            << QVariantMap{{"Action", action},
                           {"Before", "旧"},
                           {"After", "新"},
                           {"HandleSuffix", 0}}
            << QVariantMap{{buttons[action - 1], true},
                           {"leBefore", "旧"},
                           {"leAfter", "新"},
                           {"cbHandleSuffix", false}}
            << none << "pbOk" << none;
    }
    QTest::newRow("edit: unknown Action shows replace all with empty texts")
        << 2 << QVariantMap{{"Action", 7}, {"Before", "旧"}, {"After", "新"}}
        << QVariantMap{{"rbAll", true}, {"leBefore", ""}, {"leAfter", ""}, {"cbHandleSuffix", true}}
        << none << "pbOk" << QVariantMap{{"Action", 1}, {"Before", ""}, {"After", ""}};
    QTest::newRow("edit: HandleSuffix 5 is stored as 1")
        << 2 << QVariantMap{{"Action", 2}, {"HandleSuffix", 5}}
        << QVariantMap{{"cbHandleSuffix", true}} << none << "pbOk"
        << QVariantMap{{"HandleSuffix", 1}};
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"Action", 3}, {"Before", "旧"}, {"After", "新"}, {"HandleSuffix", 1}}
        << QVariantMap{{"rbLast", true}}
        << QVariantMap{{"rbFirst", true},
                       {"leBefore", "x"},
                       {"leAfter", "y"},
                       {"cbHandleSuffix", false}}
        << "pbCancel" << none;
}

void TestReplaceTextDlg::cases()
{
    runCase("ReplaceText");
}

QTEST_MAIN(TestReplaceTextDlg)
#include "tst_replacetextdlg.moc"
