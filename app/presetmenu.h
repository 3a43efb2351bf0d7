#ifndef ZELVANE_APP_PRESETMENU_H
#define ZELVANE_APP_PRESETMENU_H

#include <QObject>
#include <QString>

class QMenu;
class QToolButton;
class QWidget;
class RuleListRows;

// The 规则集 menu: saves the rule list as a named preset (HPresets), loads one
// in its place, manages, imports and exports them. Asks over the window
// before anything is replaced; says what it did through status.
class PresetMenu : public QObject
{
    Q_OBJECT

public:
    PresetMenu(QToolButton *button, RuleListRows *rules, QWidget *window);

    void saveCurrent();
    void load(const QString &name);
    void manage();
    void importFile();
    void exportFile();

signals:
    void status(const QString &text);
    void problem(const QString &text);
    // The rule list now holds a loaded preset's chain.
    void rulesReplaced();

private:
    // The saved names, read anew each time the sub-menu opens.
    void fillLoadMenu();
    // Asks for a name (starting from `suggested`) until it is one a preset can
    // have; empty when cancelled, or when it is taken and the user would not
    // replace it.
    QString askName(const QString &title, const QString &suggested);
    void warn(const QString &text);

    RuleListRows *m_rules;
    QWidget *m_window;
    QMenu *m_loadMenu = nullptr;
};

#endif
