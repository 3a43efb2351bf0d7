/*
 * Builds the rule-set menu of a tool button and carries out its entries, passing rule chains
 * between the rule list and the presets kept by HPresets. Saving and exporting read the list's
 * rules; loading replaces them and then emits rulesReplaced; importing adds a preset and leaves
 * the list alone. Saving and importing get their name from askName, whose empty result means stop.
 * Failures go through warn, and a completed save, load, import or export is reported by status.
 */
#include "app/presetmenu.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include "app/askyesno.h"
#include "app/presetsdlg.h"
#include "app/rulelistrows.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hpresets.h"

namespace {

// Qt splits the filters at ";;" and offers the first one at the start; the second lets a file with
// another suffix be picked.
const QString kFileTypes = QStringLiteral("规则集 (*.cfg);;所有文件 (*)");

// A name in a menu: '&' would mark a key instead of showing.
QString menuText(const QString &name)
{
    // replace() changes the string it is called on, hence the copy. "A&B" becomes "A&&B", which
    // the menu shows as "A&B".
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

// The button is the parent of this object and of the menu, so both go when it does. The rule list
// and the window are only borrowed.
PresetMenu::PresetMenu(QToolButton *button, RuleListRows *rules, QWidget *window)
    : QObject(button), m_rules(rules), m_window(window)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("ruleSetMenu"));
    // Entries appear in the order of these calls; returning the action lets each connect() be
    // written around its own entry.
    const auto add = [menu](const QString &text, const char *name) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    connect(add(QStringLiteral("保存当前规则…"), "saveRuleSet"), &QAction::triggered, this,
            &PresetMenu::saveCurrent);
    m_loadMenu = menu->addMenu(QStringLiteral("载入"));
    m_loadMenu->setObjectName(QStringLiteral("loadRuleSet"));
    m_loadMenu->menuAction()->setObjectName(QStringLiteral("loadRuleSetMenu"));
    connect(m_loadMenu, &QMenu::aboutToShow, this, &PresetMenu::fillLoadMenu);
    connect(add(QStringLiteral("管理…"), "manageRuleSets"), &QAction::triggered, this,
            &PresetMenu::manage);
    menu->addSeparator();
    connect(add(QStringLiteral("导入…"), "importRuleSet"), &QAction::triggered, this,
            &PresetMenu::importFile);
    connect(add(QStringLiteral("导出…"), "exportRuleSet"), &QAction::triggered, this,
            &PresetMenu::exportFile);
    button->setMenu(menu);
    // Gives the sub-menu its entries before it is first opened; later fills come from aboutToShow.
    fillLoadMenu();
}

void PresetMenu::fillLoadMenu()
{
    // Deletes the old actions along with their connections, so repeated fills do not pile up
    // handlers.
    m_loadMenu->clear();
    const QStringList names = HPresets::names();
    if (names.isEmpty()) {
        m_loadMenu->addAction(QStringLiteral("（没有保存的规则集）"))->setEnabled(false);
        return;
    }
    for (const QString &name : names) {
        QAction *action = m_loadMenu->addAction(menuText(name));
        action->setData(name);
        // The name is captured by value, since the list it comes from is gone when the entry is
        // clicked. It is the plain name, without the doubled '&' of the menu text.
        connect(action, &QAction::triggered, this, [this, name] { load(name); });
    }
}

void PresetMenu::warn(const QString &text)
{
    // The box blocks until it is closed, so listeners to problem hear of it only afterwards.
    QMessageBox::warning(m_window, QStringLiteral("规则集"), text);
    emit problem(text);
}

QString PresetMenu::askName(const QString &title, const QString &suggested)
{
    QString name = suggested;
    // Each further round starts from the text typed last, so a refused name can be corrected
    // rather than retyped.
    for (;;) {
        bool ok = false;
        name = QInputDialog::getText(m_window, title, QStringLiteral("规则集名称："),
                                     QLineEdit::Normal, name, &ok)
                   .trimmed();
        // Cancelling is told by ok, not by an empty text: an empty name confirmed with OK goes on
        // to nameProblem.
        if (!ok)
            return QString();
        const QString why = HPresets::nameProblem(name);
        if (!why.isEmpty()) {
            warn(why);
            continue;
        }
        // 否 keeps the saved one and saves nothing.
        if (HPresets::exists(name) &&
            !askYesNoBox(m_window, QStringLiteral("确认"),
                         QStringLiteral("已有名为“%1”的规则集，要覆盖它吗？")
                             .arg(HPresets::storedName(name))))
            return QString();
        // The question about replacing has been settled here, so the callers save without asking
        // again.
        return name;
    }
}

