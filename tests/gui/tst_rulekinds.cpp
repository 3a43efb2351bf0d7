// The one list of rule kinds: the 添加规则 menu, the rule factory and the dialog
// factory are all made from it, so each must show every kind once, in the
// menu's order, with the texts users know.
#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "app/mainwindow.h"
#include "dialogs/baseruledialog.h"
#include "dialogs/ruledialogfactory.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/chain/hrulekind.h"
#include "rules/hfromlistrule.h"
#include "tests/modalanswer.h"
#include "tests/statehome.h"

namespace {

// One row of the expected menu, written by hand and not taken from HRuleKinds, so that a change in
// the real list shows up as a difference.
struct Kind
{
    // Null marks a separator. The other members are null then too, so a reader has to test this
    // one first.
    const char *key;
    const char *ruleClass;
    const char *dialogClass;
    // The rule's own name, which may differ from menuText: AddText is 添加文本 as a rule but 添加文字 in
    // the menu. Both are UTF-8 and need fromUtf8().
    const char *name;
    const char *menuText;
    const char *action;
};

// The menu as users know it; a separator stands between the groups.
const Kind knownKinds[] = {
    {"AddText", "HAddTextRule", "AddTextDlg", "添加文本", "添加文字", "addTextRule"},
    {"AddNumber", "HAddNumberRule", "AddNumberDlg", "添加数字", "添加数字", "addNumberRule"},
    {"AddTime", "HAddTimeRule", "AddTimeDlg", "添加时间", "添加时间", "addTimeRule"},
    {"AddInfo", "HAddInfoRule", "AddInfoDlg", "插入信息", "插入信息", "addInfoRule"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"RemoveText", "HRemoveTextRule", "RemoveTextDlg", "删除文本", "删除文字", "removeTextRule"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ReplaceText", "HReplaceTextRule", "ReplaceTextDlg", "替换文本", "替换文字",
     "replaceTextRule"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"MoveText", "HMoveTextRule", "MoveTextDlg", "移动文件名中的文字", "移动文字", "moveTextRule"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ChangeCase", "HChangeCaseRule", "ChangeCaseDlg", "改变大小写", "改变大小写",
     "changeCaseRule"},
    {"ConvertText", "HConvertTextRule", "ConvertTextDlg", "转换文字", "转换文字",
     "convertTextRule"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"FromList", "HFromListRule", "FromListDlg", "按列表改名", "按列表改名", "fromListRule"},
};

// Writes the table as one string per entry, such as 添加文字/addTextRule, or "-" for a separator. Both
// the list of kinds and the real menu are put into this form, so one comparison covers order,
// texts, action names and grouping.
QStringList knownMenu()
{
    QStringList entries;
    for (const Kind &kind : knownKinds)
        entries << (kind.key ? QString::fromUtf8(kind.menuText) + QLatin1Char('/') +
                                   QLatin1String(kind.action)
                             : QStringLiteral("-"));
    return entries;
}

} // namespace

class TestRuleKinds : public QObject
{
    Q_OBJECT

private slots:
    void listHasEveryKindOnceInMenuOrder();
    void factories_data();
    void factories();
    void windowMenu();
    void dialogKeys_data();
    void dialogKeys();
    void dialogShowsNoTypeKey_data();
    void dialogShowsNoTypeKey();
};

void TestRuleKinds::listHasEveryKindOnceInMenuOrder()
{
    QStringList listed;
    QSet<QString> keys;
    // 0 stands for "no kind seen yet" and keeps a separator from being put in front of the first
    // entry. This works as long as the real groups are numbered from 1 up.
    int group = 0;
    // Taken by reference because the address of each element is compared with the result of find()
    // below.
    for (const HRuleKind &kind : HRuleKinds::all()) {
        if (group != 0 && kind.menuGroup != group)
            listed << QStringLiteral("-");
        // Group numbers may repeat or grow but never fall. A group that came back would get a
        // second separator and split its entries.
        QVERIFY2(kind.menuGroup >= group, "a group of the menu comes back after another");
        group = kind.menuGroup;
        listed << kind.menuText + QLatin1Char('/') + kind.actionName;
        QVERIFY2(!keys.contains(kind.typeKey), qPrintable(kind.typeKey));
        keys.insert(kind.typeKey);
        // find() has to return the list's own element, not a copy or an earlier entry with the
        // same key.
        QCOMPARE(HRuleKinds::find(kind.typeKey), &kind);
    }
    QCOMPARE(listed, knownMenu());
    QVERIFY(!HRuleKinds::find(QStringLiteral("addtext")));
    QVERIFY(!HRuleKinds::find(QString()));
}

