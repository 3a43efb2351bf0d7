/*
 * Tests the dialog that edits a rule for converting text, which has seven conversions and settings
 * that matter only to some of them. The first two tests check the form and whole sessions through
 * the shared helpers. The third builds a dialog, selects a conversion and checks which settings
 * are enabled. Together they keep two rules: a setting the conversion does not read is disabled,
 * yet its value is still loaded and stored. Action counts from 1, while the combo box settings are
 * stored by their index from 0.
 */
#include <QtTest>

#include "tests/gui/ruledialogtest.h"

using namespace RuleDialogTest;

class TestConvertTextDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
    void settingsOfTheChosenConversion_data();
    void settingsOfTheChosenConversion();
};

void TestConvertTextDlg::form_data()
{
    addFormColumns();
    addFormRows("ConvertTextDlg", {{"windowTitle", "转换文字规则"},
                                   {"size", QSize(424, 470)},
                                   {"fontFamily", "微软雅黑"},
                                   {"pointSize", 10}});
    addFormRows("gridLayout_2", {{"cell", "gridLayout 0,0"}});
    addFormRows("label",
                {{"cell", "gridLayout_2 0,0"}, {"text", "规则类型："}, {"minimumWidth", 78}});
    addFormRows("leRuleType", {{"cell", "gridLayout_2 0,1"},
                               {"text", "转换文字"},
                               {"enabled", false},
                               {"readOnly", true}});
    addFormRows("gridLayout_3", {{"cell", "gridLayout 1,0"}});
    addFormRows("label_2",
                {{"cell", "gridLayout_3 0,0"}, {"text", "规则名称："}, {"minimumWidth", 78}});
    addFormRows("leRuleName",
                {{"cell", "gridLayout_3 0,1"}, {"text", "转换文字"}, {"enabled", true}});
    addFormRows("verticalLayout", {{"cell", "gridLayout 2,0"}});
    // Pairs of widget name and caption, in the order of the Action numbers: rbToPinyin at index 2
    // is Action 3.
    const char *const buttons[][2] = {{"rbToTraditional", "简体→繁体"},
                                      {"rbToSimplified", "繁体→简体"},
                                      {"rbToPinyin", "汉字→拼音"},
                                      {"rbToHalfWidth", "全角→半角"},
                                      {"rbToFullWidth", "半角→全角"},
                                      {"rbRemoveAccents", "去掉重音符号（é→e，汉字不变）"},
                                      {"rbCompose", "统一为组合形式（Unicode NFC）"}};
    // The index gives the place in the column, such as "verticalLayout 2" for rbToPinyin, and only
    // the first button starts out checked.
    for (int i = 0; i < 7; ++i)
        addFormRows(buttons[i][0], {{"cell", QStringLiteral("verticalLayout %1").arg(i)},
                                    {"text", buttons[i][1]},
                                    {"checked", i == 0}});
    addFormRows("gridLayout_4", {{"cell", "gridLayout 3,0"}});
    addFormRows("label_3",
                {{"cell", "gridLayout_4 0,0"}, {"text", "繁体标准："}, {"minimumWidth", 78}});
    // Enabled at the start because the default conversion, to Traditional, uses it. The index is
    // stored without an offset, so the order of the items must stay.
    addFormRows("cbVariant", {{"cell", "gridLayout_4 0,1"},
                              {"items", QStringList{"标准", "台湾用字",
                                                    "台湾用字和用词（软件↔軟體）", "香港用字"}},
                              {"currentIndex", 0},
                              {"enabled", true}});
    addFormRows("gridLayout_5", {{"cell", "gridLayout 4,0"}});
    addFormRows("label_4",
                {{"cell", "gridLayout_5 0,0"}, {"text", "拼音声调："}, {"minimumWidth", 78}});
    // This and the other pinyin settings below start disabled, as the default conversion does not
    // read them.
    addFormRows("cbTone", {{"cell", "gridLayout_5 0,1"},
                           {"items", QStringList{"不带声调（yinhang）", "声调符号（yínháng）",
                                                 "声调数字（yin2hang2）"}},
                           {"currentIndex", 0},
                           {"enabled", false}});
    addFormRows("label_5",
                {{"cell", "gridLayout_5 1,0"}, {"text", "音节之间："}, {"minimumWidth", 78}});
    addFormRows("leSeparator", {{"cell", "gridLayout_5 1,1"}, {"text", ""}, {"enabled", false}});
    addFormRows("label_6",
                {{"cell", "gridLayout_5 2,0"}, {"text", "字母大小写："}, {"minimumWidth", 78}});
    addFormRows("cbLetterCase",
                {{"cell", "gridLayout_5 2,1"},
                 {"items", QStringList{"小写（yinhang）", "每个音节首字母大写（YinHang）",
                                       "大写（YINHANG）"}},
                 {"currentIndex", 0},
                 {"enabled", false}});
    addFormRows("cbInitials", {{"cell", "gridLayout_5 3,1"},
                               {"text", "只取每个音节的首字母（yh）"},
                               {"checked", false},
                               {"enabled", false}});
    addFormRows("gridLayout_12", {{"cell", "gridLayout 5,0"}});
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_12 0,0"}, {"text", "处理后缀名"}, {"checked", false}});
    addFormRows("horizontalLayout", {{"cell", "gridLayout 6,0"}});
    addFormRows("pbOk", {{"cell", "horizontalLayout 1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "horizontalLayout 2"}, {"text", "取消"}});
}

void TestConvertTextDlg::form()
{
    checkForm("ConvertText");
}

void TestConvertTextDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    // Includes the values of disabled settings, since they need sensible defaults before pinyin is
    // ever chosen.
    const QVariantMap freshForm{{"rbToTraditional", true},
                                {"cbVariant", 0},
                                {"cbTone", 0},
                                {"leSeparator", ""},
                                {"cbLetterCase", 0},
                                {"cbInitials", false},
                                {"cbHandleSuffix", false},
                                {"leRuleType", "转换文字"}};

    QTest::newRow("new: OK at once stores HandleSuffix 0")
        << 1 << none << freshForm << none << "pbOk" << QVariantMap{{"HandleSuffix", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"rbToPinyin", true}}
                                 << "pbCancel" << none;
    // Index 2 is stored as Variant 2, with no one added as there is for Action.
    QTest::newRow("new: Taiwan words")
        << 1 << none << freshForm << QVariantMap{{"cbVariant", 2}} << "pbOk"
        << QVariantMap{{"Variant", 2}, {"HandleSuffix", 0}};
    // Tone 2 is expected even though cbInitials is ticked, which disables the tone list: disabling
    // must not reset or drop a value. The blanks in the separator are kept too.
    QTest::newRow("new: pinyin with every setting")
        << 1 << none << freshForm
        << QVariantMap{{"rbToPinyin", true}, {"cbTone", 2},        {"leSeparator", " - "},
                       {"cbLetterCase", 1},  {"cbInitials", true}, {"cbHandleSuffix", true}}
        << "pbOk" << QVariantMap{{"Action", 3},     {"Tone", 2},     {"Separator", " - "},
                                 {"LetterCase", 1}, {"Initials", 1}, {"HandleSuffix", 1}};

    const char *const names[] = {"to Traditional", "to Simplified", "to pinyin", "to half width",
                                 "to full width",  "accents",       "NFC"};
    // Parallel to names, read at action - 1 in the loop.
    const char *const buttons[] = {"rbToTraditional", "rbToSimplified", "rbToPinyin",
                                   "rbToHalfWidth",   "rbToFullWidth",  "rbRemoveAccents",
                                   "rbCompose"};
    // Every setting has a value other than its default and is loaded for all seven actions. For
    // Action 4, half width, Tone 1 and Separator "_" mean nothing, but they must show in the
    // disabled widgets and survive OK.
    for (int action = 1; action <= 7; ++action) {
        QTest::addRow("edit: %s round trip", names[action - 1])
            << 2 << QVariantMap{{"Action", action}, {"Variant", 3},    {"Tone", 1},
                                {"Separator", "_"}, {"LetterCase", 2}, {"Initials", 1},
                                {"HandleSuffix", 1}}
            << QVariantMap{{buttons[action - 1], true}, {"cbVariant", 3},    {"cbTone", 1},
                           {"leSeparator", "_"},        {"cbLetterCase", 2}, {"cbInitials", true},
                           {"cbHandleSuffix", true}}
            << none << "pbOk" << none;
    }
    // The numbers lie outside the choices: Action 9 of 7, Variant 4 where 3 is the last index,
    // Tone -1, LetterCase 3 where 2 is the last. Each shows its first choice, not an empty
    // selection, and OK stores that choice.
    QTest::newRow("edit: unknown numbers show the first choices")
        << 2 << QVariantMap{{"Action", 9}, {"Variant", 4}, {"Tone", -1}, {"LetterCase", 3}}
        << QVariantMap{{"rbToTraditional", true},
                       {"cbVariant", 0},
                       {"cbTone", 0},
                       {"cbLetterCase", 0}}
        << none << "pbOk"
        << QVariantMap{{"Action", 1}, {"Variant", 0}, {"Tone", 0}, {"LetterCase", 0}};
    // The box only knows on and off, so 5 comes back as 1.
    QTest::newRow("edit: Initials 5 is stored as 1")
        << 2 << QVariantMap{{"Action", 3}, {"Initials", 5}} << QVariantMap{{"cbInitials", true}}
        << none << "pbOk" << QVariantMap{{"Initials", 1}};
    // Discards a new conversion and a separator that became editable with it.
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"Action", 4}, {"HandleSuffix", 1}}
        << QVariantMap{{"rbToHalfWidth", true}}
        << QVariantMap{{"rbToPinyin", true}, {"leSeparator", "x"}} << "pbCancel" << none;
}

