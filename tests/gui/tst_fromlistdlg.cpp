/*
 * Checks the dialog of the rename-by-list rule: its widgets as built, what it takes from a rule
 * and stores back, and how it loads names from a file. The form and cases tests pass their rows to
 * the shared helpers of RuleDialogTest. The load tests put bytes or a special file at a path, open
 * a FromListDlg of their own and then read pteNames. A handler for the modal window is set with
 * whenShown before the call that opens it, because the lines after that call already read the
 * result.
 */
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>

#include "dialogs/fromlistdlg.h"
#include "tests/gui/ruledialogtest.h"
#include "tests/testtree.h"

using namespace RuleDialogTest;

class TestFromListDlg : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void cases_data();
    void cases();
    void loadFile_data();
    void loadFile();
    void loadFileThatCannotBeRead_data();
    void loadFileThatCannotBeRead();
};

void TestFromListDlg::form_data()
{
    // QtTest wants the columns of a table declared before its first row, so this call stays ahead
    // of the addFormRows calls.
    addFormColumns();
    addFormRows("FromListDlg",
                {{"windowTitle", "按列表改名规则"}, {"fontFamily", "微软雅黑"}, {"pointSize", 10}});
    addFormRows(
        "leRuleType",
        {{"cell", "gridLayout 0,1"}, {"text", "按列表改名"}, {"enabled", false}, {"readOnly", true}});
    addFormRows("leRuleName",
                {{"cell", "gridLayout_3 0,1"}, {"text", "按列表改名"}, {"enabled", true}});
    addFormRows("label", {{"cell", "gridLayout_2 0,0"}, {"text", "新名称，一行一个："}});
    addFormRows("pbLoad", {{"cell", "gridLayout_2 0,2"}, {"text", "从文件载入…"}});
    addFormRows("pteNames", {{"cell", "gridLayout_9 3,0"}, {"plainText", ""}});
    addFormRows("rbByOrder", {{"checked", true}});
    addFormRows("rbByName", {{"checked", false}});
    addFormRows("cbHandleSuffix",
                {{"cell", "gridLayout_4 0,0"}, {"text", "新名称含后缀名"}, {"checked", false}});
    addFormRows("pbOk", {{"cell", "gridLayout_8 0,1"}, {"text", "确定"}});
    addFormRows("pbCancel", {{"cell", "gridLayout_8 0,2"}, {"text", "取消"}});
}

void TestFromListDlg::form()
{
    checkForm("FromList");
}

void TestFromListDlg::cases_data()
{
    addCaseColumns();
    const QVariantMap none;
    const QVariantMap freshForm{
        {"pteNames", ""}, {"rbByOrder", true}, {"rbByName", false}, {"cbHandleSuffix", false}};

    QTest::newRow("new: OK at once keeps the defaults")
        << 1 << none << freshForm << none << "pbOk"
        << QVariantMap{{"Names", ""}, {"Mode", 1}, {"HandleSuffix", 0}};
    QTest::newRow("new: cancel") << 1 << none << freshForm << QVariantMap{{"pteNames", "a"}}
                                 << "pbCancel" << none;
    // Mode 1 goes with rbByOrder and Mode 2 with rbByName; HandleSuffix is 1 when the box is
    // ticked. Names holds the text just as typed, with the tab, the comma and the closing newline.
    QTest::newRow("new: names by old name, whole names")
        << 1 << none << freshForm
        << QVariantMap{{"pteNames", "a.jpg\t甲.jpg\nb.jpg,乙.jpg\n"},
                       {"rbByName", true},
                       {"cbHandleSuffix", true}}
        << "pbOk"
        << QVariantMap{
               {"Names", "a.jpg\t甲.jpg\nb.jpg,乙.jpg\n"}, {"Mode", 2}, {"HandleSuffix", 1}};
    QTest::newRow("edit: a list by old name round trip")
        << 2 << QVariantMap{{"Names", "x\ny"}, {"Mode", 2}, {"HandleSuffix", 1}}
        << QVariantMap{{"pteNames", "x\ny"}, {"rbByName", true}, {"cbHandleSuffix", true}} << none
        << "pbOk" << none;
    // Mode 9 belongs to neither radio button. The form falls back to rbByOrder, and OK then writes
    // 1, so accepting the untouched dialog changes such a rule.
    QTest::newRow("edit: an unknown Mode shows as by order and is stored so")
        << 2 << QVariantMap{{"Mode", 9}} << QVariantMap{{"rbByOrder", true}} << none << "pbOk"
        << QVariantMap{{"Mode", 1}};
    QTest::newRow("edit: cancel after changes")
        << 2 << QVariantMap{{"Names", "x"}} << QVariantMap{{"pteNames", "x"}}
        << QVariantMap{{"pteNames", "z"}, {"rbByName", true}} << "pbCancel" << none;
}

