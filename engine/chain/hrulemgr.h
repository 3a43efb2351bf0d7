#ifndef ZELVANE_ENGINE_HRULEMGR_H
#define ZELVANE_ENGINE_HRULEMGR_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "engine/record/hsearchsettings.h"

class HBaseRule;
class HRenameInfo;
class BaseRuleDialog;
class QWidget;

// The one rename engine: search settings, the rule chain and the records.
// Both lists only borrow their elements; the window's rows own them.
class HRuleMgr : public QObject
{
    Q_OBJECT

public:
    HRuleMgr();
    ~HRuleMgr() override;

    static HRuleMgr *createInstance(int renew);
    static HRuleMgr *instance();
    static int destroyInstance();

    // Null for a key that names no rule; keys are case-sensitive.
    static HBaseRule *createRule(const QString &ruleType);
    // Defined with the dialogs, so the engine itself needs no widgets.
    static BaseRuleDialog *createRuleDialog(const QString &ruleType, QWidget *parent);

    int findFiles();
    int searchDir(const QString &dirPath, int level);
    int runRules();

    // dropped, if given, counts the rule elements left out: no type, or one
    // this build does not know. unreadableWhy, if given, gets why the file could
    // not be read (no regular file, larger than HFileSystem::kSmallFileBytes,
    // more than memory holds); it stays empty for a file that does not parse.
    int loadConfig(const QString &fileName, int *dropped = nullptr,
                   QString *unreadableWhy = nullptr);
    int saveConfig(const QString &fileName);

    HSearchSettings renamePath;
    QList<HBaseRule *> ruleChain;
    QList<HRenameInfo *> renameInfos;
    // What the last findFiles could not reach, a line each in the words both
    // front ends show: directories it could not read (or, where the system
    // gives no way past PATH_MAX, paths too long to enter).
    QStringList unreadable;

private:
    static HRuleMgr *s_instance;
};

#endif