void PresetMenu::saveCurrent()
{
    const QString name = askName(QStringLiteral("保存规则集"), QString());
    if (name.isEmpty())
        return;
    const QList<HBaseRule *> rules = m_rules->rules();
    if (const HDone saved = HPresets::save(name, rules); !saved) {
        warn(saved.why);
        return;
    }
    emit status(QStringLiteral("规则集：已保存“%1”（%2 条规则）")
                    .arg(HPresets::storedName(name))
                    .arg(rules.size()));
}

void PresetMenu::load(const QString &name)
{
    // With an empty list nothing would be lost, so the question is skipped.
    const int count = m_rules->count();
    if (count > 0 && !askYesNoBox(m_window, QStringLiteral("确认"),
                                  QStringLiteral("载入规则集“%1”会替换现在的 %2 条规则，要继续吗？")
                                      .arg(name)
                                      .arg(count)))
        return;
    // Read before the list is touched: if this fails, the present rules stay as they are.
    HChainRead read = HPresets::load(name);
    if (!read) {
        warn(QStringLiteral("无法载入规则集“%1”：%2").arg(name, read.why));
        return;
    }
    // Takes the rules out of the read result and hands them to the list; after that only the size
    // of this local copy is used.
    const QList<HBaseRule *> rules = read.chain.release();
    m_rules->replaceAll(rules);
    // Comes after replaceAll, so whoever asks for a new preview in response finds the new chain.
    emit rulesReplaced();
    emit status(QStringLiteral("规则集：已载入“%1”（%2 条规则）").arg(name).arg(rules.size()));
}

void PresetMenu::manage()
{
    // The dialog works on the saved presets directly, so its result is not needed; the load
    // sub-menu picks up the changes when it next opens.
    PresetsDlg dialog(m_window);
    dialog.exec();
}

void PresetMenu::importFile()
{
    const QString path = QFileDialog::getOpenFileName(m_window, QStringLiteral("导入规则集"),
                                                      QDir::homePath(), kFileTypes);
    if (path.isEmpty())
        return;
    // Read before a name is asked: a file that is no preset says so at once.
    const HChainRead read = HPresets::readFile(path);
    if (!read) {
        warn(QStringLiteral("无法导入：%1").arg(read.why));
        return;
    }
    // The chain read here serves only as a check and for this count; the import below is given the
    // path, not the chain.
    const int count = int(read.chain.size());
    // Only the last suffix is cut from the suggestion: "a.b.cfg" gives "a.b".
    const QString name = askName(QStringLiteral("导入规则集"), QFileInfo(path).completeBaseName());
    if (name.isEmpty())
        return;
    if (const HDone imported = HPresets::importFile(path, name); !imported) {
        warn(QStringLiteral("无法导入：%1").arg(imported.why));
        return;
    }
    emit status(QStringLiteral("规则集：已导入“%1”（%2 条规则）")
                    .arg(HPresets::storedName(name))
                    .arg(count));
}

void PresetMenu::exportFile()
{
    // The file dialog itself asks before an existing file is chosen, so no question of our own
    // follows.
    const QString path =
        QFileDialog::getSaveFileName(m_window, QStringLiteral("导出规则集"),
                                     QDir::homePath() + QStringLiteral("/规则集.cfg"), kFileTypes);
    if (path.isEmpty())
        return;
    const QList<HBaseRule *> rules = m_rules->rules();
    if (const HDone written = HPresets::writeFile(path, rules); !written) {
        warn(QStringLiteral("无法导出：%1").arg(written.why));
        return;
    }
    // The path is filled in last, so a '%' followed by a digit in it is not taken for a place to
    // fill.
    emit status(
        QStringLiteral("规则集：已把现在的 %1 条规则导出到 %2").arg(rules.size()).arg(path));
}
