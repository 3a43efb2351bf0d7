// Drives the real main window through its object names on real directory trees.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <memory>

#include "zelvaneversion.h"

#include "app/confirmations.h"
#include "app/mainwindow.h"
#include "app/presetsdlg.h"
#include "app/filelistmodel.h"
#include "app/ruletreeitem.h"
#include "app/toolkittranslation.h"
#include "app/rulelistview.h"
#include "app/undohistorydlg.h"
#include "app/windowsettings.h"
#include "dialogs/baseruledialog.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hpresets.h"
#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddtextrule.h"
#include "tests/gui/filerow.h"
#include "tests/gui/windowidle.h"
#include "tests/modalanswer.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

namespace {

// Finds a button by the text it shows, compared whole, so a label with an added key mark would no
// longer match. The result is null when the box has no such button; execute and undo below then
// reject the box, so that a modal box does not stay open and block the test.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Cancels the window's step as its 取消 button does, from the step's own thread
// at its n-th rename, and holds the step there until the cancel arrived: the
// window's thread must answer while the step runs.
RenameController *g_cancelling = nullptr;
// Counts down to the rename at which the cancel is sent: 1 means the first rename, 700 the seven
// hundredth. After reaching 0 it goes on into negative numbers, so one setting fires once.
int g_renamesLeft = 0;
// Set by the hook after its wait and read by the test once the step has ended. False means that
// the window's thread did not pass the cancel on within the time allowed.
bool g_cancelAnswered = false;

// Runs as the journal's test hook. The order of the conditions matters: the counter is decremented
// after the point was found to be BeforeRename, so other points do not use it up. With
// g_renamesLeft at 700 the first 699 calls return at once and the 700th, which brings it to 0,
// goes on to cancel.
void cancelFromWindow(HJournal::TestPoint point)
{
    if (!g_cancelling || point != HJournal::TestPoint::BeforeRename || --g_renamesLeft != 0)
        return;
    // A queued call is run by the event loop of the thread the controller lives in. If that thread
    // were blocked waiting for the step, the call would stay in its queue and the wait below would
    // run out. A direct call would set the request from here and prove nothing about the window.
    QMetaObject::invokeMethod(g_cancelling, &RenameController::cancelTask, Qt::QueuedConnection);
    QElapsedTimer waited;
    waited.start();
    // Holds the step at this rename until the request is seen, so the place of the cancel does not
    // depend on how fast the machine is. The limit of 10000 ms keeps a window that does not answer
    // from hanging the whole run.
    while (!HTask::stopRequested() && waited.elapsed() < 10000)
        QThread::msleep(1);
    // Asked once more after the loop, because the loop ends both when the request arrived and when
    // the time ran out.
    g_cancelAnswered = HTask::stopRequested();
}

} // namespace