void TestConvertTextDlg::cases()
{
    runCase("ConvertText");
}

void TestConvertTextDlg::settingsOfTheChosenConversion_data()
{
    // Only what the chosen conversion reads can be changed.
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QVariantMap>("enabled");
    // Builds the expected state from three flags. Tone has its own flag because ticking cbInitials
    // turns it off while the other pinyin settings stay on; the suffix box is enabled for every
    // conversion.
    const auto enabled = [](bool variant, bool pinyin, bool tone) {
        return QVariantMap{{"cbVariant.enabled", variant},  {"cbTone.enabled", tone},
                           {"leSeparator.enabled", pinyin}, {"cbLetterCase.enabled", pinyin},
                           {"cbInitials.enabled", pinyin},  {"cbHandleSuffix.enabled", true}};
    };
    QTest::newRow("to Traditional")
        << QVariantMap{{"rbToTraditional", true}} << enabled(true, false, false);
    // The variant matters in both directions between Simplified and Traditional.
    QTest::newRow("to Simplified")
        << QVariantMap{{"rbToSimplified", true}} << enabled(true, false, false);
    QTest::newRow("to pinyin") << QVariantMap{{"rbToPinyin", true}} << enabled(false, true, true);
    // Two widgets act together here: pinyin enables the group, then the tick for initials takes
    // the tone list out again.
    QTest::newRow("pinyin initials carry no tone")
        << QVariantMap{{"rbToPinyin", true}, {"cbInitials", true}} << enabled(false, true, false);
    // The width conversion and NFC below have no settings of their own, which leaves just the
    // suffix box.
    QTest::newRow("to half width")
        << QVariantMap{{"rbToHalfWidth", true}} << enabled(false, false, false);
    QTest::newRow("NFC") << QVariantMap{{"rbCompose", true}} << enabled(false, false, false);
}

void TestConvertTextDlg::settingsOfTheChosenConversion()
{
    QFETCH(QVariantMap, typed);
    QFETCH(QVariantMap, enabled);
    // A new dialog for each row, so nothing chosen in an earlier row carries over; the unique_ptr
    // deletes it, as it has no parent.
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog("ConvertText", nullptr));
    QVERIFY(dialog);
    // The result is checked so that a row whose values could not be entered fails here, and not
    // later as a misleading mismatch.
    QVERIFY(setWidgets(dialog.get(), typed));
    // The mismatches are gathered into one list and joined for the message, so a failing row names
    // all the wrong widgets at once.
    const QStringList wrong = widgetMismatches(dialog.get(), enabled);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
}

QTEST_MAIN(TestConvertTextDlg)
#include "tst_converttextdlg.moc"