void TestRuleKinds::factories_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ruleClass");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("name");
    for (const Kind &kind : knownKinds) {
        // Separators have no key and get no row.
        if (kind.key)
            QTest::newRow(kind.key)
                << kind.key << kind.ruleClass << kind.dialogClass << QString::fromUtf8(kind.name);
    }
}

void TestRuleKinds::factories()
{
    QFETCH(QString, key);
    QFETCH(QString, ruleClass);
    QFETCH(QString, dialogClass);
    QFETCH(QString, name);

    std::unique_ptr<HBaseRule> rule(HRuleKinds::create(key));
    QVERIFY(rule);
    QCOMPARE(QLatin1String(rule->metaObject()->className()), ruleClass);
    QCOMPARE(rule->ruleType(), key);
    QCOMPARE(rule->ruleName(), name);
    QVERIFY2(!rule->fields().isEmpty(), "a kind without stored settings");

    // Declared before the dialog so that it is destroyed after it. The unique_ptr then deletes the
    // dialog first, which takes it off the parent's list of children; the other way round it would
    // be deleted twice.
    QWidget parent;
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, &parent));
    QVERIFY(dialog);
    QCOMPARE(QLatin1String(dialog->metaObject()->className()), dialogClass);
    QCOMPARE(dialog->parentWidget(), &parent);

    // Letter case counts.
    QVERIFY(!HRuleKinds::create(key.toLower()));
    QVERIFY(!createRuleDialog(key.toLower(), &parent));
}

void TestRuleKinds::windowMenu()
{
    TempStateHome stateHome;
    QTemporaryDir workDir;
    // The current directory belongs to the whole process, so it is remembered here and set back at
    // the end.
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path())); // the window reads ./quorlin.cfg
    {
        // Lives in a block of its own, so it is destroyed before the working directory changes
        // back.
        MainWindow window;
        auto *addRule = window.findChild<QToolButton *>(QStringLiteral("addRule"));
        QVERIFY(addRule && addRule->menu());
        QStringList entries;
        const QList<QAction *> actions = addRule->menu()->actions();
        for (QAction *a : actions) {
            entries << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + QLatin1Char('/') + a->objectName());
            if (!a->isSeparator()) {
                QCOMPARE(a->toolTip(), a->text());
                // findChild() returns the first match by object name, so this fails if another
                // action of the window has the same name and is met earlier.
                QCOMPARE(window.findChild<QAction *>(a->objectName()), a);
            }
        }
        QCOMPARE(entries, knownMenu());
    }
    // Comes before workDir is removed at the end of the function; some systems refuse to remove
    // the current directory of a process.
    QDir::setCurrent(startDir);
}

void TestRuleKinds::dialogKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("press");
    // The rows come from the real list, so a new kind is tested without a change here.
    for (const HRuleKind &kind : HRuleKinds::all()) {
        const QByteArray name = kind.typeKey.toLatin1();
        QTest::addRow("%s: Enter", name.constData()) << kind.typeKey << int(Qt::Key_Return);
        // Qt has a key code of its own for Enter on the keypad, so it needs its own row beside
        // Key_Return.
        QTest::addRow("%s: keypad Enter", name.constData()) << kind.typeKey << int(Qt::Key_Enter);
        QTest::addRow("%s: Esc", name.constData()) << kind.typeKey << int(Qt::Key_Escape);
    }
}