// The private helpers act on the window as a user does, through object names, and wait for the
// step they start. They stand outside the private slots section because QtTest runs the slots
// there as tests. Some share a name with a test and differ by a parameter: search(top) is a helper
// and search() a test, and so with execute. A QVERIFY that fails inside a helper marks the test as
// failed but returns from the helper alone.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    TempStateHome stateHome; // the window's executions journal there
    // The current directory during the run. The window looks for quorlin.cfg in the current
    // directory, so the tests can create and remove that file here without touching the directory
    // the run was started from.
    QTemporaryDir workDir;
    // The directory to go back to in cleanupTestCase, before workDir is destroyed together with
    // its folder.
    QString startDir;
    // The window under test. newWindow replaces it, so a widget pointer taken earlier in a test is
    // dangling afterwards and has to be fetched again with child.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QObject> answers; // scope of the pending modal answers

    // Looks a widget, menu or layout up by its object name and its type. Both have to fit. A miss
    // gives null, and the warning printed first names the child that was asked for, which tells a
    // renamed widget from a real failure when the test then stops.
    template <typename T> T *child(const char *name)
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no child %s", name);
        return w;
    }
    QTreeView *fileList() { return child<QTreeView>("fileList"); }
    // The view shows a FileListModel directly, without a sorting or filtering proxy between them.
    // A row number therefore means the same entry in the view, in the model and in entry(). With a
    // proxy the cast would give null.
    FileListModel *files() { return qobject_cast<FileListModel *>(fileList()->model()); }
    // Every entry of the list, those the filter keeps out of the view too.
    int entryCount() { return files()->count(); }
    // Column numbers used with text() throughout: 0 subdirectory, 1 name, 2 new subdirectory, 3
    // new name, 4 size, 5 modified, 6 created, 7 top directory, 8 depth, 9 status. The index is a
    // row of the model, so it counts the rows that the filter hides.
    FileRow entry(int index) { return FileRow(files(), index); }
    // Makes a row of the view current and selects it, as a click does; -1: none.
    void setCurrentRow(int row)
    {
        // An invalid index leaves the view without a current row, which is how the tests press a
        // button with nothing chosen.
        fileList()->setCurrentIndex(row >= 0 ? files()->index(row, 0) : QModelIndex());
    }
    QTreeWidget *ruleList() { return child<QTreeWidget>("ruleList"); }
    // The colour the list gives an outcome's word on its own background.
    QColor colourOf(HOutcome outcome)
    {
        // The colour is worked out for the background it is shown on, so the tests ask the model
        // for it and hold no fixed colours. They stay valid under a light and a dark palette.
        return FileListModel::statusColour(outcome, fileList()->palette().color(QPalette::Base));
    }
    // Clicks and waits until the step it started ended.
    void click(const char *name)
    {
        // QAbstractButton::click does nothing on a disabled button, so a click sent while a step
        // still runs would be lost without a word. Waiting for the end of the step here lets the
        // next line of a test read the list, the tree and the status bar.
        child<QToolButton>(name)->click();
        idle();
    }
    void idle() { QVERIFY(waitIdle(window.get())); }
    // The summary of the last step in the status bar.
    QString statusLine() { return child<QLabel>("statusSummary")->text(); }

    void newWindow()
    {
        // The old window is destroyed first. A plain assignment would build the new one while the
        // old still exists, and both would then share the settings and journals for a moment.
        window.reset();
        window = std::make_unique<MainWindow>();
        window->show();
        // Each test previews when it means to; the live preview has its own.
        child<QCheckBox>("livePreview")->setChecked(false);
    }
    // Starts the search through the field and its button, the way a user does it, and returns when
    // the rows are there. The field keeps the path, so a later click on findFile searches the same
    // directory again.
    void search(const QString &top)
    {
        child<QLineEdit>("topPath")->setText(top);
        click("findFile");
    }
    // Columns 0 to 3 and 8 of every row, top to bottom, joined by '|'.
    QStringList rows(bool visibleOnly = false)
    {
        // A file x.txt directly in the top directory gives "/|x.txt|/|x.txt|1"; a directory a
        // gives "/a||/a||1", its path in the first column and an empty name. The status, column 9,
        // is left out, so the result of a preview can be compared with the rows before it although
        // their status changed.
        QStringList result;
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow item = entry(i);
            if (visibleOnly && item->isHidden())
                continue;
            result << QStringList{item->text(0), item->text(1), item->text(2), item->text(3),
                                  item->text(8)}
                          .join(QLatin1Char('|'));
        }
        return result;
    }
    // One column over the rows of the model from top to bottom, with those the filter hides. Many
    // tests compare column(9), the status, or column(3), the new name.
    QStringList column(int col)
    {
        QStringList result;
        for (int i = 0; i < entryCount(); ++i)
            result << entry(i)->text(col);
        return result;
    }
    // Clicks a column's entry in the header's context menu; false when the
    // entry was disabled.
    bool toggleColumn(const QString &text)
    {
        // The signal is what the header sends for a right click. The lines below look for the open
        // menu right after it, so the menu has to come up without blocking, and it is found among
        // the top-level windows by its object name.
        emit fileList()->header()->customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<QMenu *>(w);
                m && m->isVisible() && m->objectName() == QLatin1String("columnMenu"))
                menu = m;
        }
        if (!menu)
            return false;
        bool done = false;
        // A disabled entry is passed over and leaves done false. That is how a test sees that the
        // last visible column cannot be hidden.
        for (QAction *a : menu->actions()) {
            if (a->text() == text && a->isEnabled()) {
                a->trigger();
                done = true;
            }
        }
        // Triggering an action from code does not close the menu it sits in. Left open, it would
        // still be found as visible by the next call.
        menu->close();
        return done;
    }
    // Selects these file rows, as Ctrl+clicks do.
    void select(const QList<int> &rows)
    {
        // clear takes away the current row as well as the selection, and the rows are then
        // selected without making one current. A button that worked on the current row alone would
        // find none, so tests using this helper check work on the selection.
        QItemSelectionModel *selection = fileList()->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(fileList()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Picks a menu entry by the object name of its action, which does not change with the words
    // shown. The rule's dialog opens modally from trigger(), so a handler has to be waiting in
    // answers before this is called; when trigger() returns, the dialog has been dealt with.
    void triggerAddRule(const char *action)
    {
        const QList<QAction *> actions = child<QToolButton>("addRule")->menu()->actions();
        for (QAction *a : actions) {
            if (a->objectName() == QLatin1String(action)) {
                a->trigger();
                return;
            }
        }
        QFAIL("no such menu entry");
    }
    // Adds a Replace Text rule through the menu and its dialog; "before>after".
    void addReplaceRule(const QString &pair)
    {
        // The text up to the first '>' is what to look for, and the rest, with later '>' signs in
        // it, is what to put there. "_>-" turns _ into -, and "1>" has an empty second part and so
        // deletes each 1.
        const QString before = pair.section(QLatin1Char('>'), 0, 0);
        const QString after = pair.section(QLatin1Char('>'), 1);
        whenShown<BaseRuleDialog>(answers.get(), [before, after](BaseRuleDialog *dlg) {
            dlg->findChild<QLineEdit *>(QStringLiteral("leBefore"))->setText(before);
            dlg->findChild<QLineEdit *>(QStringLiteral("leAfter"))->setText(after);
            // Lets the rule work on the whole name with its suffix. Pairs such as "a.>c.", which
            // take in the dot before the suffix, count on it.
            dlg->findChild<QCheckBox *>(QStringLiteral("cbHandleSuffix"))->setChecked(true);
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("replaceTextRule");
    }
    // Adds an Add Text rule through the menu and its dialog, at the front of the name.
    void addPrefixRule(const QString &text)
    {
        // Text goes to the front because the dialog's other widgets are left at their defaults.
        // The text is captured by value, since the handler runs later, from inside the dialog's
        // own event loop.
        whenShown<BaseRuleDialog>(answers.get(), [text](BaseRuleDialog *dlg) {
            dlg->findChild<QLineEdit *>(QStringLiteral("leAddText"))->setText(text);
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("addTextRule");
    }
    // Each row as "subdirectory/name > new subdirectory/new name status".
    QStringList oldNewStatus()
    {
        // The top directory shows as "/", so its file a.txt gives "//a.txt > //X_a.txt 改名成功". A
        // directory row has an empty name and gives "/d/ > /X_d/ 改名成功". Both slashes come from
        // joining and belong in the expected texts.
        QStringList result;
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow row = entry(i);
            result << row->text(0) + QLatin1Char('/') + row->text(1) + QLatin1String(" > ") +
                          row->text(2) + QLatin1Char('/') + row->text(3) + QLatin1Char(' ') +
                          row->text(9);
        }
        return result;
    }
    QStringList ruleRows()
    {
        // A rule row as "type|name|description". The description holds the rule's settings, so
        // comparing these rows before and after a step shows a changed setting as well as a
        // changed order.
        QStringList result;
        for (int i = 0; i < ruleList()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = ruleList()->topLevelItem(i);
            result << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') +
                          item->text(2);
        }
        return result;
    }
    void doubleClickRule(int row)
    {
        QTreeWidgetItem *item = ruleList()->topLevelItem(row);
        // visualItemRect gives coordinates of the viewport, not of the tree widget, which also has
        // a header. The mouse events below go to the viewport for the same reason.
        const QRect rect = ruleList()->visualItemRect(item);
        // A double click is a click followed by a second press, as a mouse sends it.
        QTest::mouseClick(ruleList()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(ruleList()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // Sets the answer up first and presses the button after, because the box runs its own event
    // loop inside the click. A box without the wanted button is rejected, which counts as a no.
    // When there is nothing to rename no box comes up, and the step ends by itself.
    void execute(const QString &answer)
    {
        whenShown<QMessageBox>(answers.get(), [answer](QMessageBox *box) {
            if (QAbstractButton *b = buttonWithText(box, answer))
                b->click();
            else
                box->reject();
        });
        click("executeRename");
    }

    // Clicks undoRename and answers its box; returns the box's text.
    QString undo(const QString &answer)
    {
        // Filled by the handler as "title|text". It stays empty when no box came up, so a test can
        // check with isEmpty that the question was asked at all.
        QString text;
        whenShown<QMessageBox>(answers.get(), [answer, &text](QMessageBox *box) {
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            if (QAbstractButton *b = buttonWithText(box, answer))
                b->click();
            else
                box->reject();
        });
        click("undoRename");
        return text;
    }
    // Strips the "complete" mark of the only journal, as a killed execution leaves it.
    bool makeUnfinished()
    {
        // Expects exactly one journal, so the test has to clear stateHome and then execute once.
        // With none, or with several, it returns false rather than guess which one to change.
        const QStringList names = QDir(stateHome.journalDir()).entryList(QDir::Files);
        if (names.size() != 1)
            return false;
        QFile file(stateHome.journalDir() + QLatin1Char('/') + names.first());
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray text = file.readAll();
        // The mark has to be there before it is cut off. A journal with another ending is left as
        // it is, and the test fails at its check of the result.
        if (!text.endsWith("complete\n"))
            return false;
        // "complete" and its newline are 9 bytes. What remains is a journal whose entries are
        // whole and which lacks the closing mark.
        text.chop(9);
        // After readAll the position is at the old end of the file, and resize does not bring it
        // back. Without seek(0) the text would be written behind a gap of zero bytes. The
        // comparison with text.size() catches a short or failed write.
        return file.resize(0) && file.seek(0) && file.write(text) == text.size();
    }
    // A search of tree with one Replace Text rule, executed.
    // Drops local paths of tree (or full URLs) on the window.
    void dropOnWindow(const TestTree &tree, const QStringList &dropped)
    {
        QList<QUrl> urls;
        for (const QString &d : dropped)
            urls << (d.contains(QLatin1Char(':')) ? QUrl(d) : QUrl::fromLocalFile(tree.path(d)));
        // The events hold a pointer to this object and do not own it. It may live on the stack
        // because sendEvent returns after the event was handled.
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // Qt sends a drop to a widget that accepted the drag before, so the window's answer to the
        // enter event is checked first. sendEvent itself would deliver the drop without that.
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropEvent);
        idle();
    }
    // The same as triggerAddRule for the menu of the rule sets. Entries that open a dialog do so
    // inside trigger(), so the answers to their dialogs have to be set up before the call.
    void triggerRuleSetAction(const char *name)
    {
        const QList<QAction *> actions = child<QToolButton>("ruleSets")->menu()->actions();
        for (QAction *a : actions) {
            if (a->objectName() == QLatin1String(name)) {
                a->trigger();
                return;
            }
        }
        QFAIL("no such menu entry");
    }
    // 规则集 > 保存当前规则…, answering the name and, when asked, whether to overwrite.
    void savePresetAs(const QString &name, const QString &overwrite)
    {
        // The question about overwriting comes after the name was accepted, so its handler is set
        // up here, inside the first one, just before accept(). An empty overwrite text means that
        // no question is expected and none is answered. The texts are captured by value because
        // the handlers run after the lines that made them.
        whenShown<QInputDialog>(answers.get(), [this, name, overwrite](QInputDialog *input) {
            if (!overwrite.isEmpty()) {
                whenShown<QMessageBox>(answers.get(), [overwrite](QMessageBox *box) {
                    buttonWithText(box, overwrite)->click();
                });
            }
            input->setTextValue(name);
            input->accept();
        });
        triggerRuleSetAction("saveRuleSet");
    }
    // Picks path in a file chooser and accepts it. selectFile leaves the name
    // field alone while it has the focus, which it may or may not have yet:
    // the field is filled directly.
    static void chooseFile(QFileDialog *dlg, const QString &path)
    {
        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // QDialog::accept is public and virtual, while QFileDialog declares its own as protected.
        // Through the base class the call is allowed and still runs QFileDialog's version, which
        // checks the name and hands the file over.
        static_cast<QDialog *>(dlg)->accept(); // QFileDialog hides it
    }
    // Answers every box from now on with the button `answer` (or accepts it),
    // keeping each box's text.
    void keepAnswering(const QString &answer, QStringList *texts)
    {
        // One handler answers one box, so each registers the next. texts is a pointer to a list of
        // the caller, which has to live as long as boxes may come up.
        whenShown<QMessageBox>(answers.get(), [this, answer, texts](QMessageBox *box) {
            texts->append(box->text());
            // Done before the button is pressed, because the press can open the next box before it
            // returns.
            keepAnswering(answer, texts);
            if (QAbstractButton *b = buttonWithText(box, answer))
                b->click();
            else
                box->accept();
        });
    }
    // One column of the rule list. Column 2 is the description, which loadPreset compares with
    // that of the rule it stored.
    QStringList ruleColumn(int col)
    {
        QStringList result;
        for (int i = 0; i < ruleList()->topLevelItemCount(); ++i)
            result << ruleList()->topLevelItem(i)->text(col);
        return result;
    }
    // The common start of the undo tests: search the tree, add one replacing rule, execute and say
    // yes. It leaves one new journal behind if there was something to rename.
    void executeReplace(const TestTree &tree, const QString &rule)
    {
        search(tree.path());
        addReplaceRule(rule);
        execute(QStringLiteral("是"));
    }

private slots:
    void liveDefaultsOnAndIsRemembered()
    {
        // A window started without a configuration file previews by itself.
        window.reset();
        // init has already built a window and newWindow has switched its live preview off. That
        // window went away through reset, not close, and the check below counts on nothing having
        // been saved by it.
        QFile::remove(QStringLiteral("quorlin.cfg"));
        window = std::make_unique<MainWindow>();
        QVERIFY(child<QCheckBox>("livePreview")->isChecked());
        QCOMPARE(child<QCheckBox>("livePreview")->text(), QStringLiteral("自动预览"));
        child<QCheckBox>("livePreview")->setChecked(false);
        // close is what writes the settings. The window built after it reads the unchecked box
        // from them.
        window->close();
        window = std::make_unique<MainWindow>();
        QVERIFY(!child<QCheckBox>("livePreview")->isChecked());
        newWindow();
    }

    void livePreviewFollowsEveryChange()
    {
        TestTree tree;
        QVERIFY(tree.make({"b_2.txt", "a_1.txt", "c_3.txt"}));
        search(tree.path());
        // Switched on after the search, because newWindow turns the live preview off for the other
        // tests.
        child<QCheckBox>("livePreview")->setChecked(true);
        auto *controller = window->findChild<RenameController *>();
        // Collects the lines the controller sends to the status bar. The part about a burst of
        // changes counts the previews by them.
        QSignalSpy said(controller, &RenameController::status);

        // A new rule: the new names show without a click.
        addReplaceRule(QStringLiteral("_>-"));
        idle();
        QCOMPARE(column(3), (QStringList{"a-1.txt", "b-2.txt", "c-3.txt"}));
        QCOMPARE(column(9), QStringList(3, QStringLiteral("预览")));

        // A numbering follows the order the rows are shown in, at once.
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            // OK on the untouched dialog adds a numbering with its default settings. The test
            // needs no particular number, just one that depends on the place of the row.
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("addNumberRule");
        idle();
        const QStringList ascending = column(3);
        fileList()->sortByColumn(1, Qt::DescendingOrder);
        idle();
        QCOMPARE(column(1), (QStringList{"c_3.txt", "b_2.txt", "a_1.txt"}));
        QStringList descending = column(3);
        // Turned round, both lists stand in the order a, b, c. If the numbers stuck to the files,
        // the lists would now be equal. They follow the rows, so a_1.txt has the first number in
        // one list and the third in the other, and the lists have to differ.
        std::reverse(descending.begin(), descending.end());
        QVERIFY2(descending != ascending, qPrintable(descending.join(',')));

        // A burst of changes (typing into the filter) runs one preview.
        said.clear();
        // Four changes without the event loop running between them, as with fast typing. The last
        // text differs from the one before it, so there is something to preview when the events
        // are handled.
        for (const char *typed : {"a", "a_", "a_1", "a_"})
            child<QLineEdit>("filterText")->setText(QLatin1String(typed));
        idle();
        int previews = 0;
        // Counts the lines that begin a preview's summary; a bool adds 0 or 1. Other lines, such
        // as those of the filter, are left out of the count.
        for (const QList<QVariant> &signal : std::as_const(said))
            previews += signal.first().toString().startsWith(QStringLiteral("预览："));
        QCOMPARE(previews, 1);

        // Removing the rules brings the old names back.
        while (ruleList()->topLevelItemCount() > 0) {
            // deleteRule works on the chosen rule, so the top one is made current again on every
            // round. The loop ends because each click shortens the list by one.
            ruleList()->setCurrentItem(ruleList()->topLevelItem(0));
            click("deleteRule");
        }
        idle();
        QCOMPARE(column(3), column(1));
        // Without rules the rows show what was found, and so does the status
        // bar: no preview line of rules that are gone.
        QCOMPARE(column(9), QStringList(3, QStringLiteral("原始")));
        QVERIFY2(statusLine().startsWith(QStringLiteral("名称过滤：显示 ")), qPrintable(statusLine()));
    }

    // A new search shows its rows from the top, and the progress of a long
    // step fits its bar on one line.
    void searchShowsTheTopAndProgressFits()
    {
        TestTree tree;
        // Enough rows to reach beyond the height of the list, so that there is something to
        // scroll.
        for (int i = 0; i < 300; ++i)
            QVERIFY(tree.file(QStringLiteral("f%1.txt").arg(i)));
        search(tree.path());
        fileList()->scrollToBottom();
        // Makes sure that the list really was scrolled down. Without this the check for 0 after
        // the second search would also pass on a list too short to scroll.
        QVERIFY(fileList()->verticalScrollBar()->value() > 0);
        click("findFile");
        QCOMPARE(fileList()->verticalScrollBar()->value(), 0);
        auto *bar = child<QProgressBar>("taskProgress");
        const QString longest = QStringLiteral("改名 100000 / 100000");
        // Measured with the bar's own font, so the check holds for whatever font the system puts
        // in. The width has to be greater than the text, not equal, to leave room for the frame.
        QVERIFY(bar->minimumWidth() > bar->fontMetrics().horizontalAdvance(longest));
    }

    // Two executions, then Ctrl+Z twice: each undo takes back the latest
    // execution of the list still done, and the rows follow.
    void undoSeveralExecutions()
    {
        // Journals of earlier tests would keep the undo button enabled and add executions to take
        // back. The last check, that the button is disabled, needs a history holding just the two
        // executions made here.
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt"}));
        search(tree.path());
        addPrefixRule(QStringLiteral("x_"));
        execute(QStringLiteral("是"));
        QCOMPARE(tree.entries(), (QStringList{"x_a.txt", "x_b.txt"}));
        // The same rule runs on the names the first execution left, so a.txt goes to x_a.txt and
        // then to x_x_a.txt. Each execution has its own journal.
        execute(QStringLiteral("是"));
        QCOMPARE(tree.entries(), (QStringList{"x_x_a.txt", "x_x_b.txt"}));
        QVERIFY(child<QToolButton>("undoRename")->isEnabled());
        undo(QStringLiteral("是"));
        QCOMPARE(tree.entries(), (QStringList{"x_a.txt", "x_b.txt"}));
        QCOMPARE(column(9), QStringList(2, QStringLiteral("已撤销")));
        QVERIFY(child<QToolButton>("undoRename")->isEnabled());
        undo(QStringLiteral("是"));
        QCOMPARE(tree.entries(), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(column(9), QStringList(2, QStringLiteral("已撤销")));
        // Both journals are undone now, and an undone one is not offered again.
        QVERIFY(!child<QToolButton>("undoRename")->isEnabled());
        // The rows stand for the entries where they are now.
        click("previewRename");
        // One prefix and not two: the preview starts from a.txt, the name that is on disk after
        // both undos.
        QCOMPARE(column(3), (QStringList{"x_a.txt", "x_b.txt"}));
    }

    // 撤销历史… lists the journals, latest first, and undoes the one chosen;
    // a journal undone already cannot be chosen.
    void undoFromHistory()
    {
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt"}));
        search(tree.path());
        addPrefixRule(QStringLiteral("x_"));
        // The filter limits what an execution takes. With "a" the first one renames a.txt and with
        // "b" the second renames b.txt, which gives two journals of one entry each that can be
        // undone apart from one another.
        child<QLineEdit>("filterText")->setText(QStringLiteral("a"));
        execute(QStringLiteral("是"));
        child<QLineEdit>("filterText")->setText(QStringLiteral("b"));
        execute(QStringLiteral("是"));
        QCOMPARE(tree.entries(), (QStringList{"x_a.txt", "x_b.txt"}));
        QStringList listed;
        bool undoableOlder = false;
        // The handler runs while click("undoHistory") below is still waiting, so it may fill local
        // variables by reference. It notes rows and states for checks made after the dialog is
        // gone.
        whenShown<UndoHistoryDlg>(answers.get(), [&](UndoHistoryDlg *dlg) {
            auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("journalList"));
            // Columns 1 to 3 are the state of the journal, the number of its entries and the
            // directory. Column 0 is not compared.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(1) + QLatin1Char('|') +
                              list->topLevelItem(i)->text(2) + QLatin1Char('|') +
                              list->topLevelItem(i)->text(3);
            list->setCurrentItem(list->topLevelItem(1)); // the older one
            auto *undo = dlg->findChild<QPushButton *>(QStringLiteral("undoChosen"));
            undoableOlder = undo->isEnabled();
            undo->click();
        });
        // The question comes from the undo button inside the history dialog. Its handler waits
        // beside that of the dialog; the two do not get in each other's way because they wait for
        // different types of window.
        whenShown<QMessageBox>(answers.get(), [](QMessageBox *box) {
            buttonWithText(box, QStringLiteral("是"))->click();
        });
        click("undoHistory");
        // Taken from the journal's own text, so the check does not repeat the wording of the
        // state.
        const QString done = HJournal::stateText(HJournal::State::Complete);
        QCOMPARE(listed, (QStringList{done + "|1 项|" + tree.path(), done + "|1 项|" + tree.path()}));
        QVERIFY(undoableOlder);
        // The older execution is taken back while the later one stays: a.txt has its name again
        // and x_b.txt keeps the new one.
        QCOMPARE(tree.entries(), (QStringList{"a.txt", "x_b.txt"}));
        QVERIFY2(statusLine().startsWith(QStringLiteral("撤销：已撤销 1 项")), qPrintable(statusLine()));
        // Undone, it can no longer be chosen.
        bool undoableAgain = true;
        whenShown<UndoHistoryDlg>(answers.get(), [&](UndoHistoryDlg *dlg) {
            auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("journalList"));
            list->setCurrentItem(list->topLevelItem(1));
            undoableAgain = dlg->findChild<QPushButton *>(QStringLiteral("undoChosen"))->isEnabled();
            dlg->reject();
        });
        click("undoHistory");
        QVERIFY(!undoableAgain);
    }

    // The status bar says what the last step did, from the moment it starts.
    void statusFollowsEachStep()
    {
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
        search(tree.path());
        // Kept whole for the last check of this test, where the line of the search has to come
        // back word for word after the last rule is deleted.
        const QString searched = statusLine();
        QVERIFY2(searched.startsWith(QStringLiteral("查找：找到 3 项，显示 3 项")),
                 qPrintable(searched));
        child<QCheckBox>("livePreview")->setChecked(true);
        addPrefixRule(QStringLiteral("x_"));
        idle();
        QVERIFY2(statusLine().startsWith(QStringLiteral("预览：3 项将改名")), qPrintable(statusLine()));
        auto *controller = window->findChild<RenameController *>();
        // Created after the preview, so the first line it records is the first one of the
        // execution.
        QSignalSpy said(controller, &RenameController::status);
        execute(QStringLiteral("是"));
        QVERIFY(!said.isEmpty());
        // The first signal of a step is the line saying that it is running. The final counts
        // replace it when the step ends, which is why the label alone could not show this.
        QCOMPARE(said.first().first().toString(), QStringLiteral("执行：进行中…"));
        QVERIFY2(statusLine().startsWith(QStringLiteral("执行：改名成功 3 项")), qPrintable(statusLine()));
        said.clear();
        undo(QStringLiteral("是"));
        QVERIFY(!said.isEmpty());
        QCOMPARE(said.first().first().toString(), QStringLiteral("撤销：进行中…"));
        QVERIFY2(statusLine().startsWith(QStringLiteral("撤销：已撤销 3 项")), qPrintable(statusLine()));
        // The last rule deleted: the rows are as found, and the status says
        // what the search said of them.
        ruleList()->setCurrentItem(ruleList()->topLevelItem(0));
        // With the live preview on, deleting the last rule leaves nothing to preview. The rows go
        // back to the state of the search and the status line with them.
        click("deleteRule");
        idle();
        QCOMPARE(column(9), QStringList(3, QStringLiteral("原始")));
        QCOMPARE(statusLine(), searched);
    }

    // A live preview works on copies of the rows' records that it keeps from
    // one preview to the next (the first from the search): they must follow
    // every change of the rows' order and every move of their entries.
    void livePreviewKeepsUpWithTheRows()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt", "d.txt"}));
        // Switched on before the search, unlike in the test above, so that the search itself
        // already prepares the copies for the first preview.
        child<QCheckBox>("livePreview")->setChecked(true);
        search(tree.path());
        // Every row's old name is its entry on disk and its new name the
        // prefix, then (numbered) the row's place counted from 1.
        auto check = [this, &tree](bool numbered, const char *after) {
            idle();
            for (int i = 0; i < entryCount(); ++i) {
                const FileRow item = entry(i);
                const QString old = item->text(1);
                QString made = item->text(3);
                QString digits;
                if (numbered) {
                    // The digits are gathered and then taken out of the name, so the check does
                    // not depend on where the numbering puts them. In row 0 a new name made of
                    // "xd.txt" and the number 1 leaves "xd.txt" and "1". This needs old names
                    // without digits, as a to d are.
                    for (const QChar c : std::as_const(made)) {
                        if (c.isDigit())
                            digits += c;
                    }
                    made.remove(QRegularExpression(QStringLiteral("\\d")));
                }
                const QString row = QStringLiteral("%1, row %2: %3 > %4")
                                        .arg(QLatin1String(after))
                                        .arg(i)
                                        .arg(old, item->text(3));
                // The files lie directly in the top directory, so the name is also the path. A
                // copy that missed a move on disk would show an old name that is no longer there.
                QVERIFY2(tree.exists(old), qPrintable(row));
                QVERIFY2(made == QLatin1Char('x') + old, qPrintable(row));
                QVERIFY2(!numbered || digits.toInt() == i + 1, qPrintable(row));
                QVERIFY2(item->text(9) == QStringLiteral("预览"), qPrintable(row));
            }
        };
        addPrefixRule(QStringLiteral("x"));
        check(false, "the first preview, on the search's copies");
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("addNumberRule");
        check(true, "a second rule");
        // Row 0 moves down and the order becomes b, a, c, d. The numbers have to follow the new
        // places, not the files they were given to before.
        select({0});
        click("moveDownFileItem");
        check(true, "a row moved down");
        fileList()->sortByColumn(ColName, Qt::DescendingOrder);
        check(true, "sorted by name");
        // Sorted by name downwards the rows are d, c, b, a, so row 1 is c.txt. After its removal
        // d, b, a remain, the order the last line of the test expects to find again.
        select({1});
        click("deleteFileItem");
        QCOMPARE(entryCount(), 3);
        check(true, "a row deleted");

        execute(QStringLiteral("是"));
        QCOMPARE(column(9), QStringList(3, QStringLiteral("改名成功")));
        // The entries have their new names: the next preview starts from them.
        ruleList()->setCurrentItem(ruleList()->topLevelItem(1));
        click("deleteRule");
        check(false, "the execution");
        // A text that is not empty shows that the undo asked its question, so the undo did run.
        QCOMPARE(undo(QStringLiteral("是")).isEmpty(), false);
        // Any change previews again: a filter that leaves every row.
        child<QLineEdit>("filterText")->setText(QStringLiteral(".txt"));
        check(false, "the undo");
        QCOMPARE(column(1), (QStringList{"d.txt", "b.txt", "a.txt"}));
    }

    void statusSortsRefusalsFirst()
    {
        TestTree tree;
        QVERIFY(tree.make({"a1.txt", "b1.txt", "c.txt", "d1.txt"}));
        search(tree.path());
        // a1 would take c.txt, which stays: the one refused row, third by name.
        addReplaceRule(QStringLiteral("1>"));
        addReplaceRule(QStringLiteral("a>c"));
        click("previewRename");
        fileList()->sortByColumn(ColName, Qt::DescendingOrder);
        // By name downwards the rows are d1, c, b1, a1. The refused row starts at the bottom, so
        // the ascending sort by status has to carry it all the way to the top.
        QCOMPARE(column(9).at(3), QStringLiteral("名称冲突"));
        fileList()->sortByColumn(ColStatus, Qt::AscendingOrder);
        QCOMPARE(column(9).first(), QStringLiteral("名称冲突"));
        fileList()->sortByColumn(ColStatus, Qt::DescendingOrder);
        QCOMPARE(column(9).last(), QStringLiteral("名称冲突"));
    }

    void cancelledStepsLeaveNothingBehind_data()
    {
        QTest::addColumn<int>("after"); // renames of the execution before the cancel
        QTest::newRow("at the first rename") << 1;
        QTest::newRow("a third of the way") << 700;
        QTest::newRow("near the end") << 1990;
    }
    // Stops an execution of 2000 renames at a set place and checks that list, status bar and disk
    // agree. Then it takes the execution back, with a stop on the way for the longer runs, and
    // expects the tree as it was at the start.
    void cancelledStepsLeaveNothingBehind()
    {
        QFETCH(int, after);
        stateHome.clear();
        TestTree tree;
        QStringList names;
        // The names differ from the new ones in one sign: f_12.txt becomes f-12.txt. TestTree
        // writes the name of a file into it as its contents, so a file can be recognised after it
        // moved.
        for (int i = 0; i < 2000; ++i)
            names << QStringLiteral("f_%1.txt").arg(i);
        QVERIFY(tree.make(names));
        const QStringList before = tree.entries();
        search(tree.path());
        addReplaceRule(QStringLiteral("_>-"));
        auto *controller = window->findChild<RenameController *>();

        // The window's thread goes on answering a timer while the step runs.
        int ticks = 0;
        QTimer timer;
        // Each tick has to come from the event loop of the window's thread. If the execution ran
        // in that thread without letting events through, ticks would stay at 0.
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
        g_cancelling = controller;
        // The three globals are set before the hook is installed, because the hook reads them from
        // the step's own thread as soon as the step begins.
        g_renamesLeft = after;
        g_cancelAnswered = false;
        HJournal::setTestHook(cancelFromWindow);
        execute(QStringLiteral("是"));
        // Removed as soon as the step has ended, so that the hook does not count renames of a
        // later step it was not set up for.
        HJournal::setTestHook(nullptr);
        QVERIFY(g_cancelAnswered);
        QVERIFY(ticks > 0);

        // Every row says where its entry is; nothing under a temporary name.
        const QStringList status = column(9);
        QVERIFY(status.contains(QStringLiteral("已取消")));
        for (int i = 0; i < entryCount(); ++i) {
            const QString old = entry(i)->text(1);
            const QString now = entry(i)->text(3);
            // A row that says it was renamed has its entry under the new name; a cancelled row
            // still has it under the old one. The next check admits no third state.
            const QString where = status.at(i) == QStringLiteral("改名成功") ? now : old;
            QVERIFY2(status.at(i) == QStringLiteral("改名成功") ||
                         status.at(i) == QStringLiteral("已取消"),
                     qPrintable(status.at(i)));
            // The contents are the name the file was made with. For a renamed f_12.txt this reads
            // f-12.txt and expects "f_12.txt" in it, so a file that ended up under the name of
            // another would be noticed.
            QVERIFY2(tree.read(where) == old.toUtf8(), qPrintable(where));
        }
        for (const QString &entry : tree.entries())
            QVERIFY2(!entry.startsWith(QLatin1String(".zelvane-")), qPrintable(entry));
        QVERIFY(statusLine().contains(QStringLiteral("已取消")));
        // The number of entries the undo has to bring back, counted from the rows. It is compared
        // with the counts the undo itself reports.
        const int renamed = int(status.count(QStringLiteral("改名成功")));
        // The undo counts the entries it gave back, each run its own.
        const auto undoneNow = [this] {
            // Reads the number out of the undo's summary. -1 stands for a line of another form, so
            // a missing summary cannot be taken for an undo of 0 entries.
            const QRegularExpression said(QStringLiteral("^撤销：已撤销 (\\d+) 项"));
            const QRegularExpressionMatch match = said.match(statusLine());
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        int undone = 0;

        // The undo, itself stopped once where there is more than one entry to
        // take back, and then run to its end, restores the tree.
        if (after > 2) {
            // The undo is stopped at its second rename. The runs cancelled at 700 and 1990 have
            // enough entries for that; the one cancelled at the first rename leaves this part out.
            g_renamesLeft = 2;
            g_cancelAnswered = false;
            HJournal::setTestHook(cancelFromWindow);
            undo(QStringLiteral("是"));
            HJournal::setTestHook(nullptr);
            QVERIFY(g_cancelAnswered);
            QVERIFY2(statusLine().contains(QStringLiteral("已取消")), qPrintable(statusLine()));
            // Some entries still have their new names, so the stop really came before the end and
            // the second undo has work left.
            QVERIFY(tree.entries() != before);
            undone = undoneNow();
            // The stopped undo reports the entries it brought back itself, fewer than were
            // renamed. The number is kept to be added to that of the second run.
            QVERIFY2(undone >= 0 && undone < renamed, qPrintable(statusLine()));
        }
        undo(QStringLiteral("是"));
        // The controller goes away with its window after the test. The global must not keep
        // pointing at it.
        g_cancelling = nullptr;
        QCOMPARE(tree.entries(), before);
        QVERIFY2(undoneNow() >= 0, qPrintable(statusLine()));
        // The second run counts its own entries and not those of the first. Together the two have
        // to give the number of renamed rows; without a stopped undo the first part is 0.
        QCOMPARE(undone + undoneNow(), renamed);
        // Rows the execution never reached still say so.
        const QStringList afterUndo = column(9);
        for (int i = 0; i < afterUndo.size(); ++i) {
            // A row that was renamed is now marked as undone, through one undo or two. A row the
            // execution did not reach keeps its cancelled mark, since there was nothing to take
            // back for it.
            QCOMPARE(afterUndo.at(i), status.at(i) == QStringLiteral("改名成功")
                                          ? QStringLiteral("已撤销")
                                          : QStringLiteral("已取消"));
        }
        for (const QString &name : std::as_const(names))
            QCOMPARE(tree.read(name), name.toUtf8());
    }

    void cancelledSearchKeepsTheList()
    {
        TestTree tree;
        QVERIFY(tree.make({"x.txt"}));
        search(tree.path());
        TestTree big;
        QStringList many;
        // i % 50 spreads the 3000 files over the directories d0 to d49, 60 in each, so that the
        // search has enough to do for the key press to come in time.
        for (int i = 0; i < 3000; ++i)
            many << QStringLiteral("d%1/f%2").arg(i % 50).arg(i);
        QVERIFY(big.make(many));
        auto *controller = window->findChild<RenameController *>();
        child<QLineEdit>("topPath")->setText(big.path());
        // Pressed directly and not through click(), which would wait for the end of the search.
        // The checks below and the Escape key need it to be still running.
        child<QToolButton>("findFile")->click();
        // While a step runs the controller is locked and the search button disabled, so no second
        // step can be started over the first.
        QVERIFY(controller->isLocked());
        QVERIFY(!child<QToolButton>("findFile")->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        idle();
        QVERIFY(child<QToolButton>("findFile")->isEnabled());
        // Stopped, the list stays as it was; or the search had already ended.
        if (statusLine().contains(QStringLiteral("已取消")))
            QCOMPARE(column(1), QStringList{"x.txt"});
        else
            QCOMPARE(entryCount(), 3000 + 50);
    }

    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        // Read before the change below, otherwise there would be nothing to go back to at the end.
        startDir = QDir::currentPath();
        // The window reads and writes ./quorlin.cfg: keep it out of the source tree.
        QVERIFY(QDir::setCurrent(workDir.path()));
    }
    void init()
    {
        // Both places the window reads settings from are emptied before the window is built,
        // because it reads them when it is constructed. The journals are left alone; tests that
        // depend on them clear stateHome themselves.
        QFile::remove(QStringLiteral("quorlin.cfg"));
        stateHome.clearConfig(); // every test starts with the window's defaults
        answers = std::make_unique<QObject>();
        newWindow();
    }
    void cleanup()
    {
        // The answers go first. A handler still waiting at the end of a test is dropped with its
        // scope and cannot answer a window of the next test or touch this window while it is being
        // destroyed.
        answers.reset();
        window.reset();
    }
    // The directory has to be left before workDir removes it in its destructor.
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    void form()
    {
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Zelvane批量文件改名"));
        QCOMPARE(window->size(), QSize(1038, 660));
        QCOMPARE(window->font().family(), QStringLiteral("微软雅黑"));
        QCOMPARE(window->font().pointSize(), 10);
        QVERIFY(window->acceptDrops());
        QVERIFY(!window->windowIcon().isNull());
        // The two fields refuse drops themselves so that a folder dropped on them goes to the
        // window behind them, which searches it. A line edit that took the drop would insert the
        // URL as text.
        QVERIFY(!child<QLineEdit>("topPath")->acceptDrops());
        QVERIFY(!child<QLineEdit>("filterText")->acceptDrops());

        QComboBox *target = child<QComboBox>("renameTarget");
        QCOMPARE(target->count(), 3);
        QCOMPARE(target->itemText(0), QStringLiteral("文件"));
        QCOMPARE(target->itemText(1), QStringLiteral("目录"));
        QCOMPARE(target->itemText(2), QStringLiteral("文件和目录"));
        // The label reads before the combo it names.
        auto *targetLabel = child<QLabel>("label_2");
        QCOMPARE(targetLabel->text(), QStringLiteral("改名对象："));
        QCOMPARE(targetLabel->buddy(), target);
        QLayout *targetRow = child<QLayout>("horizontalLayout_2");
        // The label and its combo box stand side by side in the row, with nothing between them:
        // the combo's index is one more than the label's.
        QCOMPARE(targetRow->indexOf(targetLabel) + 1, targetRow->indexOf(target));
        QCOMPARE(child<QSpinBox>("pathDepth")->maximum(), 9999);

        // The order of the columns is a contract for the other tests, which read the rows by
        // number. A column put in or moved here shifts the numbers used with text(), column() and
        // toolTip().
        const QStringList fileHeaders{"子目录",   "文件名",   "新子目录", "新文件名", "大小",
                                      "修改时间", "创建时间", "目录",     "深度",     "状态"};
        QCOMPARE(fileList()->model()->columnCount(), fileHeaders.size());
        for (int c = 0; c < fileHeaders.size(); ++c)
            QCOMPARE(fileList()->model()->headerData(c, Qt::Horizontal).toString(), fileHeaders.at(c));
        QVERIFY(fileList()->isSortingEnabled());
        QCOMPARE(fileList()->header()->defaultSectionSize(), 200);
        QCOMPARE(fileList()->header()->minimumSectionSize(), 80);
        // File rows change their place through buttons and keys and not by dragging. The rule list
        // below is the one that takes internal moves.
        QCOMPARE(fileList()->dragDropMode(), QAbstractItemView::NoDragDrop);
        QCOMPARE(fileList()->selectionMode(), QAbstractItemView::ExtendedSelection);

        const QStringList ruleHeaders{"规则类型", "规则名称", "描述"};
        QCOMPARE(ruleList()->columnCount(), ruleHeaders.size());
        for (int c = 0; c < ruleHeaders.size(); ++c)
            QCOMPARE(ruleList()->headerItem()->text(c), ruleHeaders.at(c));
        QVERIFY(!ruleList()->isSortingEnabled());
        QCOMPARE(ruleList()->header()->defaultSectionSize(), 120);
        // A splitter shares the height between the lists.
        auto *splitter = child<QSplitter>("splitter");
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        QCOMPARE(splitter->count(), 2);
        QVERIFY(splitter->widget(0)->isAncestorOf(fileList()));
        QVERIFY(splitter->widget(1)->isAncestorOf(ruleList()));
        QCOMPARE(ruleList()->dragDropMode(), QAbstractItemView::InternalMove);

        QToolButton *addRule = child<QToolButton>("addRule");
        QCOMPARE(addRule->popupMode(), QToolButton::InstantPopup);
        QVERIFY(addRule->menu());
        QStringList entries;
        const QList<QAction *> actions = addRule->menu()->actions();
        // A separator counts as "-", so the comparison covers the grouping of the menu as well as
        // the order of its entries. The object names compared here are those that triggerAddRule
        // looks for.
        for (QAction *a : actions)
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(entries,
                 (QStringList{"addTextRule", "addNumberRule", "addTimeRule", "addInfoRule", "-",
                              "removeTextRule", "-", "replaceTextRule", "-", "moveTextRule", "-",
                              "changeCaseRule", "convertTextRule", "-", "fromListRule"}));
        QToolButton *about = child<QToolButton>("about");
        QCOMPARE(about->popupMode(), QToolButton::InstantPopup);
        QVERIFY(about->menu());
        QCOMPARE(about->menu()->actions().size(), 1);
        QCOMPARE(about->menu()->actions().first()->objectName(), QStringLiteral("aboutMe"));
        QVERIFY(window->findChild<QStatusBar *>(QStringLiteral("statusbar")));
    }

    // The expected rows have the form rows() gives: old subdirectory, old name, new subdirectory,
    // new name, depth. After a search the new values repeat the old ones. An entry that ends in a
    // slash makes a directory.
    void search_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("expected");

        // By subdirectory, then by name, in natural order: the top's own entries
        // first, a directory before what lies below it, numbers as numbers.
        QTest::newRow("files") << QStringList{"y.txt", "x.txt", "b/fb.txt", "a/fa.txt"} << 0
                               << QStringList{"/|x.txt|/|x.txt|1", "/|y.txt|/|y.txt|1",
                                              "/a|fa.txt|/a|fa.txt|2", "/b|fb.txt|/b|fb.txt|2"};
        // A directory shows its own path in the first column and leaves the name empty. /a/c comes
        // before /b because the order goes by the path, and its depth is 2.
        QTest::newRow("directories") << QStringList{"x.txt", "b/", "a/c/", "a/"} << 1
                                     << QStringList{"/a||/a||1", "/a/c||/a/c||2", "/b||/b||1"};
        QTest::newRow("files and directories")
            << QStringList{"b/x.txt", "b/a/", "a.txt"} << 2
            << QStringList{"/|a.txt|/|a.txt|1", "/b||/b||1", "/b|x.txt|/b|x.txt|2",
                           "/b/a||/b/a||2"};
        // Compared as plain text, DSC_10 would stand before dsc_2 and the directory 10 before 9.
        // Here the digits count as numbers and upper and lower case as the same letter: 1, 2, 10
        // and 9, 10.
        QTest::newRow("numbers as numbers, case aside")
            << QStringList{"DSC_10.jpg", "dsc_2.jpg", "DSC_1.jpg", "10/a", "9/a"} << 0
            << QStringList{"/|DSC_1.jpg|/|DSC_1.jpg|1", "/|dsc_2.jpg|/|dsc_2.jpg|1",
                           "/|DSC_10.jpg|/|DSC_10.jpg|1", "/9|a|/9|a|2", "/10|a|/10|a|2"};
        QTest::newRow("chinese and deeper")
            << QStringList{"照片/2020/一.jpg", "照片/二.jpg"} << 0
            << QStringList{"/照片|二.jpg|/照片|二.jpg|2", "/照片/2020|一.jpg|/照片/2020|一.jpg|3"};
    }
    void search()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, target);
        QFETCH(QStringList, expected);
        TestTree tree;
        QVERIFY(tree.make(entries));

        // Set before the search, because the target decides which entries become rows: 0 files, 1
        // directories, 2 both.
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        search(tree.path());
        QCOMPARE(rows(), expected);
        // The arrow in the header has to agree with the order of the rows: ascending by the
        // subdirectory column.
        QCOMPARE(fileList()->header()->sortIndicatorSection(), 0);
        QCOMPARE(fileList()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The same order as zelvane-cli's, from the same code.
        HSearchSettings mgr;
        // The same search made by calling the engine without the window. Both lists are brought to
        // the form "subdirectory|name" and have to agree row by row, which fails if the window
        // sorted by a rule of its own.
        mgr.topPath = tree.path();
        mgr.renameTarget = target;
        QStringList engineOrder;
        for (const auto &record : HRun::search(mgr).records)
            engineOrder << HRun::shownPath(record->oldPath()) + '|' + record->oldName();
        QStringList windowOrder;
        for (int i = 0; i < entryCount(); ++i)
            windowOrder << entry(i)->text(0) + '|' +
                               entry(i)->text(1);
        QCOMPARE(windowOrder, engineOrder);
        for (const QString &top : column(7))
            QCOMPARE(top, tree.path());
        for (const QString &status : column(9))
            QCOMPARE(status, QStringLiteral("原始"));
    }

    void searchShowsSizeAndTimes()
    {
        TestTree tree;
        // A fixed local time, so that the text of the modified column can be written out in the
        // check. The contents have five bytes, which the size column shows as a plain number.
        const QDateTime modified(QDate(2021, 4, 8), QTime(13, 5, 9));
        QVERIFY(tree.file(QStringLiteral("x.txt"), "12345", modified));
        search(tree.path());
        QCOMPARE(entryCount(), 1);
        FileRow row = entry(0);
        QCOMPARE(row->text(4), QStringLiteral("5"));
        QCOMPARE(row->text(5), QStringLiteral("2021-04-08 13:05:09"));
        // The time of creation cannot be set by the test, so the expected text is read from the
        // file. Where the file system keeps no such time QFileInfo gives an invalid date, whose
        // text is empty, and the column has to be empty as well.
        const QDateTime born = QFileInfo(tree.path("x.txt")).fileTime(QFileDevice::FileBirthTime);
        QCOMPARE(row->text(6), born.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    void searchSettingsReachTheEngine()
    {
        TestTree tree;
        QVERIFY(tree.make({"x.txt", "a/y.txt", "a/b/z.txt"}));
        // Typed with a trailing separator, and where backslashes separate, with those.
        QString top = tree.path() + QLatin1Char('/');
        if (HFileSystem::isSeparator(QLatin1Char('\\')))
            top.replace(QLatin1Char('/'), QLatin1Char('\\'));
        child<QLineEdit>("topPath")->setText(top);
        // Nobody presses the search button in this test: a change of an option starts the search
        // by itself, and idle waits for it.
        child<QCheckBox>("limitDepth")->setChecked(true); // depth 0: no limit yet
        idle();
        QCOMPARE(entryCount(), 3);
        // x.txt lies at depth 1, a/y.txt at 2 and a/b/z.txt at 3. A limit of 2 keeps the first
        // two.
        child<QSpinBox>("pathDepth")->setValue(2);
        idle();
        QCOMPARE(column(1), (QStringList{"x.txt", "y.txt"}));
        const HSearchSettings &path = window->findChild<RenameController *>()->searchSettings();
        // The settings hold the path without the separator typed at its end and with forward
        // slashes, so it equals the path of the tree.
        QCOMPARE(path.topPath, tree.path());
        QVERIFY(path.limitDepth);
        QCOMPARE(path.pathDepth, 2);
        child<QCheckBox>("limitDepth")->setChecked(false);
        idle();
        QCOMPARE(entryCount(), 3);
        child<QComboBox>("renameTarget")->setCurrentIndex(1);
        // Changing the target searches again too. The rows are now the directories, and both
        // levels appear because the depth limit was taken off before.
        idle();
        QCOMPARE(column(0), (QStringList{"/a", "/a/b"}));
        QCOMPARE(window->findChild<RenameController *>()->searchSettings().renameTarget, 1);
    }

    void searchOfNothing_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("said"); // FILE: the path searched
        // An empty path is no error: the summary of a search that found nothing appears. The other
        // two rows name the reason and the path.
        QTest::newRow("empty") << QString() << "查找：找到 0 项，显示 0 项（";
        QTest::newRow("missing") << QStringLiteral("/no/such/zelvane/dir")
                                 << "目录不存在：/no/such/zelvane/dir";
        QTest::newRow("a file") << QStringLiteral("FILE") << "不是目录：FILE";
    }
    void searchOfNothing()
    {
        QFETCH(QString, top);
        QFETCH(QString, said);
        TestTree tree;
        QVERIFY(tree.make({"x.txt"}));
        search(tree.path());
        // One row is there before the search that finds nothing, so the 0 after it shows that the
        // old rows were taken away.
        QCOMPARE(entryCount(), 1);
        // The usual colour is read before anything went wrong, to compare with later.
        const QColor normal = child<QLabel>("statusSummary")->palette().color(QPalette::WindowText);
        const QString path = top == QLatin1String("FILE") ? tree.path("x.txt") : top;
        search(path);
        QCOMPARE(entryCount(), 0);
        // A directory that cannot be searched says so, in red; the next search
        // that runs speaks in the usual colour again.
        const QString message = statusLine();
        // The path of the file is known once the tree exists, so the data row holds FILE in its
        // place.
        said.replace(QLatin1String("FILE"), path);
        QVERIFY2(message.startsWith(said), qPrintable(message));
        const QColor shown = child<QLabel>("statusSummary")->palette().color(QPalette::WindowText);
        if (top.isEmpty()) {
            QCOMPARE(shown, normal);
        } else {
            // Red is tested by its share and not by a fixed value: the red part has to be more
            // than twice the green and the blue one. This leaves the exact shade to the palette in
            // use.
            QVERIFY2(shown.red() > 2 * shown.green() && shown.red() > 2 * shown.blue(),
                     qPrintable(shown.name()));
            search(tree.path());
            QCOMPARE(child<QLabel>("statusSummary")->palette().color(QPalette::WindowText), normal);
        }
    }

    void filter_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visible");

        // Four files for the first rows of this table. One has a capital letter, and one lies in a
        // subdirectory so that the filter can match a path as well as a name.
        const QStringList files{"photo1.jpg", "Photo2.jpg", "notes.txt", "sub/inner.txt"};
        QTest::newRow("empty") << files << 0 << QString()
                               << QStringList{"/|notes.txt|/|notes.txt|1",
                                              "/|photo1.jpg|/|photo1.jpg|1",
                                              "/|Photo2.jpg|/|Photo2.jpg|1",
                                              "/sub|inner.txt|/sub|inner.txt|2"};
        QTest::newRow("letter case aside")
            << files << 0 << QStringLiteral("photo")
            << QStringList{"/|photo1.jpg|/|photo1.jpg|1", "/|Photo2.jpg|/|Photo2.jpg|1"};
        QTest::newRow("suffix") << files << 0 << QStringLiteral(".txt")
                                << QStringList{"/|notes.txt|/|notes.txt|1",
                                               "/sub|inner.txt|/sub|inner.txt|2"};
        // inner.txt does not hold the word; its subdirectory does. A plain filter text looks at
        // both.
        QTest::newRow("subdirectory") << files << 0 << QStringLiteral("sub")
                                      << QStringList{"/sub|inner.txt|/sub|inner.txt|2"};
        QTest::newRow("no match") << files << 0 << QStringLiteral("zzz") << QStringList{};
        // Two patterns separated by a semicolon, and a row is shown if one of them fits. A pattern
        // has to cover the whole name: *.jpg takes both photos whatever their case, and ?otes.*
        // takes notes.txt, while inner.txt fits neither.
        QTest::newRow("wildcards over the whole name")
            << files << 0 << QStringLiteral("*.jpg;?otes.*")
            << QStringList{"/|notes.txt|/|notes.txt|1", "/|photo1.jpg|/|photo1.jpg|1",
                           "/|Photo2.jpg|/|Photo2.jpg|1"};
        QTest::newRow("directory by its path")
            << QStringList{"sub/", "other/"} << 1 << QStringLiteral("sub")
            << QStringList{"/sub||/sub||1"};
    }
    void filter()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, target);
        QFETCH(QString, filter);
        QFETCH(QStringList, visible);
        TestTree tree;
        QVERIFY(tree.make(entries));
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        search(tree.path());
        // The rows before the filter. They have to be the same under the filter and after it is
        // cleared, because hiding a row neither removes it nor changes its place.
        const QStringList all = rows();

        child<QLineEdit>("filterText")->setText(filter);
        QCOMPARE(rows(true), visible);
        QCOMPARE(rows(), all); // hidden rows keep their place
        child<QLineEdit>("filterText")->clear();
        QCOMPARE(rows(true), all);

        // A search with the filter already entered shows only the matches.
        child<QLineEdit>("filterText")->setText(filter);
        click("findFile");
        QCOMPARE(rows(true), visible);
    }

    void moveAndDelete_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("current"); // -1: no current row
        QTest::addColumn<QStringList>("expected");

        // The rows named for a border or a missing current row expect the list unchanged. The last
        // four rows are the ordinary moves and removals.
        QTest::newRow("up at the top") << "moveUpFileItem" << 0 << QStringList{"a", "b", "c"};
        QTest::newRow("down at the bottom")
            << "moveDownFileItem" << 2 << QStringList{"a", "b", "c"};
        QTest::newRow("up without a row") << "moveUpFileItem" << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("down without a row")
            << "moveDownFileItem" << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("delete without a row")
            << "deleteFileItem" << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("up") << "moveUpFileItem" << 2 << QStringList{"a", "c", "b"};
        QTest::newRow("down") << "moveDownFileItem" << 0 << QStringList{"b", "a", "c"};
        QTest::newRow("delete first") << "deleteFileItem" << 0 << QStringList{"b", "c"};
        QTest::newRow("delete last") << "deleteFileItem" << 2 << QStringList{"a", "b"};
    }
    void moveAndDelete()
    {
        QFETCH(QString, button);
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        TestTree tree;
        // One file per subdirectory: a sorted list would undo every move.
        QVERIFY(tree.make({"a/f", "b/f", "c/f"}));
        search(tree.path());
        QCOMPARE(column(0), (QStringList{"/a", "/b", "/c"}));
        // -1 takes the current row away, so the button is pressed with nothing chosen.
        setCurrentRow(current);
        click(button.toLatin1().constData());
        QCoreApplication::processEvents(); // a pending re-sort would run here
        QStringList order = column(0);
        // Removes the leading slash of the subdirectory, so that "/b" compares with "b".
        for (QString &s : order)
            s.remove(0, 1);
        QCOMPARE(order, expected);
    }

    void emptyWindowIsSafe_data()
    {
        // The names of buttons for file rows, rules and steps. Each name serves as the name of the
        // row and as its value.
        QTest::addColumn<QString>("button");
        for (const char *b :
             {"moveUpFileItem", "moveDownFileItem", "deleteFileItem", "moveUp", "moveDown",
              "deleteRule", "previewRename", "executeRename", "findFile"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void emptyWindowIsSafe()
    {
        QFETCH(QString, button);
        // Waits in case a button asks something. The wish is to say yes and let the step run on
        // with no rows and no rules.
        whenShown<QMessageBox>(answers.get(), [](QMessageBox *box) {
            if (QAbstractButton *b = buttonWithText(box, QStringLiteral("是")))
                b->click();
        });
        click(button.toLatin1().constData());
        QCOMPARE(entryCount(), 0);
        QCOMPARE(ruleList()->topLevelItemCount(), 0);
        // No busy cursor may stay behind when a step finds nothing to do and returns early.
        QVERIFY(!QApplication::overrideCursor());
    }

    void previewWithoutRules()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "d/c.txt"}));
        search(tree.path());
        child<QLineEdit>("filterText")->setText(QStringLiteral("a"));
        // rows() leaves the status out, so this comparison covers names, paths and depth, and the
        // status is checked by itself below.
        const QStringList before = rows();
        click("previewRename");
        QCOMPARE(rows(), before);
        // The row shown keeps its name; the rows the filter keeps out take no part.
        QCOMPARE(column(9), (QStringList{"不需改名", "预览", "预览"}));
        // The header still sorts: the next preview numbers the rows as they stand.
        QVERIFY(fileList()->isSortingEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void rowWithoutCaptureTimeSaysWhy()
    {
        // Add Time with the time taken, on files that are no photos: the rows
        // stay, and say why, in the preview and after the execution.
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.jpg"}));
        search(tree.path());
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            // Entry 4 is the time a photo was taken; the description of the rule, checked below,
            // says so.
            dlg->findChild<QComboBox *>(QStringLiteral("cbTimeSource"))->setCurrentIndex(4);
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("addTimeRule");
        QVERIFY2(ruleRows().value(0).contains(QStringLiteral("添加拍摄时间")),
                 qPrintable(ruleRows().value(0)));
        const QStringList onDisk = tree.entries();
        // The first round previews and the second executes. Both have to give the same status,
        // tooltip and colour, and the tree is compared after both.
        for (const bool executed : {false, true}) {
            if (executed)
                execute(QStringLiteral("是"));
            else
                click("previewRename");
            QCOMPARE(column(9), QStringList(2, QStringLiteral("不需改名")));
            for (int i = 0; i < 2; ++i) {
                const FileRow row = entry(i);
                QCOMPARE(row->toolTip(9), QStringLiteral("没有拍摄时间"));
                QCOMPARE(row->foreground(9).color(), colourOf(HOutcome::Unchanged));
            }
        }
        QCOMPARE(tree.entries(), onDisk);
    }

    // A photo without its time, numbered all the same: the row is renamed,
    // says why its time is missing, and the status bar keeps a sign of it
    // after the summary changed; so does a selection's missing path.
    void warningsStayInSight()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.jpg"}));
        // One file that exists and one that does not. The missing one gives no row, but it is a
        // warning that has to stay readable after the summary of the next step has replaced the
        // first line.
        window->openPaths({tree.path("a.jpg"), tree.path("gone.jpg")});
        idle();
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        // The numbering changes the name even though the time is missing. The row is therefore
        // renamed and still has something to report.
        triggerAddRule("addNumberRule");
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            dlg->findChild<QComboBox *>(QStringLiteral("cbTimeSource"))->setCurrentIndex(4);
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("addTimeRule");
        click("previewRename");
        QVERIFY2(statusLine().startsWith(QStringLiteral("预览：1 项将改名")), qPrintable(statusLine()));
        QCOMPARE(column(9), QStringList{"预览"});
        QCOMPARE(entry(0)->toolTip(9), QStringLiteral("没有拍摄时间"));
        // The status word is that of an ordinary preview. The colour of an unchanged row is used
        // as the hint that the tooltip has something to say.
        QCOMPARE(entry(0)->foreground(9).color(), colourOf(HOutcome::Unchanged));
        auto *sign = child<QLabel>("statusWarnings");
        QVERIFY(sign->isVisible());
        // The tooltip of the sign gathers both warnings: the rows without a time, with their
        // number, and the path that was not found.
        QVERIFY2(sign->toolTip().contains(QStringLiteral("1 项：没有拍摄时间")),
                 qPrintable(sign->toolTip()));
        QVERIFY2(sign->toolTip().contains(tree.path("gone.jpg")), qPrintable(sign->toolTip()));
        // A new search of a folder with nothing to heed takes the sign away.
        search(tree.path());
        QVERIFY(!sign->isVisible());
    }

    void executeConfirmation_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("renamed");
        // The tree holds d, d/a.txt and b.txt, which makes 2 files, 1 directory and 3 entries
        // together.
        QTest::newRow("files") << 0 << "文件" << 2;
        QTest::newRow("directories") << 1 << "目录" << 1;
        QTest::newRow("files and directories") << 2 << "文件和目录" << 3;
    }
    void executeConfirmation()
    {
        QFETCH(int, target);
        QFETCH(QString, what);
        QFETCH(int, renamed);
        TestTree tree;
        QVERIFY(tree.make({"d/a.txt", "b.txt"}));
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        search(tree.path());
        addPrefixRule(QStringLiteral("x_"));
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        QString defaultButton;
        // Everything is read inside the handler because the box is gone once a button was pressed.
        // It answers no, so the tree is not touched and the rows keep the state of the plan.
        whenShown<QMessageBox>(answers.get(), [&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            if (box->defaultButton())
                defaultButton = box->defaultButton()->text();
            buttonWithText(box, QStringLiteral("否"))->click();
        });
        click("executeRename");
        QCOMPARE(title, QStringLiteral("确认"));
        QCOMPARE(text,
                 QStringLiteral("你确认要对%1进行改名吗？\n改名后可以用“撤销改名”恢复原来的名字。\n"
                                "将改名 %2 项，0 项不需改名；0 项名称冲突或无效，不会改名。")
                     .arg(what)
                     .arg(renamed));
        QCOMPARE(icon, QMessageBox::Question);
        // The order of the buttons in a box depends on the platform's style, so it is taken out of
        // the comparison.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"否", "是"}));
        QCOMPARE(defaultButton, QStringLiteral("是"));
        // The rows show the plan the box asked about.
        QCOMPARE(column(9), QStringList(renamed, QStringLiteral("预览")));
    }

    // Where no row would be renamed, 执行改名 asks nothing and says so.
    void nothingToRenameAsksNothing_data()
    {
        QTest::addColumn<QString>("rule"); // a Replace Text rule "before>after", or none
        QTest::newRow("no rules") << QString();
        QTest::newRow("a rule that changes no name") << QStringLiteral("zzz>y");
    }
    void nothingToRenameAsksNothing()
    {
        QFETCH(QString, rule);
        // Stands in for the question box and counts how often it is used. It answers yes, so a
        // question asked here by mistake would also let the execution run and not only raise the
        // count.
        struct Counting : Confirmations
        {
            int asked = 0;
            bool ask(Question, const QString &, const QString &) override
            {
                ++asked;
                return true;
            }
        } counting;
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt"}));
        const QStringList onDisk = tree.entries();
        search(tree.path());
        if (!rule.isEmpty())
            addReplaceRule(rule);
        window->findChild<RenameController *>()->setConfirmations(&counting);
        click("executeRename");
        QCOMPARE(counting.asked, 0);
        QCOMPARE(statusLine(), QStringLiteral("没有需要改名的条目"));
        QCOMPARE(tree.entries(), onDisk);
        // The controller holds a pointer to counting, which ends with this function while the
        // window lives on until cleanup. Null takes the pointer back first.
        window->findChild<RenameController *>()->setConfirmations(nullptr);
    }

    void executeWithoutRulesChangesNothing()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
        const QStringList onDisk = tree.entries();
        search(tree.path());
        child<QLineEdit>("filterText")->setText(QStringLiteral("b"));
        execute(QStringLiteral("是"));
        QCOMPARE(tree.entries(), onDisk);
        // The filter leaves b.txt as the one row that takes part. Without rules its name does not
        // change, and that is what its status says; the two hidden rows were not judged.
        QCOMPARE(column(9), (QStringList{"预览", "不需改名", "预览"}));
        FileRow done = entry(1);
        QCOMPARE(done->foreground(9).color(), colourOf(HOutcome::Unchanged));
        // A status with a colour of its own has a solid brush, one without has no brush at all.
        // The test looks at the style because an unset brush also returns some colour.
        QCOMPARE(done->foreground(9).style(), Qt::SolidPattern);
        QCOMPARE(entry(0)->foreground(9).style(), Qt::NoBrush);
        QVERIFY(!QApplication::overrideCursor());
    }

    void namesFromAListCountTheLinesLeftOver()
    {
        // The rows the filter shows take the lines in order; the rule's row then
        // counts the lines no row took, and a row without a line says why.
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
        search(tree.path());
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            dlg->findChild<QPlainTextEdit *>(QStringLiteral("pteNames"))
                ->setPlainText(QStringLiteral("一\n二\n三\n四\n"));
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        triggerAddRule("fromListRule");
        // The newline at the end does not make a fifth line: four names, four lines.
        QCOMPARE(ruleRows(), QStringList{"按列表改名|按列表改名|按列表的顺序改名，共[4]行"});
        // Shows a.txt and c.txt. They take the first two lines in order, b.txt between them is
        // passed over and takes none, and the remaining 4 - 2 = 2 lines appear in the rule's
        // description.
        child<QLineEdit>("filterText")->setText(QStringLiteral("a;c"));
        click("previewRename");
        // The list gives the names without a suffix, as the box for it is not ticked, so .txt is
        // kept from the old name.
        QCOMPARE(column(3), (QStringList{"一.txt", "b.txt", "二.txt"}));
        QCOMPARE(ruleRows(),
                 QStringList{"按列表改名|按列表改名|按列表的顺序改名，共[4]行，多出 2 行"});

        // With the filter off three rows ask for a name and the edited list has one line. The
        // first row gets it, and the others stay unchanged and give the reason in their tooltip.
        // The count of lines left over disappears from the description.
        child<QLineEdit>("filterText")->clear();
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            dlg->findChild<QPlainTextEdit *>(QStringLiteral("pteNames"))
                ->setPlainText(QStringLiteral("一"));
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        doubleClickRule(0);
        click("previewRename");
        QCOMPARE(ruleRows(), QStringList{"按列表改名|按列表改名|按列表的顺序改名，共[1]行"});
        QCOMPARE(column(9), (QStringList{"预览", "不需改名", "不需改名"}));
        QCOMPARE(entry(1)->toolTip(9), QStringLiteral("列表中没有对应的名称"));
    }

    void addRuleThroughMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown");  // the menu's word, in the rule list too
        QTest::addColumn<QString>("stored"); // the RuleName older files hold

        // shown and stored differ in several rows: the window shows the menu's word, while the
        // rule keeps its own name. That name goes into files, so changing it to the word shown
        // would alter what is written.
        QTest::newRow("add text: the list says the menu's word, the file keeps its name")
            << "addTextRule"
            << "AddTextDlg"
            << "AddText"
            << "添加文字"
            << "添加文本";
        QTest::newRow("add number") << "addNumberRule"
                                    << "AddNumberDlg"
                                    << "AddNumber"
                                    << "添加数字"
                                    << "添加数字";
        QTest::newRow("add time") << "addTimeRule"
                                  << "AddTimeDlg"
                                  << "AddTime"
                                  << "添加时间"
                                  << "添加时间";
        QTest::newRow("remove text") << "removeTextRule"
                                     << "RemoveTextDlg"
                                     << "RemoveText"
                                     << "删除文字"
                                     << "删除文本";
        QTest::newRow("replace text") << "replaceTextRule"
                                      << "ReplaceTextDlg"
                                      << "ReplaceText"
                                      << "替换文字"
                                      << "替换文本";
        QTest::newRow("move text") << "moveTextRule"
                                   << "MoveTextDlg"
                                   << "MoveText"
                                   << "移动文字"
                                   << "移动文件名中的文字";
        QTest::newRow("change case") << "changeCaseRule"
                                     << "ChangeCaseDlg"
                                     << "ChangeCase"
                                     << "改变大小写"
                                     << "改变大小写";
        QTest::newRow("convert text") << "convertTextRule"
                                      << "ConvertTextDlg"
                                      << "ConvertText"
                                      << "转换文字"
                                      << "转换文字";
        QTest::newRow("add info") << "addInfoRule"
                                  << "AddInfoDlg"
                                  << "AddInfo"
                                  << "插入信息"
                                  << "插入信息";
        QTest::newRow("names from a list") << "fromListRule"
                                           << "FromListDlg"
                                           << "FromList"
                                           << "按列表改名"
                                           << "按列表改名";
    }
    void addRuleThroughMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(QString, type);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // Keeps the bytes alive for the constData() calls below, which hand out a pointer into
        // this array.
        const QByteArray actionName = action.toLatin1();

        // Cancel adds nothing.
        QString opened;
        bool modal = false;
        whenShown<BaseRuleDialog>(answers.get(), [&](BaseRuleDialog *dlg) {
            opened = dlg->objectName();
            // Noted inside the handler, because the dialog no longer exists when trigger returns.
            modal = dlg->isModal();
            dlg->findChild<QPushButton *>(QStringLiteral("pbCancel"))->click();
        });
        triggerAddRule(actionName.constData());
        QCOMPARE(opened, dialog);
        QVERIFY(modal);
        QCOMPARE(ruleList()->topLevelItemCount(), 0);

        // OK twice: two rows of the same type, in order, each with its own rule.
        for (int i = 0; i < 2; ++i) {
            whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
                dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
            });
            triggerAddRule(actionName.constData());
        }
        QCOMPARE(ruleList()->topLevelItemCount(), 2);
        QList<HBaseRule *> seen;
        for (int i = 0; i < 2; ++i) {
            QTreeWidgetItem *row = ruleList()->topLevelItem(i);
            // 规则类型 says the kind in the menu's word; the key is for files only.
            QCOMPARE(row->text(0), shown);
            QCOMPARE(row->text(1), shown);
            // A tree item is no QObject, so a dynamic_cast finds out whether the row is of the
            // kind that carries a rule. Null here would mean a row that shows a rule and has none.
            auto *ruleRow = dynamic_cast<RuleTreeItem *>(row);
            QVERIFY(ruleRow && ruleRow->getRule());
            QCOMPARE(ruleRow->getRule()->ruleType(), type);
            // The rule still has the stored name, although the row shows the menu's word.
            QCOMPARE(ruleRow->getRule()->ruleName(), stored);
            QCOMPARE(row->text(2), ruleRow->getRule()->description());
            QVERIFY(!seen.contains(ruleRow->getRule()));
            seen << ruleRow->getRule();
        }
    }

    void ruleRowShowsDescription()
    {
        addReplaceRule(QStringLiteral("_>-"));
        // The description names the replacement first and the searched text second. Other tests
        // rely on this when they take the text of the second pair of brackets to tell the rules
        // apart.
        QCOMPARE(ruleRows(), QStringList{"替换文字|替换文字|用文字[-]替换全部的文字[_]"});
    }

    void editRuleByDoubleClick()
    {
        addReplaceRule(QStringLiteral("a>b"));
        addReplaceRule(QStringLiteral("c>d"));
        const QStringList before = ruleRows();

        // Cancel leaves the row, even after the widgets were changed.
        QString shownBefore;
        // The field is read before it is changed, to see that the dialog was filled from the rule
        // of the row clicked, the second one. The text typed after that has to be lost with the
        // cancel.
        whenShown<BaseRuleDialog>(answers.get(), [&](BaseRuleDialog *dlg) {
            auto *le = dlg->findChild<QLineEdit *>(QStringLiteral("leBefore"));
            shownBefore = le->text();
            le->setText(QStringLiteral("zzz"));
            dlg->findChild<QPushButton *>(QStringLiteral("pbCancel"))->click();
        });
        doubleClickRule(1);
        QCOMPARE(shownBefore, QStringLiteral("c"));
        QCOMPARE(ruleRows(), before);

        // OK writes into the same rule, which keeps its place.
        whenShown<BaseRuleDialog>(answers.get(), [](BaseRuleDialog *dlg) {
            dlg->findChild<QLineEdit *>(QStringLiteral("leBefore"))->setText(QStringLiteral("x"));
            // Two settings change, the searched text and which match is replaced. The replacement
            // d is not touched and has to come through the edit unchanged.
            dlg->findChild<QRadioButton *>(QStringLiteral("rbLast"))->setChecked(true);
            dlg->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        doubleClickRule(1);
        QCOMPARE(ruleRows(),
                 (QStringList{before.at(0), "替换文字|替换文字|用文字[d]替换最后一个文字[x]"}));
        QCOMPARE(ruleList()->topLevelItemCount(), 2);
    }

    void moveAndDeleteRules_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("expected"); // Before texts, top to bottom

        // Borders and a missing current rule leave the list as it is. The rules are told apart by
        // the text they search for.
        QTest::newRow("up at the top") << "moveUp" << 0 << QStringList{"a", "b", "c"};
        QTest::newRow("down at the bottom") << "moveDown" << 2 << QStringList{"a", "b", "c"};
        QTest::newRow("up without a row") << "moveUp" << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("delete without a row") << "deleteRule" << -1 << QStringList{"a", "b", "c"};
        QTest::newRow("up") << "moveUp" << 2 << QStringList{"a", "c", "b"};
        QTest::newRow("down") << "moveDown" << 0 << QStringList{"b", "a", "c"};
        QTest::newRow("delete middle") << "deleteRule" << 1 << QStringList{"a", "c"};
    }
    void moveAndDeleteRules()
    {
        QFETCH(QString, button);
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        for (const char *before : {"a", "b", "c"})
            addReplaceRule(QString::fromLatin1(before) + QStringLiteral(">x"));
        if (current >= 0)
            ruleList()->setCurrentItem(ruleList()->topLevelItem(current));
        else
            ruleList()->setCurrentItem(nullptr);
        click(button.toLatin1().constData());

        QStringList order;
        // The row ends in "用文字[x]替换全部的文字[a]". Taking what follows the second '[' gives "a]", and
        // cutting at ']' leaves "a", the searched text.
        for (const QString &row : ruleRows())
            order << row.section(QLatin1Char('['), 2).section(QLatin1Char(']'), 0, 0);
        QCOMPARE(order, expected);

        // The chain that runs is the list as it now stands.
        TestTree tree;
        QVERIFY(tree.make({"abc.txt"}));
        search(tree.path());
        click("previewRename");
        // The expected name is worked out by applying the expected rules in turn. After the middle
        // rule was deleted a and c remain, and abc.txt becomes xbx.txt.
        QString name = QStringLiteral("abc.txt");
        for (const QString &b : expected)
            name.replace(b, QStringLiteral("x"));
        QCOMPARE(entry(0)->text(3), name);
    }

    void previewWritesEveryRow()
    {
        TestTree tree;
        QVERIFY(tree.make({"a_1.txt", "b_2.txt", "sub/c_3.txt"}));
        search(tree.path());
        addReplaceRule(QStringLiteral("_>-"));
        // Hides two of the three rows. The preview still works out their new names, as the next
        // comparison shows, but leaves the disk alone.
        child<QLineEdit>("filterText")->setText(QStringLiteral("a"));
        const QStringList onDisk = tree.entries();
        click("previewRename");
        QCOMPARE(rows(), (QStringList{"/|a_1.txt|/|a-1.txt|1", "/|b_2.txt|/|b-2.txt|1",
                                      "/sub|c_3.txt|/sub|c-3.txt|2"}));
        QCOMPARE(column(9), QStringList(3, QStringLiteral("预览")));
        QCOMPARE(tree.entries(), onDisk);

        // The header sorts after a preview too; the next preview runs the chain
        // over the rows as they stand now.
        fileList()->header()->setSortIndicator(1, Qt::DescendingOrder);
        QCOMPARE(column(1), (QStringList{"c_3.txt", "b_2.txt", "a_1.txt"}));

        // A second preview starts again from the names found on disk.
        addReplaceRule(QStringLiteral("-1>!"));
        click("previewRename");
        QCOMPARE(column(3), (QStringList{"c-3.txt", "b-2.txt", "a!.txt"}));
    }

    void previewMarksRefusedRows()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
        search(tree.path());
        QVERIFY(statusLine().startsWith(QStringLiteral("查找：找到 3 项，显示 3 项")));
        // a.txt would become c.txt, and c.txt keeps its own name, so the place is not free. The
        // dot in the pair ties it to the end of the name before the suffix.
        addReplaceRule(QStringLiteral("a.>c."));
        click("previewRename");
        QCOMPARE(column(9), (QStringList{"名称冲突", "不需改名", "不需改名"}));
        QCOMPARE(entry(0)->foreground(9).color(), colourOf(HOutcome::Conflict));
        QVERIFY2(entry(0)->toolTip(9).contains(QStringLiteral("“c.txt”")),
                 qPrintable(entry(0)->toolTip(9)));
        QVERIFY(entry(1)->toolTip(9).isEmpty());
        QVERIFY(statusLine().startsWith(
            QStringLiteral("预览：0 项将改名，2 项不需改名，1 项名称冲突或无效")));

        // Once the rule no longer collides, the next preview clears the mark.
        auto *rules = child<QTreeWidget>("ruleList");
        // The row is selected and not made current by a click. deleteRule has to act on it all the
        // same.
        rules->topLevelItem(0)->setSelected(true);
        click("deleteRule");
        addReplaceRule(QStringLiteral("a.>z."));
        click("previewRename");
        QCOMPARE(column(9), (QStringList{"预览", "不需改名", "不需改名"}));
        QVERIFY(entry(0)->toolTip(9).isEmpty());
        execute(QStringLiteral("是"));
        // One rename and two unchanged rows. The summary below has to give the same numbers, with
        // 0 for failures and refusals.
        QCOMPARE(column(9), (QStringList{"改名成功", "不需改名", "不需改名"}));
        QCOMPARE(tree.entries(), (QStringList{"b.txt", "c.txt", "z.txt"}));
        QVERIFY(
            statusLine().startsWith(QStringLiteral("执行：改名成功 1 项，不需改名 2 项，改名失败 0 "
                                                   "项，0 项名称冲突或无效未改名")));
    }

    void execute_data()
    {
        // Each row gives the entries, the rules in order, a filter, the answer to the question,
        // the expected status of the rows, the tree on disk afterwards and the target, 0 for files
        // and 1 for directories.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("rules"); // "before>after"
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("statuses"); // rows top to bottom
        QTest::addColumn<QStringList>("after");    // the tree on disk
        QTest::addColumn<int>("target");

        QTest::newRow("renamed and unchanged")
            << QStringList{"a_1.txt", "b.txt"} << QStringList{"_>-"} << QString() << "是"
            << QStringList{"改名成功", "不需改名"} << QStringList{"a-1.txt", "b.txt"} << 0;
        QTest::newRow("answer no")
            << QStringList{"a_1.txt", "b.txt"} << QStringList{"_>-"} << QString() << "否"
            << QStringList{"预览", "不需改名"} << QStringList{"a_1.txt", "b.txt"} << 0;
        // A row hidden by the filter is not executed. It keeps the status of a preview, and its
        // entry keeps the old name.
        QTest::newRow("hidden row not renamed")
            << QStringList{"a_1.txt", "b_2.txt"} << QStringList{"_>-"} << "a"
            << "是" << QStringList{"改名成功", "预览"} << QStringList{"a-1.txt", "b_2.txt"} << 0;
        // Both would become p.txt. The first row takes the name and the second is refused, so one
        // of them is renamed and neither is overwritten.
        QTest::newRow("two rows colliding")
            << QStringList{"p1.txt", "p2.txt"} << QStringList{"1>", "2>"} << QString() << "是"
            << QStringList{"改名成功", "名称冲突"} << QStringList{"p.txt", "p2.txt"} << 0;
        QTest::newRow("existing entry kept")
            << QStringList{"x.txt", "y.txt"} << QStringList{"x.>y."} << QString() << "是"
            << QStringList{"名称冲突", "不需改名"} << QStringList{"x.txt", "y.txt"} << 0;
        // Each takes the name the other gives up.
        QTest::newRow("swap") << QStringList{"a.txt", "b.txt"}
                              << QStringList{"a.>x.", "b.>a.", "x.>b."} << QString() << "是"
                              << QStringList{"改名成功", "改名成功"}
                              << QStringList{"a.txt", "b.txt"} << 0;
        QTest::newRow("in a subdirectory")
            << QStringList{"d/a_1.txt", "top.txt"} << QStringList{"_>-"} << QString() << "是"
            << QStringList{"不需改名", "改名成功"} << QStringList{"d/", "d/a-1.txt", "top.txt"}
            << 0;
        // The deeper directory is renamed inside its parent before the parent moves.
        QTest::newRow("directories") << QStringList{"a_1/b_2/f.txt"} << QStringList{"_>-"}
                                     << QString() << "是" << QStringList{"改名成功", "改名成功"}
                                     << QStringList{"a-1/", "a-1/b-2/", "a-1/b-2/f.txt"} << 1;
        // The rule would put the directory b one level deeper, into c. A new name that is a path
        // is refused as invalid, and both directories stay where they are.
        QTest::newRow("a directory would leave its parent")
            << QStringList{"a/b/"} << QStringList{"b>c/b"} << QString() << "是"
            << QStringList{"不需改名", "名称无效"} << QStringList{"a/", "a/b/"} << 1;
    }
    void execute()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, rules);
        QFETCH(QString, filter);
        QFETCH(QString, answer);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, after);
        QFETCH(int, target);
        TestTree tree;
        QVERIFY(tree.make(entries));
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        search(tree.path());
        child<QLineEdit>("filterText")->setText(filter);
        for (const QString &rule : rules)
            addReplaceRule(rule);

        execute(answer);
        QCOMPARE(column(9), statuses);
        QCOMPARE(tree.entries(), after);
        // The words of the status with the colours expected for them. A word missing here, such as
        // that of a preview, must have no colour of its own.
        const QHash<QString, QColor> colours{{"改名成功", colourOf(HOutcome::Renamed)},
                                             {"不需改名", colourOf(HOutcome::Unchanged)},
                                             {"改名失败", colourOf(HOutcome::Failed)},
                                             {"名称冲突", colourOf(HOutcome::Conflict)},
                                             {"名称无效", colourOf(HOutcome::Invalid)}};
        for (int i = 0; i < statuses.size(); ++i) {
            // A red row says why in its tooltip, and only a red one.
            const bool red = colours.value(statuses.at(i)) == colourOf(HOutcome::Failed);
            QCOMPARE(entry(i)->toolTip(9).isEmpty(), !red);
            const QBrush brush = entry(i)->foreground(9);
            if (colours.contains(statuses.at(i))) {
                QCOMPARE(brush.color(), colours.value(statuses.at(i)));
                QCOMPARE(brush.style(), Qt::SolidPattern);
            } else {
                QCOMPARE(brush.style(), Qt::NoBrush);
            }
        }
        // The rows keep the names found on disk; a new search shows the new ones.
        QCOMPARE(column(1), [&] {
            QStringList names;
            for (int i = 0; i < entryCount(); ++i)
                names << entry(i)->text(1);
            return names;
        }());
        QVERIFY(!QApplication::overrideCursor());
    }

    void listFollowsTheDisk_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("firstRows");  // after the first execution
        QTest::addColumn<QStringList>("secondRows"); // after a preview and a second one
        QTest::addColumn<QStringList>("after");      // on disk then

        // A directory row shows its path with an empty name.
        QTest::newRow("a second prefix lands on the renamed files, not on their old names")
            << QStringList{"a.txt", "d/b.txt"} << 0
            << QStringList{"//a.txt > //X_a.txt 改名成功", "/d/b.txt > /d/X_b.txt 改名成功"}
            << QStringList{"//X_a.txt > //X_X_a.txt 改名成功", "/d/X_b.txt > /d/X_X_b.txt 改名成功"}
            << QStringList{"X_X_a.txt", "d/", "d/X_X_b.txt"};
        // Both directories and the file get the prefix. The file's new path holds the new names of
        // the directories above it, so the rows have to be right for the whole path and not for
        // their own name alone.
        QTest::newRow("entries below a renamed directory go with it")
            << QStringList{"d/e/f.txt"} << 2
            << QStringList{"/d/ > /X_d/ 改名成功", "/d/e/ > /X_d/X_e/ 改名成功",
                           "/d/e/f.txt > /X_d/X_e/X_f.txt 改名成功"}
            << QStringList{"/X_d/ > /X_X_d/ 改名成功", "/X_d/X_e/ > /X_X_d/X_X_e/ 改名成功",
                           "/X_d/X_e/X_f.txt > /X_X_d/X_X_e/X_X_f.txt 改名成功"}
            << QStringList{"X_X_d/", "X_X_d/X_X_e/", "X_X_d/X_X_e/X_X_f.txt"};
    }
    // Execute, preview, execute again, then undo twice: each step starts from
    // the names the one before left on disk, and the rows say so.
    void listFollowsTheDisk()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, target);
        // The undo below takes the latest execution from the journals, so none of another test may
        // be there.
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make(entries));
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        search(tree.path());
        addPrefixRule(QStringLiteral("X_"));
        execute(QStringLiteral("是"));
        // QTEST compares with the column of that name in the data table, here the rows expected
        // after the first execution.
        QTEST(oldNewStatus(), "firstRows");
        const QStringList afterFirst = tree.entries();

        click("previewRename");
        QFETCH(QStringList, secondRows);
        // The rows of the second execution, with another status.
        const auto secondAs = [&secondRows](const QString &status) {
            return QStringList(secondRows)
                .replaceInStrings(QStringLiteral(" 改名成功"), QLatin1Char(' ') + status);
        };
        QCOMPARE(oldNewStatus(), secondAs(QStringLiteral("预览")));
        execute(QStringLiteral("是"));
        QCOMPARE(oldNewStatus(), secondRows);
        QTEST(tree.entries(), "after");

        // Undo takes the last execution back, also after a preview; the rows
        // follow their entries back, show what was taken back, and the next
        // preview starts there.
        click("previewRename");
        // One undo takes back the second execution alone. The tree is then as it was after the
        // first, with one prefix on every name.
        undo(QStringLiteral("是"));
        QCOMPARE(tree.entries(), afterFirst);
        QCOMPARE(oldNewStatus(), secondAs(QStringLiteral("已撤销")));
        click("previewRename");
        QCOMPARE(oldNewStatus(), secondAs(QStringLiteral("预览")));
        // Executing again after the undo gives the same rows and the same tree as the second
        // execution did. The undo has therefore left the records of the rows at the right names.
        execute(QStringLiteral("是"));
        QCOMPARE(oldNewStatus(), secondRows);
        QTEST(tree.entries(), "after");
    }

    void undoButton()
    {
        stateHome.clear();
        // A new window after clearing, because the state of the undo button depends on the
        // journals and the window from init was made before they were removed.
        newWindow();
        QToolButton *button = child<QToolButton>("undoRename");
        QCOMPARE(button->text(), QStringLiteral("撤销改名"));
        QVERIFY(!button->isEnabled());
        // Right of executeRename.
        QVERIFY(button->geometry().left() >
                child<QToolButton>("executeRename")->geometry().right());
        QCOMPARE(button->parentWidget(), child<QToolButton>("executeRename")->parentWidget());

        TestTree tree;
        QVERIFY(tree.make({"a_1.txt", "b_2.txt"}));
        executeReplace(tree, QStringLiteral("_>-"));
        QVERIFY(button->isEnabled());
        // A new window knows it too: the journal is this user's.
        newWindow();
        // Fetched again: the pointer taken above belonged to the window that newWindow destroyed.
        QVERIFY(child<QToolButton>("undoRename")->isEnabled());
        // The execution was made in the earlier window. The new one has no rows at all and can
        // still take it back, working from the journal.
        QCOMPARE(undo(QStringLiteral("是")).isEmpty(), false);
        QVERIFY(!child<QToolButton>("undoRename")->isEnabled());
        QCOMPARE(tree.entries(), (QStringList{"a_1.txt", "b_2.txt"}));
    }

    void undoConfirmationAndRows_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("after");

        // Three entries, two of them renamed. The third, d/c.txt, holds no _ and was not changed,
        // so it has the same status after both answers.
        QTest::newRow("no: nothing changes")
            << "否" << QStringList{"改名成功", "改名成功", "不需改名"}
            << QStringList{"a-1.txt", "b-2.txt", "d/", "d/c.txt"};
        QTest::newRow("yes: every renamed row back")
            << "是" << QStringList{"已撤销", "已撤销", "不需改名"}
            << QStringList{"a_1.txt", "b_2.txt", "d/", "d/c.txt"};
    }
    void undoConfirmationAndRows()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, after);
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a_1.txt", "b_2.txt", "d/c.txt"}));
        executeReplace(tree, QStringLiteral("_>-"));
        QCOMPARE(column(9), (QStringList{"改名成功", "改名成功", "不需改名"}));

        const QString text = undo(answer);
        // The text is checked at its start and its end, with the path of the tree somewhere
        // between. The part between them is left open. The number is 2, the entries renamed, not
        // the 3 rows.
        QVERIFY2(text.startsWith(QStringLiteral("确认|你确认要撤销改名吗？\n将把 ")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" 中改名的 2 项恢复为原来的名字。")),
                 qPrintable(text));
        QVERIFY(text.contains(tree.path()));
        QCOMPARE(column(9), statuses);
        QCOMPARE(tree.entries(), after);
        if (answer == QLatin1String("是")) {
            for (int i = 0; i < 2; ++i) {
                const FileRow row = entry(i);
                // An undone row has its own colour and no tooltip, as there is nothing to explain.
                QCOMPARE(row->foreground(9).color(), colourOf(HOutcome::Undone));
                QVERIFY(row->toolTip(9).isEmpty());
            }
            QVERIFY2(statusLine().startsWith(QStringLiteral("撤销：已撤销 2 项，撤销失败 0 项（")),
                     qPrintable(statusLine()));
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void undoFailedRowSaysWhy()
    {
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a_1.txt", "b_2.txt"}));
        executeReplace(tree, QStringLiteral("_>-"));
        // After the execution the old name b_2.txt is free, and another file takes it. The undo
        // must not overwrite that file: the row reports a failure, the newcomer keeps its contents
        // and the renamed entry stays at b-2.txt.
        QVERIFY(tree.file("b_2.txt", "newcomer"));
        undo(QStringLiteral("是"));
        QCOMPARE(column(9), (QStringList{"已撤销", "撤销失败"}));
        const FileRow failed = entry(1);
        QCOMPARE(failed->foreground(9).color(), colourOf(HOutcome::UndoFailed));
        QCOMPARE(failed->toolTip(9), QStringLiteral("原名称“b_2.txt”已被另一个条目占用"));
        QCOMPARE(tree.read("b_2.txt"), QByteArray("newcomer"));
        QCOMPARE(tree.entries(), (QStringList{"a_1.txt", "b-2.txt", "b_2.txt"}));
        // The two results are counted separately, and one failure does not keep the other entry
        // from being brought back.
        QVERIFY(statusLine().startsWith(QStringLiteral("撤销：已撤销 1 项，撤销失败 1 项（")));
    }

    void undoAfterANewSearchLeavesTheRows()
    {
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a_1.txt", "b_2.txt"}));
        executeReplace(tree, QStringLiteral("_>-"));
        search(tree.path()); // rows of the entries as they are now
        QCOMPARE(column(9), (QStringList{"原始", "原始"}));
        undo(QStringLiteral("是"));
        // The rows come from a search made after the execution and have no outcome of their own to
        // take back. The disk changes and they keep the status of the search.
        QCOMPARE(column(9), (QStringList{"原始", "原始"}));
        QCOMPARE(tree.entries(), (QStringList{"a_1.txt", "b_2.txt"}));
    }

    void startAfterAnUnfinishedExecution_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("undoEnabled");

        // After yes the journal is undone and the button has nothing left to do. After no the
        // journal stays, so the button remains enabled for a later change of mind.
        QTest::newRow("yes: undone at once") << "是" << QStringList{"a_1.txt", "b_2.txt"} << false;
        QTest::newRow("no: kept, and not asked again")
            << "否" << QStringList{"a-1.txt", "b-2.txt"} << true;
    }
    void startAfterAnUnfinishedExecution()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, after);
        QFETCH(bool, undoEnabled);
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a_1.txt", "b_2.txt"}));
        executeReplace(tree, QStringLiteral("_>-"));
        // Both files have been renamed, but the journal lacks its closing mark. For the next
        // window this looks like a run that was broken off, which is why the text below speaks of
        // 2 entries of which 2 were renamed.
        QVERIFY(makeUnfinished());

        QString title, text;
        QStringList buttons;
        // Set up before the window is built, because the question belongs to its start and not to
        // a button.
        whenShown<QMessageBox>(answers.get(), [&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            buttonWithText(box, answer)->click();
        });
        newWindow();
        // The question does not have to be there when the constructor returns. The macro lets
        // events run until the handler has noted a title, or fails after its time limit.
        QTRY_VERIFY(!title.isEmpty());
        idle();
        QCOMPARE(title, QStringLiteral("改名未完成"));
        QVERIFY2(text.contains(QStringLiteral(" 中的改名没有完成（2 项中已改名 2 项），")),
                 qPrintable(text));
        QVERIFY(text.contains(tree.path()));
        QVERIFY(text.endsWith(
            QStringLiteral("要撤销这次改名，恢复原来的名字吗？选“否”则保留它的日志。")));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"否", "是"}));
        QCOMPARE(tree.entries(), after);
        QCOMPARE(child<QToolButton>("undoRename")->isEnabled(), undoEnabled);

        // Settled either way: the next start asks nothing.
        bool askedAgain = false;
        whenShown<QMessageBox>(answers.get(), [&](QMessageBox *box) {
            askedAgain = true;
            box->reject();
        });
        newWindow();
        // Gives a question that was put off to the event loop the chance to appear. Two rounds, so
        // that something queued during the first is handled as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!askedAgain);
    }

    void executeAfterHeaderSort()
    {
        TestTree tree;
        QVERIFY(tree.make({"b_1.txt", "a_2.txt", "c_3.txt"}));
        search(tree.path());
        // Ordered by name, b_1.txt is in the middle. The filter, the execution and the status of
        // the rows all have to follow this order: the middle row is the one renamed.
        fileList()->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(column(1), (QStringList{"a_2.txt", "b_1.txt", "c_3.txt"}));
        child<QLineEdit>("filterText")->setText(QStringLiteral("b"));
        addReplaceRule(QStringLiteral("_>-"));
        execute(QStringLiteral("是"));
        QCOMPARE(column(9), (QStringList{"预览", "改名成功", "预览"}));
        QCOMPARE(tree.entries(), (QStringList{"a_2.txt", "b-1.txt", "c_3.txt"}));
    }

    void searchKeepsTheHeaderTheUserChose()
    {
        TestTree tree;
        QVERIFY(tree.make({"b.txt", "a/c.txt", "d/a.txt"}));
        search(tree.path());
        // The order without a choice goes by subdirectory first: b.txt in the top directory, then
        // a/c.txt, then d/a.txt. The test needs names whose own order is different.
        QCOMPARE(column(1), (QStringList{"b.txt", "c.txt", "a.txt"}));
        fileList()->sortByColumn(1, Qt::AscendingOrder);
        search(tree.path());
        // The second search sorts by the column the user picked and does not fall back to the
        // first one.
        QCOMPARE(column(1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    }

    void hiddenRowStaysHiddenWhenMoved()
    {
        TestTree tree;
        QVERIFY(tree.make({"a/x", "b/y", "c/z"}));
        search(tree.path());
        child<QLineEdit>("filterText")->setText(QStringLiteral("x;z"));
        QCOMPARE(rows(true), (QStringList{"/a|x|/a|x|2", "/c|z|/c|z|2"}));
        setCurrentRow(1); // /c
        click("moveUpFileItem");
        // It changes places with /a, the row shown above it; /b, which the
        // filter keeps out, stays out.
        QCOMPARE(rows(true), (QStringList{"/c|z|/c|z|2", "/a|x|/a|x|2"}));
        QCOMPARE(column(0), (QStringList{"/b", "/c", "/a"}));
        // Up again: it is the first row shown, and stays.
        click("moveUpFileItem");
        QCOMPARE(column(0), (QStringList{"/b", "/c", "/a"}));
    }

    void backslashIsPartOfTheTopPath()
    {
        // The test is about a name that holds a backslash. Where that sign separates directories,
        // no such name can exist.
        if (HFileSystem::isSeparator(QLatin1Char('\\')))
            QSKIP("a backslash separates here");
        TestTree tree;
        QVERIFY(tree.make({"a\\b/x.txt", "a/b/y.txt"}));
        search(tree.path("a\\b"));
        QCOMPARE(column(1), QStringList{"x.txt"});
        QCOMPARE(child<QLineEdit>("topPath")->text(), tree.path("a\\b"));
    }

    void settingsPlace_data()
    {
        QTest::addColumn<bool>("here"); // a quorlin.cfg in the working directory

        QTest::newRow("the working directory's file when it has one") << true;
        QTest::newRow("else the settings folder, never the working directory") << false;
    }
    void settingsPlace()
    {
        QFETCH(bool, here);
        const QString local = QStringLiteral("quorlin.cfg");
        TestTree tree;
        QVERIFY(tree.make({"a.txt"}));
        // The window from init is destroyed before the file is created, so the settings are looked
        // up by a window that starts with the file in place, or without it.
        window.reset();
        if (here)
            QVERIFY(QFile(local).open(QIODevice::WriteOnly));
        newWindow();
        child<QLineEdit>("topPath")->setText(tree.path());
        QVERIFY(window->close());
        const QString used = here ? local : stateHome.configFile();
        const QString unused = here ? stateHome.configFile() : local;
        // The settings are written to one place. A file in the other would leave two versions, and
        // the next start would have to choose between them.
        QVERIFY(!QFile::exists(unused));
        QFile saved(used);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains(tree.path().toUtf8()));
        // The next window reads the same file.
        newWindow();
        // Reading follows the same rule as writing, so the path typed before comes back.
        QCOMPARE(child<QLineEdit>("topPath")->text(), tree.path());
    }

    void closeSavesAndNextStartRestores_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("filter");

        // The signs &, < and > have a meaning in XML, in which the settings are stored, so they
        // show whether the text is escaped on writing and read back the same. The row with spaces
        // round the a is there because they must not be trimmed.
        QTest::newRow("all changed") << 1 << true << 3 << QStringLiteral("照片 &<>");
        QTest::newRow("target only") << 1 << false << 0 << QString();
        QTest::newRow("files and directories") << 2 << false << 0 << QString();
        QTest::newRow("depth limit only") << 0 << true << 0 << QString();
        QTest::newRow("depth only") << 0 << false << 7 << QString();
        QTest::newRow("filter only") << 0 << false << 0 << QStringLiteral(" a ");
    }
    void closeSavesAndNextStartRestores()
    {
        QFETCH(int, target);
        QFETCH(bool, limit);
        QFETCH(int, depth);
        QFETCH(QString, filter);
        TestTree tree;
        QVERIFY(tree.make({"a/x.txt", "b/y.txt"}));
        QString typedTop = tree.path() + QStringLiteral("/");
        if (HFileSystem::isSeparator(QLatin1Char('\\')))
            typedTop.replace(QLatin1Char('/'), QLatin1Char('\\'));
        child<QLineEdit>("topPath")->setText(typedTop);
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        child<QCheckBox>("limitDepth")->setChecked(limit);
        child<QSpinBox>("pathDepth")->setValue(depth);
        child<QLineEdit>("filterText")->setText(filter);
        addReplaceRule(QStringLiteral("a>b"));
        // A rule whose searched text is a single space. It would come back empty if white space
        // were dropped when the rules are read.
        addReplaceRule(QStringLiteral(" >_"));
        const QStringList rules = ruleRows();

        // Without a quorlin.cfg here, the settings go to the user's settings folder.
        QVERIFY(window->close()); // asks nothing
        QVERIFY(!QFile::exists(QStringLiteral("quorlin.cfg")));
        QFile saved(stateHome.configFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file as the first close wrote it, byte for byte, for the last check of this test.
        const QByteArray bytes = saved.readAll();
        saved.close();

        newWindow();
        QString expectedTop = typedTop;
        // The field comes back with forward slashes. The separator typed at the end is kept here,
        // while a search takes it off.
        expectedTop.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QCOMPARE(child<QLineEdit>("topPath")->text(), expectedTop);
        QCOMPARE(child<QComboBox>("renameTarget")->currentIndex(), target);
        QCOMPARE(child<QCheckBox>("limitDepth")->isChecked(), limit);
        QCOMPARE(child<QSpinBox>("pathDepth")->value(), depth);
        QCOMPARE(child<QLineEdit>("filterText")->text(), filter);
        QCOMPARE(ruleRows(), rules);

        // Restoring one widget must not copy the others, not yet restored, into
        // the settings, nor search with them.
        const HSearchSettings &path = window->findChild<RenameController *>()->searchSettings();
        QCOMPARE(path.topPath, expectedTop);
        QCOMPARE(path.renameTarget, target);
        QCOMPARE(path.limitDepth, limit);
        QCOMPARE(path.pathDepth, depth);
        QCOMPARE(path.filterText, filter);
        // Filling in the widgets at the start must not search. In searchSettingsReachTheEngine the
        // same widgets do search when a user changes them.
        QCOMPARE(entryCount(), 0);

        // Closing again unchanged writes the same file.
        QVERIFY(window->close());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);
    }

    void startWithoutUsableConfiguration_data()
    {
        // A null array and an empty one are different things: QByteArray() is null and means that
        // no file is written, while QByteArray("") is empty but not null and makes an empty file.
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not xml") << QByteArray("\x01\x02garbage<<<");
        QTest::newRow("another root")
            << QByteArray("<?xml version=\"1.0\"?><other><path><TopPath>/x</TopPath>"
                          "<RenameTarget>1</RenameTarget></path></other>");
        // The kind of a rule is matched with its upper and lower case: AddText is known and
        // addtext is not, so no rule comes of it.
        QTest::newRow("unknown rule type")
            << QByteArray("<cfg><rules><rule><RuleType>addtext</RuleType></rule></rules></cfg>");
    }
    void startWithoutUsableConfiguration()
    {
        QFETCH(QByteArray, content);
        window.reset();
        QFile::remove(QStringLiteral("quorlin.cfg"));
        if (!content.isNull()) {
            QFile f(QStringLiteral("quorlin.cfg"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        newWindow();
        // Whatever the file held, the window starts with its defaults. In the row with another
        // root element the path and the target inside it are ignored too.
        QCOMPARE(child<QLineEdit>("topPath")->text(), QString());
        QCOMPARE(child<QComboBox>("renameTarget")->currentIndex(), 0);
        QVERIFY(!child<QCheckBox>("limitDepth")->isChecked());
        QCOMPARE(child<QSpinBox>("pathDepth")->value(), 0);
        QCOMPARE(child<QLineEdit>("filterText")->text(), QString());
        QCOMPARE(ruleList()->topLevelItemCount(), 0);
        QVERIFY(window->close());
        // Closing writes to the file that was used: the one in the working directory if it exists,
        // even when it could not be read, else the one in the settings folder.
        QFile f(content.isNull() ? stateHome.configFile() : QStringLiteral("quorlin.cfg"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<cfg>"));
    }

    void drop_data()
    {
        QTest::addColumn<QStringList>("dropped"); // relative to the tree, or a full URL
        QTest::addColumn<QString>("expectedTop"); // relative to the tree ("." itself); "-" for unchanged
        QTest::addColumn<QStringList>("names");   // column 1, top to bottom
        QTest::addColumn<QString>("said");        // a part of the status line

        QTest::newRow("a directory alone is searched")
            << QStringList{"dir"} << QStringLiteral("dir") << QStringList{"inside.txt"}
            << QStringLiteral("查找");
        // A selection's field shows the directory that holds it.
        QTest::newRow("a file is a row of its own, the field shows its directory")
            << QStringList{"plain.txt"} << QStringLiteral(".") << QStringList{"plain.txt"}
            << QStringLiteral("选中：1 项");
        // The target is files, as at the start of every test. The two files become rows in the
        // order of their subdirectories, and the directory dropped with them is not searched but
        // named in the status line.
        QTest::newRow("files with a directory: target files leaves the directory out, saying so")
            << QStringList{"other/x.txt", "dir", "plain.txt"} << QStringLiteral(".")
            << QStringList{"plain.txt", "x.txt"} << QStringLiteral("是目录，而改名对象不含目录");
        QTest::newRow("remote: nothing") << QStringList{"https://example.org/dir"}
                                         << QStringLiteral("-") << QStringList{} << QString();
        QTest::newRow("missing: said, no rows") << QStringList{"gone"} << QStringLiteral("-")
                                                << QStringList{} << QStringLiteral("找不到：");
    }
    void drop()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, expectedTop);
        TestTree tree;
        QVERIFY(tree.make({"plain.txt", "dir/inside.txt", "other/x.txt"}));
        dropOnWindow(tree, dropped);
        // "-" stands for a drop that changes nothing. The window is new, so the field is expected
        // to be empty then.
        QCOMPARE(child<QLineEdit>("topPath")->text(),
                 expectedTop == QLatin1String("-")   ? QString()
                 : expectedTop == QLatin1String(".") ? tree.path()
                                                     : tree.path(expectedTop));
        QTEST(column(1), "names");
        QFETCH(QString, said);
        QVERIFY2(statusLine().contains(said), qPrintable(statusLine()));
    }

    // A second drop joins the rows of a selection (an entry already there
    // stays one row); after a search it starts a selection of its own.
    void dropAddsToASelection()
    {
        TestTree tree;
        QVERIFY(tree.make({"plain.txt", "dir/inside.txt", "other/x.txt"}));
        // The first drop has one file in other. With the second, plain.txt from the top of the
        // tree joins it, and the directory that holds both is the tree itself. The row of x.txt is
        // then shown below /other.
        dropOnWindow(tree, {"other/x.txt"});
        dropOnWindow(tree, {"plain.txt", "other/x.txt"});
        QCOMPARE(column(1), (QStringList{"plain.txt", "x.txt"}));
        QCOMPARE(column(0), (QStringList{"/", "/other"}));
        QCOMPARE(column(7), (QStringList{tree.path(), tree.path()}));
        search(tree.path("dir"));
        dropOnWindow(tree, {"plain.txt"});
        // The list came from a search and is no selection, so the drop replaces it: inside.txt is
        // gone.
        QCOMPARE(column(1), QStringList{"plain.txt"});
    }

    // `zelvane PATH...`: files are rows, renamed as previewed; an entry beside
    // them that holds a new name is a conflict, as after a search.
    void openPaths()
    {
        TestTree tree;
        QVERIFY(tree.make({"a/1.txt", "a/new_1.txt", "b/2.txt", "b/3.txt"}));
        // Given as b, a, gone. The rows are sorted by subdirectory, so 1.txt comes first, and the
        // missing path makes no row.
        window->openPaths({tree.path("b/2.txt"), tree.path("a/1.txt"), tree.path("gone")});
        idle();
        QCOMPARE(column(1), (QStringList{"1.txt", "2.txt"}));
        QVERIFY2(statusLine().contains(QStringLiteral("找不到：") + tree.path("gone")),
                 qPrintable(statusLine()));
        addPrefixRule(QStringLiteral("new_"));
        execute(QStringLiteral("是"));
        // new_1.txt is in no row, as it was not among the paths, yet it holds the name that 1.txt
        // would get. The check looks at the directory on disk and not at the list alone.
        QCOMPARE(column(9), (QStringList{"名称冲突", "改名成功"}));
        QCOMPARE(tree.entries(),
                 (QStringList{"a/", "a/1.txt", "a/new_1.txt", "b/", "b/3.txt", "b/new_2.txt"}));
        // The target now takes directories: the selection is made anew, with
        // the entry where the execution put it.
        window->openPaths({tree.path("b/new_2.txt"), tree.path("a")});
        idle();
        // The target is still files, so the directory a is left out at first.
        QCOMPARE(column(1), QStringList{"new_2.txt"});
        // Taking directories in makes the selection anew from the paths that were given. a appears
        // now, with an empty name like other directory rows.
        child<QComboBox>("renameTarget")->setCurrentIndex(2);
        idle();
        QCOMPARE(column(0), (QStringList{"/a", "/b"}));
        QCOMPARE(column(1), (QStringList{"", "new_2.txt"}));
        // One folder alone is searched, as openFolder.
        window->openPaths({tree.path("b")});
        idle();
        QCOMPARE(child<QLineEdit>("topPath")->text(), tree.path("b"));
        QCOMPARE(column(1), (QStringList{"3.txt", "new_2.txt"}));
    }

    // A selection after a folder was searched: the field shows the
    // selection's directory and says it is one; F5 lists the same paths again
    // (naming those gone) and never the folder searched before; a folder
    // typed in the field is searched.
    void selectionKeepsItsFolder()
    {
        TestTree tree;
        QVERIFY(tree.make({"A/x.txt", "A/y.txt", "E/D1/a.txt", "E/D2/b.txt", "E/D1/c.txt"}));
        search(tree.path("A"));
        // Three files from two directories, E/D1 and E/D2. Their nearest common directory is E,
        // which the field shows, though the rows are not a search of E.
        window->openPaths({tree.path("E/D1/a.txt"), tree.path("E/D2/b.txt"), tree.path("E/D1/c.txt")});
        idle();
        QCOMPARE(column(1), (QStringList{"a.txt", "c.txt", "b.txt"}));
        QCOMPARE(child<QLineEdit>("topPath")->text(), tree.path("E"));
        QVERIFY(child<QLabel>("selectionCount")->isVisible());
        QCOMPARE(child<QLabel>("selectionCount")->text(), QStringLiteral("已选 3 项"));
        QVERIFY(QFile::remove(tree.path("E/D2/b.txt")));
        // F5 must ask for the same paths once more. If it searched the folder shown in the field,
        // the result would be the same here, but the missing b.txt would not be named in the
        // status line.
        QTest::keyClick(window.get(), Qt::Key_F5);
        idle();
        QCOMPARE(column(1), (QStringList{"a.txt", "c.txt"}));
        QVERIFY2(statusLine().contains(QStringLiteral("b.txt")), qPrintable(statusLine()));
        QCOMPARE(child<QLabel>("selectionCount")->text(), QStringLiteral("已选 2 项"));
        // Another folder typed in the field is searched, and the list is no
        // selection any more.
        search(tree.path("A"));
        QCOMPARE(column(1), (QStringList{"x.txt", "y.txt"}));
        // The label with the number of selected entries belongs to a selection. A typed folder
        // ends the selection, and the label is hidden.
        QVERIFY(!child<QLabel>("selectionCount")->isVisible());
    }

    // Saving asks a name, stores it where a file can hold it, and asks before
    // it overwrites.
    void savePreset()
    {
        addPrefixRule(QStringLiteral("x_"));
        savePresetAs(QStringLiteral("照片/2024"), QString());
        // A slash cannot stand in a file name, so the preset is kept under a name with the
        // full-width slash ／, which looks much the same. The list of presets and the status line
        // show that name.
        QCOMPARE(HPresets::names(), QStringList{"照片／2024"});
        QVERIFY(statusLine().contains(QStringLiteral("照片／2024")));
        const QString file = HPresets::fileOf(QStringLiteral("照片／2024"));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray first = saved.readAll();
        saved.close();
        QVERIFY(first.contains("x_"));

        addPrefixRule(QStringLiteral("y_"));
        // The same typed name leads to the same file as before, so the question about overwriting
        // comes. After no the file has the same bytes as before.
        savePresetAs(QStringLiteral("照片/2024"), QStringLiteral("否"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), first);
        saved.close();
        savePresetAs(QStringLiteral("照片/2024"), QStringLiteral("是"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("y_"));
    }

    void loadPreset_data()
    {
        // boxes counts the messages: none when the chain was empty, one for the question whether
        // to replace the rules, and a second one when the file cannot be read.
        QTest::addColumn<bool>("rulesBefore");
        QTest::addColumn<QString>("answer"); // to "replace the rules?"
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("boxes"); // how many boxes came up

        QTest::newRow("an empty chain is replaced without a question")
            << false << QString() << false << true << 0;
        QTest::newRow("a chain of rules is replaced after 是")
            << true << "是" << false << true << 1;
        QTest::newRow("否 keeps the chain") << true << "否" << false << false << 1;
        QTest::newRow("a damaged preset changes nothing and says so")
            << true << "是" << true << false << 2;
    }
    void loadPreset()
    {
        QFETCH(bool, rulesBefore);
        QFETCH(QString, answer);
        QFETCH(bool, damaged);
        if (rulesBefore)
            addPrefixRule(QStringLiteral("mine_"));
        const QStringList mine = ruleRows();
        // create hands over a new rule, and the unique_ptr owns it. save gets the plain pointer
        // below and the rule is still used after it, for its description.
        std::unique_ptr<HBaseRule> rule(HRuleKinds::create(QStringLiteral("AddText")));
        static_cast<HAddTextRule *>(rule.get())->AddText = QStringLiteral("p_");
        QVERIFY(HPresets::save(QStringLiteral("预设&1"), {rule.get()}));
        const QString presetDescription = rule->description();
        if (damaged) {
            // Cut off in the middle of an element. The chain present before has to survive,
            // although the user has already agreed to replace it.
            QFile f(HPresets::fileOf(QStringLiteral("预设&1")));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("<cfg><rules><rule>");
        }
        QStringList boxes;
        keepAnswering(answer, &boxes);
        QMenu *load = child<QMenu>("loadRuleSet");
        QVERIFY(load);
        // The entries are made when the menu is about to open. The signal is sent by hand because
        // no menu is shown in this test, and without it the list of actions would not be filled.
        emit load->aboutToShow();
        QCOMPARE(load->actions().size(), 1);
        // '&' shows as itself, not as a key mark.
        QCOMPARE(load->actions().first()->text(), QStringLiteral("预设&&1"));
        load->actions().first()->trigger();
        QFETCH(bool, loaded);
        if (loaded)
            QCOMPARE(ruleColumn(2), QStringList{presetDescription});
        else
            QCOMPARE(ruleRows(), mine);
        QTEST(int(boxes.size()), "boxes");
        if (damaged)
            QVERIFY2(statusLine().contains(QStringLiteral("无法载入规则集“预设&1”")),
                     qPrintable(statusLine()));
    }

    // The manage dialog renames (asking before it replaces another) and deletes.
    void managePresets()
    {
        // The colon of the new name is one a file name may not hold elsewhere.
        QVERIFY(HPresets::save(QStringLiteral("甲"), {}));
        QVERIFY(HPresets::save(QStringLiteral("乙"), {}));
        // Collects what was seen at three moments, with "|" between them: places 0 and 1 hold the
        // names at first, 3 and 4 those after the renaming, 6 the one deleted and 7 the one left.
        QStringList shown;
        whenShown<PresetsDlg>(answers.get(), [this, &shown](PresetsDlg *dlg) {
            auto *list = dlg->findChild<QListWidget *>(QStringLiteral("presetList"));
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            list->setCurrentRow(shown.indexOf(QStringLiteral("甲")));
            // The question for the new name comes from the button pressed below, while the
            // dialog's own handler is still running. Its answer has to be set up first.
            whenShown<QInputDialog>(answers.get(), [](QInputDialog *input) {
                input->setTextValue(QStringLiteral("丙:新"));
                input->accept();
            });
            dlg->findChild<QPushButton *>(QStringLiteral("renamePreset"))->click();
            shown << QStringLiteral("|") << HPresets::names();
            // Row 0 is whichever name the sort order puts first. Its text is noted so that the
            // check after the deletion does not depend on that order.
            list->setCurrentRow(0);
            const QString deleting = list->currentItem()->text();
            whenShown<QMessageBox>(answers.get(), [](QMessageBox *box) {
                buttonWithText(box, QStringLiteral("是"))->click();
            });
            dlg->findChild<QPushButton *>(QStringLiteral("deletePreset"))->click();
            shown << QStringLiteral("|") << deleting << HPresets::names();
            dlg->findChild<QPushButton *>(QStringLiteral("closePresets"))->click();
        });
        triggerRuleSetAction("manageRuleSets");
        // Whatever order the collation gives the names.
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(shown.mid(0, 2)), sorted({"乙", "甲"}));
        QCOMPARE(shown.at(2), QStringLiteral("|"));
        // The typed colon has become the full-width one, as the slash does when a preset is saved.
        QCOMPARE(sorted(shown.mid(3, 2)), sorted({"丙：新", "乙"}));
        QCOMPARE(shown.at(5), QStringLiteral("|"));
        const QStringList left = HPresets::names();
        QCOMPARE(left.size(), 1);
        // The name that is left is one of the two and not the one noted as deleted.
        QVERIFY(!left.contains(shown.at(6)));
        QVERIFY(sorted({"丙：新", "乙"}).contains(left.first()));
    }

    // An existing quorlin.cfg comes in as a preset by a name the user gives;
    // the rule list goes out as a file that reads back.
    void importAndExport()
    {
        TestTree tree;
        addPrefixRule(QStringLiteral("exp_"));
        whenShown<QFileDialog>(
            answers.get(), [&tree](QFileDialog *dlg) { chooseFile(dlg, tree.path("给同事.cfg")); });
        triggerRuleSetAction("exportRuleSet");
        // Reads the exported file with the engine, without the window. The result converts to true
        // when the chain could be read, and why holds the reason otherwise.
        const HChainRead read = HPresets::readFile(tree.path("给同事.cfg"));
        QVERIFY2(read, qPrintable(read.why));
        QCOMPARE(read.chain.size(), 1);
        QVERIFY(read.chain.rules().first()->description().contains(QStringLiteral("exp_")));

        QVERIFY(QFile::copy(tree.path("给同事.cfg"), tree.path("quorlin.cfg")));
        QString suggested;
        whenShown<QFileDialog>(answers.get(), [this, &tree, &suggested](QFileDialog *dlg) {
            // The name is asked for after the file was chosen, so this handler is set up before
            // chooseFile accepts the file dialog.
            whenShown<QInputDialog>(answers.get(), [&suggested](QInputDialog *input) {
                suggested = input->textValue();
                input->accept();
            });
            chooseFile(dlg, tree.path("quorlin.cfg"));
        });
        triggerRuleSetAction("importRuleSet");
        // The name offered is that of the file without its suffix. The test accepts it unchanged,
        // and the preset has that name.
        QCOMPARE(suggested, QStringLiteral("quorlin"));
        QCOMPARE(HPresets::names(), QStringList{"quorlin"});
    }

    void openFolder_data()
    {
        QTest::addColumn<QString>("given");       // relative to the tree; "@rel:" from the working
                                                  // directory; "@empty" for an empty argument
        QTest::addColumn<QString>("expectedTop"); // relative to the tree; "-": refused

        QTest::newRow("directory") << QStringLiteral("dir") << QStringLiteral("dir");
        QTest::newRow("trailing slash") << QStringLiteral("dir/") << QStringLiteral("dir");
        QTest::newRow("relative") << QStringLiteral("@rel:dir") << QStringLiteral("dir");
        QTest::newRow("file") << QStringLiteral("plain.txt") << QStringLiteral("-");
        QTest::newRow("missing") << QStringLiteral("gone") << QStringLiteral("-");
        QTest::newRow("empty") << QStringLiteral("@empty") << QStringLiteral("-");
    }
    void openFolder()
    {
        QFETCH(QString, given);
        QFETCH(QString, expectedTop);
        TestTree tree;
        QVERIFY(tree.make({"plain.txt", "dir/inside.txt", "other/x.txt"}));
        // A list from an earlier search, which a refused argument must leave alone.
        search(tree.path("other"));
        QCOMPARE(column(1), QStringList{"x.txt"});
        // An earlier refusal, which a folder opened since must not leave standing.
        window->openFolder(tree.path("earlier"));

        QString path;
        if (given.startsWith(QLatin1String("@rel:")))
            path = QDir::current().relativeFilePath(tree.path(given.mid(5)));
        else if (given != QLatin1String("@empty"))
            path = tree.path() + QLatin1Char('/') + given;
        window->openFolder(path);
        idle();

        const QString message = statusLine();
        if (expectedTop == QLatin1String("-")) {
            // A refused argument is named as it was given. The field, the rows and the folder
            // searched before stay as they are.
            QCOMPARE(message, QStringLiteral("不是目录：") + path);
            QCOMPARE(child<QLineEdit>("topPath")->text(), tree.path("other"));
            QCOMPARE(column(1), QStringList{"x.txt"});
        } else {
            // The refusal provoked above has to be gone from the status line once a folder could
            // be opened.
            QVERIFY2(!message.startsWith(QStringLiteral("不是目录")), qPrintable(message));
            QCOMPARE(child<QLineEdit>("topPath")->text(), tree.path(expectedTop));
            QCOMPARE(column(1), QStringList{"inside.txt"});
            QCOMPARE(window->findChild<RenameController *>()->searchSettings().topPath, tree.path(expectedTop));
        }
    }

    void namesFitAndStatusStaysInSight_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("rule"); // "before>after" of a Replace Text rule; empty: none
        QTest::addColumn<int>("col");      // the name column looked at
        QTest::addColumn<bool>("whole");   // shown whole, or cut in the middle

        // 200 letters are wider than the column can become in a window of the normal size, so the
        // name has to be cut. Twelve letters, as in the first row, have to fit.
        const QString longText(200, QLatin1Char('x'));
        const QString zs(200, QLatin1Char('z'));
        QTest::newRow("short new names are shown whole")
            << QStringList{"a.txt", "b.txt"} << 0 << "a>" + QString(12, QLatin1Char('n')) << 3
            << true;
        QTest::newRow("a long new name does not push the status away")
            << QStringList{"a.txt"} << 0 << "a>" + longText << 3 << false;
        QTest::newRow("a long old name after a search")
            << QStringList{zs + ".txt", "b.txt"} << 0 << QString() << 1 << false;
        // Column 3 first holds the long name and after the preview the single letter z. The column
        // that counts here is looked at after the preview, when its texts are short enough to be
        // shown whole.
        QTest::newRow("a long name made short by the preview")
            << QStringList{zs + ".txt", "b.txt"} << 0 << zs + ">z" << 3 << true;
        QTest::newRow("a long new subdirectory")
            << QStringList{"sub/", "top/"} << 1 << "sub>" + longText << 2 << false;
    }
    void namesFitAndStatusStaysInSight()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, target);
        QFETCH(QString, rule);
        QFETCH(int, col);
        QFETCH(bool, whole);
        TestTree tree;
        QVERIFY(tree.make(entries));
        child<QComboBox>("renameTarget")->setCurrentIndex(target);
        search(tree.path());
        if (!rule.isEmpty()) {
            addReplaceRule(rule);
            click("previewRename");
        }

        QHeaderView *header = fileList()->header();
        // The visible width of the list, without scroll bar and frame. The columns together must
        // not be wider.
        const int room = fileList()->viewport()->width();
        const QFontMetrics metrics(fileList()->font());
        // The top directory is in the field above, not on every row.
        QVERIFY(header->isSectionHidden(ColTop));
        // No scrolling needed for the status, which holds its longest word.
        QVERIFY2(header->length() <= room,
                 qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(room)));
        QVERIFY(header->sectionSize(ColStatus) >
                metrics.horizontalAdvance(QStringLiteral("名称冲突")));
        // The status column ends exactly at the right edge of the visible part, so there is
        // neither a gap after it nor a piece cut off.
        QCOMPARE(header->sectionViewportPosition(ColStatus) + header->sectionSize(ColStatus), room);

        // The widest text of the column, measured with the font of the list. The column is then
        // compared with it: at least as wide if names are to be whole, narrower if they are to be
        // cut.
        int widest = 0;
        QString longest;
        for (const QString &text : column(col)) {
            if (metrics.horizontalAdvance(text) > widest) {
                widest = metrics.horizontalAdvance(text);
                longest = text;
            }
        }
        const int width = header->sectionSize(col);
        if (whole) {
            QVERIFY2(width >= widest, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(widest)));
        } else {
            QVERIFY(width < widest);
            // Cut in the middle, the start and the suffix of a long name stay readable.
            QCOMPARE(fileList()->textElideMode(), Qt::ElideMiddle);
        }
        // The whole name is the cell's tooltip, cut or not.
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow row = entry(i);
            QCOMPARE(row->toolTip(col), row->text(col));
        }
    }

    void columnMenuShowsAndHides()
    {
        QHeaderView *header = fileList()->header();
        // A width the user gave a column stays while others come and go.
        header->resizeSection(ColName, 333);
        QVERIFY(header->isSectionHidden(ColTop));
        QVERIFY(toggleColumn(QStringLiteral("目录")));
        QVERIFY(!header->isSectionHidden(ColTop));
        QVERIFY(toggleColumn(QStringLiteral("大小")));
        QVERIFY(header->isSectionHidden(ColSize));
        QCOMPARE(header->sectionSize(ColName), 333);
        // Down to one column: its entry cannot hide it, or the header and its
        // menu would be gone.
        for (int c = 1; c < FileColumnCount; ++c) {
            if (!header->isSectionHidden(c))
                QVERIFY(toggleColumn(fileList()->model()->headerData(c, Qt::Horizontal).toString()));
        }
        // False because the entry of the last visible column is disabled, as toggleColumn leaves
        // disabled entries alone.
        QVERIFY(!toggleColumn(fileList()->model()->headerData(0, Qt::Horizontal).toString()));
        QVERIFY(!header->isSectionHidden(0));
        QCOMPARE(header->hiddenSectionCount(), FileColumnCount - 1);
    }

    void windowRemembersItsPlaceAndColumns()
    {
        TestTree tree;
        QVERIFY(tree.make({"b.txt", "c.txt", "a.txt"}));
        search(tree.path());
        QHeaderView *header = fileList()->header();
        // One hidden column is shown and one visible column hidden, so both directions have to be
        // remembered.
        QVERIFY(toggleColumn(QStringLiteral("目录")));
        QVERIFY(toggleColumn(QStringLiteral("大小")));
        header->resizeSection(ColModified, 231);
        header->setSortIndicator(ColName, Qt::DescendingOrder);
        ruleList()->header()->resizeSection(1, 333);
        window->resize(900, 600);
        auto *splitter = child<QSplitter>("splitter");
        splitter->setSizes({250, 200});
        // Read back because the splitter fits the wanted sizes to the room it has. The sizes it
        // really took are the ones to be found again.
        const QList<int> sizes = splitter->sizes();

        QVERIFY(window->close());
        // In the user's configuration directory, not the working directory.
        QCOMPARE(WindowSettings::fileName(), stateHome.configHome() + "/zelvane/window.conf");
        QVERIFY(QFile::exists(WindowSettings::fileName()));
        QVERIFY(QDir::current().entryList(QDir::Files).isEmpty());

        newWindow();
        header = fileList()->header();
        QVERIFY(!header->isSectionHidden(ColTop));
        QVERIFY(header->isSectionHidden(ColSize));
        QCOMPARE(header->sectionSize(ColModified), 231);
        // The column of the sort arrow is remembered at the start already, before there are rows
        // to sort. The search at the end then sorts by it.
        QCOMPARE(header->sortIndicatorSection(), int(ColName));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(ruleList()->header()->sectionSize(1), 333);
        QCOMPARE(window->size(), QSize(900, 600));
        QCOMPARE(child<QSplitter>("splitter")->sizes(), sizes);
        // The next search sorts by the column remembered.
        search(tree.path());
        QCOMPARE(column(1), (QStringList{"c.txt", "b.txt", "a.txt"}));
    }

    void rememberedColumnsOfAnotherListAreIgnored()
    {
        QVERIFY(toggleColumn(QStringLiteral("目录")));
        QVERIFY(window->close());
        {
            // As a version with another set of columns would have saved it.
            QSettings saved(WindowSettings::fileName(), QSettings::IniFormat);
            // The number of columns is stored with their layout. A number other than the one in
            // use means that positions and widths would land on the wrong columns, so the layout
            // is left out and the defaults apply.
            saved.setValue(QStringLiteral("fileList/columns"), FileColumnCount + 1);
        }
        newWindow();
        // The column that had been shown before closing is hidden again, and the widths fit the
        // view: the state of a first start.
        QVERIFY(fileList()->header()->isSectionHidden(ColTop));
        QVERIFY(fileList()->header()->length() <= fileList()->viewport()->width());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("focus"); // the widget with the keyboard focus
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("executedFirst");
        // Three parts: the title and first line of the window that came up, the names of the file
        // rows, and the searched texts of the rules, b and y. An empty first part means that
        // nothing was asked.
        QTest::addColumn<QString>("expected"); // what was asked | file rows | rules

        const int ctrl = int(Qt::ControlModifier);
        const int keypad = int(Qt::KeypadModifier);
        const QString untouched = QStringLiteral("|a.txt,b.txt,c.txt|b,y");
        // d.txt is created after the first search, so a fourth name in the list proves that the
        // key started a new one.
        const QString searched = QStringLiteral("|a.txt,b.txt,c.txt,d.txt|b,y");
        const QString askedToExecute =
            QStringLiteral("确认:你确认要对文件进行改名吗？|a.txt,b.txt,c.txt|b,y");
        const QString edited = QStringLiteral("替换文字规则|a.txt,b.txt,c.txt|b,y");

        QTest::newRow("F5 searches") << "fileList" << int(Qt::Key_F5) << 0 << false << searched;
        QTest::newRow("F5 searches from a text field")
            << "filterText" << int(Qt::Key_F5) << 0 << false << searched;
        QTest::newRow("Enter in the top directory searches")
            << "topPath" << int(Qt::Key_Return) << 0 << false << searched;
        QTest::newRow("keypad Enter in the top directory searches")
            << "topPath" << int(Qt::Key_Enter) << keypad << false << searched;
        QTest::newRow("Ctrl+Return asks before executing")
            << "fileList" << int(Qt::Key_Return) << ctrl << false << askedToExecute;
        QTest::newRow("Ctrl with keypad Enter asks too")
            << "ruleList" << int(Qt::Key_Enter) << (ctrl | keypad) << false << askedToExecute;
        QTest::newRow("Ctrl+Z asks to undo the last execution")
            << "fileList" << int(Qt::Key_Z) << ctrl << true
            << QStringLiteral("确认:你确认要撤销改名吗？|*|b,y");
        // The key belongs to the field that has the focus. The window's undo must not ask,
        // although an execution is there to be taken back.
        QTest::newRow("Ctrl+Z in a text field is the field's own undo")
            << "topPath" << int(Qt::Key_Z) << ctrl << true << QStringLiteral("|*|b,y");
        QTest::newRow("Delete removes the selected file row")
            << "fileList" << int(Qt::Key_Delete) << 0 << false << "|a.txt,c.txt|b,y";
        QTest::newRow("Delete removes the selected rule")
            << "ruleList" << int(Qt::Key_Delete) << 0 << false << "|a.txt,b.txt,c.txt|y";
        // The same for the Delete key: with the focus in a text field neither a file row nor a
        // rule may go.
        QTest::newRow("Delete in a text field removes no row")
            << "topPath" << int(Qt::Key_Delete) << 0 << false << untouched;
        QTest::newRow("Ctrl+Up moves the file row up")
            << "fileList" << int(Qt::Key_Up) << ctrl << false << "|b.txt,a.txt,c.txt|b,y";
        QTest::newRow("Ctrl+Down moves the file row down")
            << "fileList" << int(Qt::Key_Down) << ctrl << false << "|a.txt,c.txt,b.txt|b,y";
        QTest::newRow("Ctrl+Down moves the rule down")
            << "ruleList" << int(Qt::Key_Down) << ctrl << false << "|a.txt,b.txt,c.txt|y,b";
        QTest::newRow("Ctrl+Up leaves the first rule first")
            << "ruleList" << int(Qt::Key_Up) << ctrl << false << untouched;
        QTest::newRow("Enter edits the selected rule")
            << "ruleList" << int(Qt::Key_Return) << 0 << false << edited;
        QTest::newRow("keypad Enter edits the selected rule")
            << "ruleList" << int(Qt::Key_Enter) << keypad << false << edited;
        QTest::newRow("F2 edits the selected rule")
            << "ruleList" << int(Qt::Key_F2) << 0 << false << edited;
        QTest::newRow("Enter in the file list edits no rule")
            << "fileList" << int(Qt::Key_Return) << 0 << false << untouched;
    }
    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, executedFirst);
        QFETCH(QString, expected);
        stateHome.clear();
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
        search(tree.path());
        addReplaceRule(QStringLiteral("b>B"));
        addReplaceRule(QStringLiteral("y>2"));
        if (executedFirst)
            execute(QStringLiteral("是"));
        // b.txt is the current file row and the rule for b the current rule. Both can move or be
        // deleted, so the result shows which list the key reached.
        setCurrentRow(1);
        ruleList()->setCurrentItem(ruleList()->topLevelItem(0));
        QVERIFY(tree.file("d.txt")); // only a new search lists it

        window->activateWindow();
        // Keyboard focus and shortcuts need an active window, and activation is up to the window
        // system, so the test waits for it before it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *target = child<QWidget>(focus.toLatin1().constData());
        target->setFocus();
        QString asked;
        // Waits for any dialog, so it catches both the question boxes and the rule editor. Boxes
        // are answered with no and the editor is rejected, which leaves files and rules as the key
        // itself left them.
        whenShown<QDialog>(answers.get(), [&asked](QDialog *dlg) {
            asked = dlg->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(dlg)) {
                asked += QLatin1Char(':') + box->text().section(QLatin1Char('\n'), 0, 0);
                buttonWithText(box, QStringLiteral("否"))->click();
            } else {
                dlg->reject();
            }
        });
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (asked.isEmpty())
            QTest::qWait(50); // a box the key opened answers within this
        QStringList rules;
        for (const QString &row : ruleRows())
            rules << row.section(QLatin1Char('['), 2).section(QLatin1Char(']'), 0, 0);
        // After an execution the file names are not what the row is about, and a * takes their
        // place.
        const QString files =
            executedFirst ? QStringLiteral("*") : column(1).join(QLatin1Char(','));
        QCOMPARE(asked + QLatin1Char('|') + files + QLatin1Char('|') + rules.join(QLatin1Char(',')),
                 expected);
        if (!executedFirst) // nothing was executed
            QCOMPARE(tree.entries(), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
    }

    void tooltips_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("key"); // named in the tooltip; empty: none

        // Widgets whose tooltip has no key to name. They still need an explanation in Chinese,
        // like the others.
        for (const char *name :
             {"topPath", "selectPath", "renameTarget", "filterText", "limitDepth", "pathDepth",
              "fileList", "addRule", "previewRename", "ruleList", "about"})
            QTest::newRow(name) << name << QString();
        QTest::newRow("findFile") << "findFile"
                                  << "F5";
        QTest::newRow("executeRename") << "executeRename"
                                       << "Ctrl+Return";
        QTest::newRow("undoRename") << "undoRename"
                                    << "Ctrl+Z";
        QTest::newRow("deleteFileItem") << "deleteFileItem"
                                        << "Del";
        QTest::newRow("moveUpFileItem") << "moveUpFileItem"
                                        << "Ctrl+Up";
        QTest::newRow("moveDownFileItem") << "moveDownFileItem"
                                          << "Ctrl+Down";
        QTest::newRow("deleteRule") << "deleteRule"
                                    << "Del";
        QTest::newRow("moveUp") << "moveUp"
                                << "Ctrl+Up";
        QTest::newRow("moveDown") << "moveDown"
                                  << "Ctrl+Down";
    }
    void tooltips()
    {
        QFETCH(QString, widget);
        QFETCH(QString, key);
        const QString tip = child<QWidget>(widget.toLatin1().constData())->toolTip();
        // Four Chinese characters in a row, from the main block of Unicode, are taken as a sign of
        // a real explanation and not just a key or a name.
        QVERIFY2(tip.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]{4}"))),
                 qPrintable(tip));
        if (!key.isEmpty())
            QVERIFY2(tip.contains(QKeySequence(key).toString(QKeySequence::NativeText)),
                     qPrintable(tip));
    }

    void deleteSeveralRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("status");

        QTest::newRow("every selected row, not only the current one")
            << QList<int>{0, 2, 3} << QString() << QStringList{"a2.txt"}
            << QStringLiteral("删除条目：去掉 3 项，还有 1 项，显示 1 项");
        QTest::newRow("all rows") << QList<int>{0, 1, 2, 3} << QString() << QStringList()
                                  << QStringLiteral("删除条目：去掉 4 项，还有 0 项，显示 0 项");
        // Four rows are selected and then the filter hides b1 and b2. The two a files, visible and
        // selected, are removed. Two rows are left, neither of them fits the filter, and so the
        // line says 2 left and 0 shown.
        QTest::newRow("a selected row the filter hides stays")
            << QList<int>{0, 1, 2, 3} << QStringLiteral("a") << QStringList{"b1.txt", "b2.txt"}
            << QStringLiteral("删除条目：去掉 2 项，还有 2 项，显示 0 项");
    }
    void deleteSeveralRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, filter);
        QFETCH(QStringList, left);
        QFETCH(QString, status);
        TestTree tree;
        QVERIFY(tree.make({"a1.txt", "a2.txt", "b1.txt", "b2.txt"}));
        search(tree.path());
        QCOMPARE(column(1), (QStringList{"a1.txt", "a2.txt", "b1.txt", "b2.txt"}));
        select(selected);
        // The filter comes after the selection, so hidden rows are part of the selection when the
        // button is pressed.
        child<QLineEdit>("filterText")->setText(filter);
        click("deleteFileItem");
        QCOMPARE(column(1), left);
        QCOMPARE(statusLine(), status);
        QCOMPARE(tree.entries().size(), 4); // the list only
    }

    void moveSeveralRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");

        QTest::newRow("a block moves as one")
            << QList<int>{1, 2} << "moveUpFileItem" << QStringLiteral("b c a d e f");
        // From a b c d e f with b, c and e chosen: e changes places with f, and the block b c with
        // d. The result is a d b c f e, and b and c are still side by side.
        QTest::newRow("two blocks move each")
            << QList<int>{1, 2, 4} << "moveDownFileItem" << QStringLiteral("a d b c f e");
        // a is at the top and cannot move, which must not hold back d. That one changes places
        // with c.
        QTest::newRow("a block at the top stays, the other moves")
            << QList<int>{0, 3} << "moveUpFileItem" << QStringLiteral("a b d c e f");
        QTest::newRow("a block at the bottom stays, the other moves")
            << QList<int>{2, 5} << "moveDownFileItem" << QStringLiteral("a b d c e f");
    }
    void moveSeveralRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        TestTree tree;
        QVERIFY(tree.make({"a", "b", "c", "d", "e", "f"}));
        search(tree.path());
        select(selected);
        QStringList chosen;
        for (int row : selected)
            chosen << entry(row)->text(1);
        click(button.toLatin1().constData());
        QCOMPARE(column(1).join(QLatin1Char(' ')), expected);
        // The same rows stay selected, for the next step.
        QStringList still;
        // selectedRows(1) gives the index in column 1 for rows selected as a whole, so the names
        // can be read from it. The order of the result is not fixed, hence the sort.
        for (const QModelIndex &index : fileList()->selectionModel()->selectedRows(1))
            still << index.data().toString();
        still.sort();
        QCOMPARE(still, chosen);
    }

    void dropMovesARule_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("onto");       // the row under the pointer; -1: below all rows
        QTest::addColumn<bool>("lowerHalf"); // of that row
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("newName"); // of a.txt, by the chain in that order

        // The new name depends on the order of the rules a>b, b>c and c>d. As added they turn
        // a.txt into b, c and d.txt. In the order c a b the first finds nothing, the second gives
        // b and the third c.txt. In the order b c a the last rule alone finds something and gives
        // b.txt.
        QTest::newRow("last above the first") << 2 << 0 << false << "c a b"
                                              << "c.txt";
        QTest::newRow("first below the last") << 0 << 2 << true << "b c a"
                                              << "b.txt";
        QTest::newRow("first below every row") << 0 << -1 << false << "b c a"
                                               << "b.txt";
        QTest::newRow("first onto the lower half of the second") << 0 << 1 << true << "b a c"
                                                                 << "b.txt";
        QTest::newRow("onto itself") << 1 << 1 << false << "a b c"
                                     << "d.txt";
    }
    void dropMovesARule()
    {
        QFETCH(int, dragged);
        QFETCH(int, onto);
        QFETCH(bool, lowerHalf);
        QFETCH(QString, order);
        QFETCH(QString, newName);
        for (const char *pair : {"a>b", "b>c", "c>d"})
            addReplaceRule(QString::fromLatin1(pair));
        // The rules themselves, noted before the drop. Moving a row must carry its rule along, so
        // the same pointers have to be there afterwards, in whatever order.
        QList<HBaseRule *> rules;
        for (int i = 0; i < 3; ++i)
            rules << dynamic_cast<RuleTreeItem *>(ruleList()->topLevelItem(i))->getRule();

        // mimeData gives a new object to the caller, as the start of a real drag does. It has to
        // outlive both events, which just point to it.
        std::unique_ptr<QMimeData> mime(
            ruleList()->model()->mimeData({ruleList()->model()->index(dragged, 0)}));
        // Near the lower edge of the list, below the three rows, for the case that drops on the
        // empty space.
        QPoint at(5, ruleList()->viewport()->height() - 2);
        if (onto >= 0) {
            const QRect rect = ruleList()->visualItemRect(ruleList()->topLevelItem(onto));
            // Two pixels inside the edge of the row, near its top or its bottom. Which half the
            // pointer is over decides whether the rule lands before or after that row.
            at = QPoint(rect.left() + 5, lowerHalf ? rect.bottom() - 1 : rect.top() + 1);
        }
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruleList()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruleList()->viewport(), &drop);
        QVERIFY(drop.isAccepted());

        QStringList shown;
        QList<HBaseRule *> moved;
        for (int i = 0; i < ruleList()->topLevelItemCount(); ++i) {
            shown << ruleRows().at(i).section(QLatin1Char('['), 2).section(QLatin1Char(']'), 0, 0);
            moved << dynamic_cast<RuleTreeItem *>(ruleList()->topLevelItem(i))->getRule();
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), order);
        // The rows moved with their rules: no copy, nothing lost.
        QCOMPARE(QSet<HBaseRule *>(moved.begin(), moved.end()),
                 QSet<HBaseRule *>(rules.begin(), rules.end()));
        // The chain runs in the new order.
        TestTree tree;
        QVERIFY(tree.make({"a.txt"}));
        search(tree.path());
        click("previewRename");
        QCOMPARE(entry(0)->text(3), newName);
    }

    void dropFromElsewhereIsRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("rows of another rule list") << "list";
        QTest::newRow("text") << "text";
        QTest::newRow("a folder") << "folder";
    }
    void dropFromElsewhereIsRefused()
    {
        QFETCH(QString, from);
        addReplaceRule(QStringLiteral("a>b"));
        addReplaceRule(QStringLiteral("b>c"));
        const QStringList before = ruleRows();
        RuleListView other;
        // An ordinary item and not a RuleTreeItem. If its row came over into the rule list, it
        // would have no rule behind it, and the last loop of the test would find it.
        other.addTopLevelItem(new QTreeWidgetItem(QStringList{"Other"}));
        std::unique_ptr<QMimeData> mime;
        if (from == QLatin1String("list")) {
            mime.reset(other.model()->mimeData({other.model()->index(0, 0)}));
        } else {
            mime = std::make_unique<QMimeData>();
            if (from == QLatin1String("text"))
                mime->setText(QStringLiteral("AddText"));
            else
                mime->setUrls({QUrl::fromLocalFile(QDir::currentPath())});
        }
        const QRect first = ruleList()->visualItemRect(ruleList()->topLevelItem(0));
        // Neither entering nor dropping takes it, wherever it comes from.
        QDragEnterEvent enter(first.center(), Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // The events start out as not accepted, so that acceptance could come from the list alone.
        enter.setAccepted(false);
        QApplication::sendEvent(ruleList()->viewport(), &enter);
        QDropEvent drop(first.center(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(ruleList()->viewport(), &drop);
        QCOMPARE(ruleRows(), before);
        for (int i = 0; i < ruleList()->topLevelItemCount(); ++i)
            QVERIFY(dynamic_cast<RuleTreeItem *>(ruleList()->topLevelItem(i)));
    }

    void statusSummaryOutlivesStatusTips()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt"}));
        search(tree.path());
        const QString said = statusLine();
        QVERIFY(said.startsWith(QStringLiteral("查找：找到 1 项")));
        // What a menu entry sends when the pointer rests on it.
        for (const QString &tip : {QString(), QStringLiteral("添加文字")}) {
            QStatusTipEvent hover(tip);
            QApplication::sendEvent(window.get(), &hover);
            QCOMPARE(statusLine(), said);
            QVERIFY(child<QLabel>("statusSummary")->isVisible());
        }
    }

    void qtSpeaksChinese_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("open");   // a standard button
        QTest::addColumn<QString>("folder"); // the folder chooser's label of the name field

        QTest::newRow("zh_CN") << "zh_CN"
                               << "打开"
                               << "目录：";
        QTest::newRow("zh_SG") << "zh_SG"
                               << "打开"
                               << "目录：";
        QTest::newRow("zh_TW") << "zh_TW"
                               << "開啟"
                               << "目錄：";
        QTest::newRow("zh_HK, traditional too") << "zh_HK"
                                                << "開啟"
                                                << "目錄：";
        // A locale without a Chinese translation of its own gets simplified Chinese, so that Qt's
        // buttons match the window.
        QTest::newRow("another language: the window's Chinese") << "de_DE"
                                                                << "打开"
                                                                << "目录：";
    }
    void qtSpeaksChinese()
    {
        QFETCH(QString, locale);
        QFETCH(QString, open);
        QFETCH(QString, folder);
        // The translator is passed back to the test, which takes it out and deletes it again, so
        // the texts of later tests are not affected.
        QTranslator *translator = ToolkitTranslation::install(QLocale(locale));
        QVERIFY2(translator, "Qt's translations are not installed");
        QDialogButtonBox box(QDialogButtonBox::Open);
        const QString button = box.button(QDialogButtonBox::Open)->text();
        QFileDialog chooser(nullptr, QString(), QDir::currentPath());
        // Qt's own dialog has the label looked up below; the dialog of the system would bring its
        // own widgets and language.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        auto *label = chooser.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        const QString shown = label ? label->text() : QString();
        // The texts are read first, then the translator is removed, and the comparisons come last.
        // A failing comparison returns from the function at once and would otherwise leave the
        // translator installed.
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QCOMPARE(button, open);
        QCOMPARE(shown, folder);
    }

    void dragWithoutUrlsIsRefused()
    {
        QMimeData mime;
        mime.setText(QStringLiteral("/tmp"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // Starts from not accepted. A path given as plain text is not enough: the window takes
        // URLs.
        enter.ignore();
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void aboutDialog()
    {
        QString title;
        // The flags start with the opposite of what is expected, so a handler that did not run or
        // did not find a widget cannot pass by accident.
        bool modal = false, readOnly = false, selectable = false, helpButton = true;
        QString link;
        QString note;
        QString named;
        whenShown<QDialog>(answers.get(), [&](QDialog *dlg) {
            title = dlg->windowTitle();
            modal = dlg->isModal();
            helpButton = dlg->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
            if (auto *te = dlg->findChild<QTextEdit *>(QStringLiteral("teCopyright"))) {
                readOnly = te->isReadOnly();
                note = te->toPlainText();
            }
            if (auto *lb2 = dlg->findChild<QLabel *>(QStringLiteral("lb2"))) {
                selectable = lb2->textInteractionFlags() == Qt::TextSelectableByMouse;
                named = lb2->text();
            }
            // The text counts as a link if the label opens links by itself. Otherwise link stays
            // empty and the check for its beginning fails.
            if (auto *lb5 = dlg->findChild<QLabel *>(QStringLiteral("lb5")))
                link = lb5->openExternalLinks() ? lb5->text() : QString();
            dlg->reject();
        });
        child<QToolButton>("about")->menu()->actions().first()->trigger();
        QCOMPARE(title, QStringLiteral("关于 Zelvane批量文件改名"));
        QVERIFY(modal);
        QVERIFY(readOnly);
        QVERIFY(selectable);
        QVERIFY(!helpButton);
        QVERIFY(link.startsWith(QStringLiteral("主页：")));
        QVERIFY(link.contains(QStringLiteral("<a href=")));
        QVERIFY(note.startsWith(QStringLiteral("操作前请做好数据备份，数据无价，请谨慎操作。")));
        QVERIFY(note.contains(QStringLiteral(
            "本程序依据 GNU 通用公共许可证第 3 版或更新版本（GPL-3.0-or-later）发布")));
        // The history is this program's, from its AppStream file: the newest
        // release is this version, in Chinese; no version it never had.
        const qsizetype history = note.indexOf(QStringLiteral("版本历史"));
        QVERIFY2(history > 0, qPrintable(note));
        const QStringList historyLines = note.mid(history).split(QLatin1Char('\n'));
        QVERIFY2(historyLines.value(1).startsWith(QStringLiteral(ZELVANE_VERSION "（")),
                 qPrintable(note));
        QVERIFY2(historyLines.value(2).contains(QRegularExpression(QStringLiteral("^\\p{Han}"))),
                 qPrintable(note));
        QVERIFY2(!note.contains(QStringLiteral("v1.")) && !note.contains(QStringLiteral("2020")),
                 qPrintable(note));

        // The version is the program's, as zelvane-cli and the package give it.
        QProcess cli;
        // Asks the command-line program itself for its version, so the two programs cannot drift
        // apart unnoticed.
        cli.start(QStringLiteral(ZELVANE_CLI), {QStringLiteral("--version")});
        QVERIFY(cli.waitForFinished(30000));
        const QString version = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
        QVERIFY2(version.startsWith(QStringLiteral("zelvane-cli ")), qPrintable(version));
        // The output is "zelvane-cli" followed by the version. section from field 1 on drops the
        // program's name and keeps the rest, which the dialog shows after its own title.
        QCOMPARE(named,
                 QStringLiteral("Zelvane批量文件改名 ") + version.section(QLatin1Char(' '), 1));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