void TestFromListDlg::cases()
{
    runCase("FromList");
}

void TestFromListDlg::loadFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString text = QStringLiteral("照片一.jpg,海边\r\n照片二.jpg,山顶\r\n");
    QStringEncoder gb18030("GB18030");
    QTest::newRow("a CSV in GB18030, as Chinese spreadsheets save it") << QByteArray(gb18030(text));
    // Three bytes of byte order mark precede the text here. The expected text starts directly with
    // 照, so the mark has to be dropped and must not become part of the first old name.
    QTest::newRow("a text file in UTF-8 with its byte order mark")
        << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("a text file in UTF-8") << text.toUtf8();
}

void TestFromListDlg::loadFile()
{
    QFETCH(QByteArray, bytes);
    TestTree tree;
    QVERIFY(tree.file("names.csv", bytes));

    // Through the button, answering the file chooser as a user would.
    FromListDlg dialog;
    whenShown<QFileDialog>(&dialog, [&tree](QFileDialog *chooser) {
        chooser->selectFile(tree.path("names.csv"));
        // QFileDialog::accept is protected, so the slot is called by name through the meta-object.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pbLoad")), Qt::LeftButton);
    // The file has CR LF line ends and the edit gives back plain newlines, the same for the three
    // encodings.
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("pteNames"))->toPlainText(),
             QStringLiteral("照片一.jpg,海边\n照片二.jpg,山顶\n"));
}

void TestFromListDlg::loadFileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the path
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << QString();
    QTest::newRow("a FIFO would hold the open until a writer came")
        << "fifo" << QStringLiteral("不是普通文件");
    QTest::newRow("a device without end") << "zero" << QStringLiteral("不是普通文件");
    QTest::newRow("larger than a list of names") << "large" << QStringLiteral("文件大于 16 MiB");
}

void TestFromListDlg::loadFileThatCannotBeRead()
{
    QFETCH(QString, kind);
    TestTree tree;
    QString path = tree.path("names.txt");
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until something opens it for writing, so loadFile has
        // to look at the kind of file before it opens it, or this test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("large")) {
        QFile large(path);
        // One byte over the limit: 16 * 1024 * 1024 + 1 = 16777217. resize sets the length without
        // writing that much data, and the file is closed at the end of this block, before loadFile
        // looks at it.
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(16 * 1024 * 1024 + 1));
    }
    FromListDlg dialog;
    auto *names = dialog.findChild<QPlainTextEdit *>(QStringLiteral("pteNames"));
    // A mark for the last check: a load that fails has to leave the earlier list in place.
    names->setPlainText(QStringLiteral("kept"));
    QString said;
    whenShown<QMessageBox>(&dialog, [&said](QMessageBox *box) {
        said = box->text();
        box->accept();
    });
    QVERIFY(!dialog.loadFile(path));
    QVERIFY(said.startsWith(QStringLiteral("无法读取文件")));
    QFETCH(QString, reason);
    QVERIFY2(said.endsWith(reason), qPrintable(said));
    QCOMPARE(names->toPlainText(), QStringLiteral("kept"));
}

QTEST_MAIN(TestFromListDlg)
#include "tst_fromlistdlg.moc"
