/*
 * Tests the dialog made for the key ReplaceText, which stores a search text, a replacement, one of
 * three actions and three check box settings. The form table describes the untouched dialog, the
 * case table opens it on a new or stored rule, edits it and presses a button, and the pattern
 * table looks at the message for a regular expression. Action 1, 2 and 3 correspond to rbAll,
 * rbFirst and rbLast. Boxes are stored as 0 or 1, and a bad pattern keeps OK disabled while
 * cbRegExp is ticked.
 */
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
    // Rows pair the widgets to set with the exact message expected; an empty message means the
    // pattern compiles or is not treated as one.
    void pattern_data();
    void pattern();
};

void TestReplaceTextDlg::form_data()
{
    addFormColumns();
    addFormRows("ReplaceTextDlg", {{"windowTitle", "替换文字规则"},
                                   {"size", QSize(424, 273)},
                                   {"fontFamily", "微软雅黑"},
                                   {"pointSize", 10}});
    addFormRows("horizontalLayout_2", {{"cell", "gridLayout 0,0"}});
    addFormRows("label", {{"cell", "horizontalLayout_2 0"}, {"text", "查找："}});
    addFormRows("leBefore", {{"cell", "horizontalLayout_2 1"}, {"text", ""}});
    // The error label has a grid row of its own directly under the search field, and wraps because
    // the messages can be longer than the dialog is wide.
    addFormRows("lbPatternError", {{"cell", "gridLayout 1,0"}, {"text", ""}, {"wordWrap", true}});
    addFormRows("horizontalLayout_3", {{"cell", "gridLayout 2,0"}});
    addFormRows("label_2", {{"cell", "horizontalLayout_3 0"}, {"text", "替换："}});
    addFormRows("leAfter", {{"cell", "horizontalLayout_3 1"}, {"text", ""}});
    addFormRows("verticalLayout", {{"cell", "gridLayout 3,0"}});
    addFormRows("rbAll", {{"cell", "verticalLayout 0"}, {"text", "替换全部"}, {"checked", true}});
    addFormRows("rbFirst",
                {{"cell", "verticalLayout 1"}, {"text", "替换首个"}, {"checked", false}});
    addFormRows("rbLast", {{"cell", "verticalLayout 2"}, {"text", "替换末个"}, {"checked", false}});
    addFormRows("gridLayout_12", {{"cell", "gridLayout 4,0"}});
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_12 0,0"}, {"text", "处理后缀名"}, {"checked", false}});
    addFormRows("cbRegExp",
                {{"cell", "gridLayout_12 0,1"}, {"text", "正则表达式"}, {"checked", false}});
    addFormRows("cbIgnoreCase",
                {{"cell", "gridLayout_12 0,2"}, {"text", "忽略大小写"}, {"checked", false}});
    addFormRows("horizontalLayout", {{"cell", "gridLayout 5,0"}});
    addFormRows("pbOk", {{"cell", "horizontalLayout 1"}, {"text", "确定"}, {"enabled", true}});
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
    // Names the input widgets of the form, including the two unchecked radio buttons, so that a
    // wrong initial choice shows up in the new cases too.
    const QVariantMap freshForm{
        {"leBefore", ""},  {"leAfter", ""},           {"rbAll", true},     {"rbFirst", false},
        {"rbLast", false}, {"cbHandleSuffix", false}, {"cbRegExp", false}, {"cbIgnoreCase", false}};

    // The empty search text is accepted, and the unchecked box must be written as 0.
    QTest::newRow("new: OK at once stores HandleSuffix 0")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Action", 1}, {"Before", ""}, {"After", ""}, {"HandleSuffix", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"leBefore", "x"}}
                                 << "pbCancel" << none;
    // Trimming would turn " a " into "a" and alter what is searched for, so the spaces must reach
    // Before and After unchanged.
    QTest::newRow("new: spaces are part of the texts")
        << 1 << none << freshForm
        << QVariantMap{{"leBefore", " a "},
                       {"leAfter", "b "},
                       {"rbLast", true},
                       {"cbHandleSuffix", true}}
        << "pbOk"
        << QVariantMap{{"Action", 3}, {"Before", " a "}, {"After", "b "}, {"HandleSuffix", 1}};

    // The two arrays run in parallel and in the order of Action, so an entry added to one needs
    // its partner at the same index in the other.
    const char *const names[] = {"all", "first", "last"};
    const char *const buttons[] = {"rbAll", "rbFirst", "rbLast"};
    // Action counts from 1 and the arrays from 0: action 2 picks index 1, which is first and
    // rbFirst.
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
    // Action 7 lies outside 1 to 3, so the stored texts are not shown and OK overwrites 旧 and 新
    // with empty ones. The map holds no HandleSuffix, and its box is expected to be ticked in that
    // case.
    QTest::newRow("edit: unknown Action shows replace all with empty texts")
        << 2 << QVariantMap{{"Action", 7}, {"Before", "旧"}, {"After", "新"}}
        << QVariantMap{{"rbAll", true}, {"leBefore", ""}, {"leAfter", ""}, {"cbHandleSuffix", true}}
        << none << "pbOk" << QVariantMap{{"Action", 1}, {"Before", ""}, {"After", ""}};
    QTest::newRow("edit: HandleSuffix 5 is stored as 1")
        << 2 << QVariantMap{{"Action", 2}, {"HandleSuffix", 5}}
        << QVariantMap{{"cbHandleSuffix", true}} << none << "pbOk"
        << QVariantMap{{"HandleSuffix", 1}};
    // The literals stand for (\d+) and <\1>. The dialog stores the reference \1 as typed; it is
    // not resolved at this point.
    QTest::newRow("new: a regular expression ignoring case")
        << 1 << none << freshForm
        << QVariantMap{{"leBefore", "(\\d+)"},
                       {"leAfter", "<\\1>"},
                       {"cbRegExp", true},
                       {"cbIgnoreCase", true}}
        << "pbOk" << QVariantMap{{"Action", 1},       {"Before", "(\\d+)"}, {"After", "<\\1>"},
                                 {"HandleSuffix", 0}, {"RegExp", 1},        {"IgnoreCase", 1}};
    QTest::newRow("edit: both new settings round trip")
        << 2 << QVariantMap{{"Action", 2}, {"Before", "a+"}, {"RegExp", 1}, {"IgnoreCase", 1}}
        << QVariantMap{{"rbFirst", true}, {"cbRegExp", true}, {"cbIgnoreCase", true}} << none
        << "pbOk" << none;
    // Unticking must write 0 over the stored 1, while Before keeps its text and is therefore not
    // listed.
    QTest::newRow("edit: unchecked clears both")
        << 2 << QVariantMap{{"Before", "a+"}, {"RegExp", 1}, {"IgnoreCase", 1}}
        << QVariantMap{{"cbRegExp", true}, {"cbIgnoreCase", true}}
        << QVariantMap{{"cbRegExp", false}, {"cbIgnoreCase", false}} << "pbOk"
        << QVariantMap{{"RegExp", 0}, {"IgnoreCase", 0}};
    // The boxes show any value above zero as ticked, so 5 and 7 both come back as 1 although
    // nothing was edited.
    QTest::newRow("edit: any positive value is stored as 1")
        << 2 << QVariantMap{{"RegExp", 5}, {"IgnoreCase", 7}}
        << QVariantMap{{"cbRegExp", true}, {"cbIgnoreCase", true}} << none << "pbOk"
        << QVariantMap{{"RegExp", 1}, {"IgnoreCase", 1}};
    // The check runs on loading, not just on typing, so OK is disabled from the start. The group
    // in (a is still open after two characters; adding the bracket clears the error and lets OK be
    // pressed.
    QTest::newRow("edit: a stored bad pattern blocks OK until mended")
        << 2 << QVariantMap{{"Before", "(a"}, {"RegExp", 1}}
        << QVariantMap{{"leBefore", "(a"},
                       {"cbRegExp", true},
                       {"pbOk.enabled", false},
                       {"lbPatternError.text", "正则表达式无效（第2个字符后）：缺少右括号"}}
        << QVariantMap{{"leBefore", "(a)"}} << "pbOk" << QVariantMap{{"Before", "(a)"}};
    // Radio button, texts and box are all changed before the cancel, and none of it may reach the
    // stored rule.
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

void TestReplaceTextDlg::pattern_data()
{
    addPatternColumns();
    QTest::newRow("a valid pattern")
        << QVariantMap{{"leBefore", "(\\d+)"}, {"cbRegExp", true}} << "";
    QTest::newRow("an unclosed group") << QVariantMap{{"leBefore", "(a"}, {"cbRegExp", true}}
                                       << "正则表达式无效（第2个字符后）：缺少右括号";
    // Without cbRegExp the text is searched for literally, so an open bracket is no error.
    QTest::newRow("a bad pattern is fine as text")
        << QVariantMap{{"leBefore", "(a"}, {"cbRegExp", false}} << "";
    // The star fails before any character is consumed, and the message then says 开头 (at the start)
    // instead of giving a count of 0.
    QTest::newRow("an error at the start") << QVariantMap{{"leBefore", "*a"}, {"cbRegExp", true}}
                                           << "正则表达式无效（开头）：量词前面没有可以重复的内容";
    // The emoji takes two UTF-16 units in a QString, so the error lies after 4 units but after 3
    // characters. The message must give 3, the number a user can count.
    QTest::newRow("the place counts characters, not units")
        << QVariantMap{{"leBefore", "😀[a"}, {"cbRegExp", true}}
        << "正则表达式无效（第3个字符后）：字符类缺少右方括号";
    QTest::newRow("a chinese pattern") << QVariantMap{{"leBefore", "第(\\d+集"}, {"cbRegExp", true}}
                                       << "正则表达式无效（第6个字符后）：缺少右括号";
    // \L is not supported by the regular expression engine, and this error has no specific
    // wording, so the general 语法错误 (syntax error) is expected along with the place.
    QTest::newRow("an error without its own words")
        << QVariantMap{{"leBefore", "a\\L"}, {"cbRegExp", true}}
        << "正则表达式无效（第3个字符后）：语法错误";
    // The extra bracket comes after one character. Ignoring case changes how letters match, not
    // whether the pattern is valid, so the message stays.
    QTest::newRow("ignoring case does not mend it")
        << QVariantMap{{"leBefore", "a)"}, {"cbRegExp", true}, {"cbIgnoreCase", true}}
        << "正则表达式无效（第1个字符后）：多余的右括号";
}

void TestReplaceTextDlg::pattern()
{
    checkPattern("ReplaceText");
}

// QTEST_MAIN creates the application before the tests run, and the moc file needs the class
// declaration above it.
QTEST_MAIN(TestReplaceTextDlg)
#include "tst_replacetextdlg.moc"