void TestRuleKinds::dialogKeys()
{
    // Enter takes the dialog's settings from the field that has the focus when
    // it opens, Esc leaves without a rule; the title names the rule as the menu does.
    QFETCH(QString, key);
    QFETCH(int, press);
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), HRuleKinds::find(key)->menuText + QStringLiteral("规则"));
    dialog->setMode(BaseRuleDialog::Mode::New);
    QString focused;
    QString typed;
    // Set up before exec(), which blocks until the key press or the callback closes the dialog.
    whenShown<QDialog>(dialog.get(), [&](QDialog *shown) {
        // The first field gets the focus once the window is active, which on
        // a loaded machine comes a while after it is shown.
        if (!QTest::qWaitForWindowActive(shown))
            qWarning("the dialog never became active");
        QWidget *focus = QApplication::focusWidget();
        focused = focus ? focus->objectName() : QString();
        // With no focus widget the key goes to the dialog itself, so the test ends with the check
        // on focused below and not with a null pointer.
        QTest::keyClick(focus ? focus : shown, Qt::Key(press));
        if (auto *lines = qobject_cast<QPlainTextEdit *>(focus))
            typed = lines->toPlainText();
        // -1 is neither Accepted nor Rejected, so the checks can tell a dialog that ignored the
        // key from one that closed by it. Without this call exec() would never return in that
        // case.
        if (shown->isVisible())
            shown->done(-1); // the key did not close it
    });
    const int result = dialog->exec();
    QVERIFY2(!focused.isEmpty(), "no field has the focus");
    // A rule made by the dialog is not freed by it, so it is owned here in every branch.
    std::unique_ptr<HBaseRule> made(dialog->getRule());
    if (press == Qt::Key_Escape) {
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!made);
    } else if (key == HFromListRule::typeKey()) {
        // A list is typed a line at a time: there Enter starts the next line.
        QCOMPARE(focused, QStringLiteral("pteNames"));
        // The editor started empty and took the key as text, so it now holds exactly one line
        // break.
        QCOMPARE(typed, QStringLiteral("\n"));
        QCOMPARE(result, -1);
        QVERIFY(!made);
    } else {
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(made);
        QCOMPARE(made->ruleType(), key);
    }
}

void TestRuleKinds::dialogShowsNoTypeKey_data()
{
    QTest::addColumn<QString>("key");
    for (const HRuleKind &kind : HRuleKinds::all())
        QTest::newRow(kind.typeKey.toLatin1().constData()) << kind.typeKey;
}

void TestRuleKinds::dialogShowsNoTypeKey()
{
    // Every text of the dialog a user may read, in new and edit mode: none is
    // a key of the configuration file; 规则类型 says the menu's word.
    QFETCH(QString, key);
    const HRuleKind *kind = HRuleKinds::find(key);
    std::unique_ptr<HBaseRule> rule(HRuleKinds::create(key));
    // Each mode gets a fresh dialog, while the rule is shared and stays with the test.
    for (const BaseRuleDialog::Mode mode : {BaseRuleDialog::Mode::New, BaseRuleDialog::Mode::Edit}) {
        std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
        QVERIFY(dialog);
        dialog->setMode(mode);
        if (mode == BaseRuleDialog::Mode::Edit) {
            dialog->setRule(rule.get());
            // 0 means that the rule was taken over into the widgets.
            QCOMPARE(dialog->ruleToDialog(rule.get()), 0);
        }
        QStringList texts{dialog->windowTitle()};
        const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
        // findChildren() searches all levels and also returns hidden widgets, so texts that only
        // appear after some choice are checked too.
        for (const QWidget *w : widgets) {
            texts << w->toolTip() << w->whatsThis() << w->statusTip();
            if (auto *label = qobject_cast<const QLabel *>(w))
                texts << label->text();
            if (auto *line = qobject_cast<const QLineEdit *>(w))
                texts << line->text() << line->placeholderText();
            if (auto *button = qobject_cast<const QAbstractButton *>(w))
                texts << button->text();
            if (auto *group = qobject_cast<const QGroupBox *>(w))
                texts << group->title();
            if (auto *combo = qobject_cast<const QComboBox *>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i);
            }
        }
        // Every text is held against the keys of all kinds, not just of this one, since a dialog
        // might mention another rule.
        for (const HRuleKind &any : HRuleKinds::all()) {
            for (const QString &text : std::as_const(texts))
                QVERIFY2(!text.contains(any.typeKey), qPrintable(text));
        }
        // Checked only for dialogs that have this field.
        if (auto *type = dialog->findChild<QLineEdit *>(QStringLiteral("leRuleType")))
            QCOMPARE(type->text(), kind->menuText);
    }
}

QTEST_MAIN(TestRuleKinds)
#include "tst_rulekinds.moc"
