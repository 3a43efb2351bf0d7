#ifndef ZELVANE_TESTS_GUI_RULEDIALOGTEST_H
#define ZELVANE_TESTS_GUI_RULEDIALOGTEST_H

// Helpers for driving the rule dialogs by the object names of their forms.

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QVariantMap>
#include <QtTest>

#include <memory>

#include "dialogs/baseruledialog.h"
#include "dialogs/ruledialogfactory.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "tests/modalanswer.h"
#include "tests/rulefields.h"

namespace RuleDialogTest {

// Where a widget or layout sits: "<layout> <row>,<column>" in a grid, "<layout> <index>" in a box.
inline QString cellOf(QObject *object)
{
    QLayout *parentLayout = nullptr;
    int index = -1;
    QWidget *top = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(object))
        top = widget->window();
    else if (auto *layout = qobject_cast<QLayout *>(object))
        top = layout->parentWidget() ? layout->parentWidget()->window() : nullptr;
    if (!top)
        return QStringLiteral("?");
    const auto layouts = top->findChildren<QLayout *>();
    for (QLayout *candidate : layouts) {
        for (int i = 0; i < candidate->count(); ++i) {
            QLayoutItem *item = candidate->itemAt(i);
            if (item->widget() == object || item->layout() == object) {
                parentLayout = candidate;
                index = i;
            }
        }
    }
    if (!parentLayout)
        return QStringLiteral("-");
    if (auto *grid = qobject_cast<QGridLayout *>(parentLayout)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return QStringLiteral("%1 %2,%3").arg(grid->objectName()).arg(row).arg(column);
    }
    return QStringLiteral("%1 %2").arg(parentLayout->objectName()).arg(index);
}

// A property of the named object below top (or top itself). Besides real
// properties: "cell" (cellOf), "items" (combo box texts), "fontFamily", "pointSize".
inline QVariant formValue(QWidget *top, const QString &name, const QString &property)
{
    QObject *object = top->objectName() == name ? top : top->findChild<QObject *>(name);
    if (!object)
        return QStringLiteral("<no %1>").arg(name);
    if (property == QLatin1String("cell"))
        return cellOf(object);
    if (property == QLatin1String("items")) {
        QStringList items;
        if (auto *combo = qobject_cast<QComboBox *>(object)) {
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        }
        return items;
    }
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (property == QLatin1String("fontFamily"))
            return widget->font().family();
        if (property == QLatin1String("pointSize"))
            return widget->font().pointSize();
    }
    return object->property(property.toLatin1().constData());
}

// The one value a user changes on a widget: a line edit's text, a spin box's
// value, a button's checked state, a combo box's current index.
// "name.property" reads that property instead.
inline QVariant widgetValue(QWidget *top, const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        QWidget *widget = top->findChild<QWidget *>(name.left(dot));
        return widget ? widget->property(name.mid(dot + 1).toLatin1().constData())
                      : QVariant(QStringLiteral("<no %1>").arg(name));
    }
    QWidget *widget = top->findChild<QWidget *>(name);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return text->toPlainText();
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->value();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->isChecked();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex();
    return QStringLiteral("<no %1>").arg(name);
}

// Sets widgets as a user would; false when a name is missing.
inline bool setWidgets(QWidget *top, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QWidget *widget = top->findChild<QWidget *>(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(it.value().toString());
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            text->setPlainText(it.value().toString());
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            spin->setValue(it.value().toInt());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setChecked(it.value().toBool());
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setCurrentIndex(it.value().toInt());
        else
            return false;
    }
    return true;
}

// Widgets whose value differs from the expected one, as "name: actual != expected".
inline QStringList widgetMismatches(QWidget *top, const QVariantMap &expected)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant actual = widgetValue(top, it.key());
        if (actual != it.value())
            out << QStringLiteral("%1: %2 != %3")
                       .arg(it.key(), actual.toString(), it.value().toString());
    }
    return out;
}

// Fields whose value differs, as "name: actual != expected".
inline QStringList fieldMismatches(const QVariantMap &actual, const QVariantMap &expected)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()) || actual.value(it.key()) != it.value())
            out << QStringLiteral("%1: %2 != %3")
                       .arg(it.key(), actual.value(it.key()).toString(), it.value().toString());
    }
    return out;
}

// Runs the dialog modally and presses the named button once the dialog is up.
inline int execAndPress(QDialog *dialog, const QString &button)
{
    // No other dialog is up in these tests, so the first one shown is this one.
    whenShown<QDialog>(dialog, [button](QDialog *shown) {
        if (auto *pressed = shown->findChild<QAbstractButton *>(button))
            QTest::mouseClick(pressed, Qt::LeftButton);
        if (shown->isVisible())
            shown->done(-1); // the button did not close it
    });
    return dialog->exec();
}

// Named widgets that take the keyboard focus by Tab, in focus chain order.
inline QStringList tabChain(QWidget *top)
{
    QStringList names;
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(QLatin1String("qt_")))
            names << w->objectName();
    }
    return names;
}

// Every setting of a rule by its field name, the common ruleType and ruleName included.
inline QVariantMap fieldsOf(HBaseRule *rule)
{
    QVariantMap f{{"ruleType", rule->ruleType()}, {"ruleName", rule->ruleName()}};
    for (const RuleField &field : ruleFields(rule))
        f.insert(QString::fromLatin1(field.name), field.value());
    return f;
}

// Sets rule fields by name; returns the names the rule does not have.
inline QStringList setFields(HBaseRule *rule, const QVariantMap &values)
{
    QStringList unknown;
    const QVariantMap known = fieldsOf(rule);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!known.contains(it.key()) || it.key().startsWith(QLatin1String("rule")))
            unknown << it.key();
    }
    for (const RuleField &field : ruleFields(rule)) {
        const auto it = values.find(QString::fromLatin1(field.name));
        if (it != values.cend())
            field.setValue(*it);
    }
    return unknown;
}

// One row per property of the named object, for a form_data table.
inline void addFormRows(const QString &name, const QList<QPair<QString, QVariant>> &properties)
{
    for (const auto &p : properties)
        QTest::addRow("%s %s", qPrintable(name), qPrintable(p.first))
            << name << p.first << p.second;
}

inline void addFormColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
}

// The insertion-position rows 3 to 6, identical in the three Add dialogs.
inline void addPositionBlockRows()
{
    const int lo = -999999, hi = 999999;
    addFormRows("gridLayout_4", {{"cell", "gridLayout_9 3,0"}});
    addFormRows(
        "rbPosition",
        {{"cell", "gridLayout_4 0,0"}, {"text", "在第"}, {"minimumWidth", 62}, {"checked", true}});
    addFormRows("sbPosition", {{"cell", "gridLayout_4 0,1"},
                               {"minimum", lo},
                               {"maximum", hi},
                               {"value", 0},
                               {"minimumWidth", 64}});
    addFormRows("label_9", {{"cell", "gridLayout_4 0,2"},
                            {"text", "个字符的后面添加（负数为在倒数第N个字符的后面添加）"}});
    addFormRows("gridLayout_5", {{"cell", "gridLayout_9 4,0"}});
    addFormRows("rbFront", {{"cell", "gridLayout_5 0,0"}, {"text", "在文字"}, {"checked", false}});
    addFormRows("leReferText", {{"cell", "gridLayout_5 0,1"}, {"text", ""}});
    addFormRows("label_4", {{"cell", "gridLayout_5 0,2"}, {"text", "的前面添加"}});
    addFormRows("gridLayout_6", {{"cell", "gridLayout_9 5,0"}});
    addFormRows("rbEnd", {{"cell", "gridLayout_6 0,0"}, {"text", "在文字"}, {"checked", false}});
    addFormRows("leReferText2", {{"cell", "gridLayout_6 0,1"}, {"text", ""}});
    addFormRows("label_7", {{"cell", "gridLayout_6 0,2"}, {"text", "的后面添加"}});
    addFormRows("gridLayout_7", {{"cell", "gridLayout_9 6,0"}});
    addFormRows("rbMiddle", {{"cell", "gridLayout_7 0,0"}, {"text", "在文字"}, {"checked", false}});
    addFormRows("leFrontText", {{"cell", "gridLayout_7 0,1"}, {"text", ""}});
    addFormRows("label_5", {{"cell", "gridLayout_7 0,2"}, {"text", "和文字"}});
    addFormRows("leEndText", {{"cell", "gridLayout_7 0,3"}, {"text", ""}});
    addFormRows("label_6", {{"cell", "gridLayout_7 0,4"}, {"text", "之间的第"}});
    addFormRows("sbMiddlePosition", {{"cell", "gridLayout_7 0,5"},
                                     {"minimum", lo},
                                     {"maximum", hi},
                                     {"value", 0},
                                     {"minimumWidth", 64}});
    addFormRows("label_8",
                {{"cell", "gridLayout_7 0,6"}, {"text", "个字符的后面添加（负数为倒数）"}});
}

// Edit round trips of the four insertion modes of an Add dialog and of an
// unknown mode; "own" holds the dialog's own fields, "ownShown" how they show.
inline void addPositionRoundTrips(const QVariantMap &own, const QVariantMap &ownShown)
{
    const QVariantMap none;
    QVariantMap rule = own;
    rule.insert(
        {{"AddText", "不显示"}, {"Position", -7}, {"ReferText", "甲"}, {"ReferText2", "乙"}});
    struct Mode
    {
        const char *name;
        int refer;
        QVariantMap shown;
    };
    const Mode modes[] = {
        {"position", 1, {{"rbPosition", true}, {"sbPosition", -7}, {"sbMiddlePosition", 0}}},
        {"in front", 2, {{"rbFront", true}, {"leReferText", "甲"}, {"sbPosition", 0}}},
        {"between",
         3,
         {{"rbMiddle", true},
          {"sbMiddlePosition", -7},
          {"leFrontText", "甲"},
          {"leEndText", "乙"},
          {"sbPosition", 0}}},
        {"after", 4, {{"rbEnd", true}, {"leReferText2", "甲"}, {"leReferText", ""}}},
    };
    for (const Mode &mode : modes) {
        rule.insert("Refer", mode.refer);
        QVariantMap shown = ownShown;
        shown.insert(mode.shown);
        QTest::addRow("edit: %s round trip", mode.name)
            << 2 << rule << shown << none << "pbOk" << none;
    }
    rule.insert("Refer", 5);
    QVariantMap shown = ownShown;
    shown.insert({{"rbPosition", true}, {"sbPosition", 0}});
    QTest::addRow("edit: unknown Refer falls back to the position row")
        << 2 << rule << shown << none << "pbOk" << QVariantMap{{"Refer", 1}, {"Position", 0}};
}

// Checks one form_data row on a fresh dialog of the given key.
inline void checkForm(const QString &key)
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    QCOMPARE(formValue(dialog.get(), name, property), expected);
}

// Columns of a dialog's case table.
//   mode:   1 new rule, 2 edit a rule whose fields are first set from "rule"
//   shown:  widget values expected once the form is filled (or fresh)
//   typed:  widget values then set as a user would
//   button: pressed while the dialog runs modally
//   stored: fields expected to differ afterwards from the edited rule, or
//           from a rule built by its constructor; every other field must be equal
inline void addCaseColumns()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("rule");
    QTest::addColumn<QVariantMap>("shown");
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVariantMap>("stored");
}

inline void runCase(const QString &key)
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, rule);
    QFETCH(QVariantMap, shown);
    QFETCH(QVariantMap, typed);
    QFETCH(QString, button);
    QFETCH(QVariantMap, stored);

    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    dialog->setModal(true);
    dialog->setMode(BaseRuleDialog::Mode(mode));

    std::unique_ptr<HBaseRule> edited;
    QVariantMap expected;
    if (mode == 2) {
        edited.reset(HRuleKinds::create(key));
        const QStringList unknown = setFields(edited.get(), rule);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1String("; "))));
        dialog->setRule(edited.get());
        QCOMPARE(dialog->ruleToDialog(edited.get()), 0);
        expected = fieldsOf(edited.get());
    } else {
        std::unique_ptr<HBaseRule> fresh(HRuleKinds::create(key));
        expected = fieldsOf(fresh.get());
    }
    const QStringList wrongWidgets = widgetMismatches(dialog.get(), shown);
    QVERIFY2(wrongWidgets.isEmpty(), qPrintable(wrongWidgets.join(QLatin1String("; "))));
    QVERIFY(setWidgets(dialog.get(), typed));

    const bool ok = button == QLatin1String("pbOk");
    QCOMPARE(execAndPress(dialog.get(), button),
             ok ? int(QDialog::Accepted) : int(QDialog::Rejected));

    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
        expected.insert(it.key(), it.value());
    }
    if (mode == 2) {
        QCOMPARE(dialog->getRule(), edited.get());
        const QStringList wrongFields = fieldMismatches(fieldsOf(edited.get()), expected);
        QVERIFY2(wrongFields.isEmpty(), qPrintable(wrongFields.join(QLatin1String("; "))));
    } else if (!ok) {
        QVERIFY(!dialog->getRule());
    } else {
        std::unique_ptr<HBaseRule> made(dialog->getRule());
        QVERIFY(made);
        QVERIFY(!made->parent());
        const QStringList wrongFields = fieldMismatches(fieldsOf(made.get()), expected);
        QVERIFY2(wrongFields.isEmpty(), qPrintable(wrongFields.join(QLatin1String("; "))));
    }
}

// Columns of a table of search patterns: widgets set as a user would, and the
// error the form must then show under the pattern field (empty: none, OK enabled).
inline void addPatternColumns()
{
    QTest::addColumn<QVariantMap>("typed");
    QTest::addColumn<QString>("error");
}

inline void checkPattern(const QString &key)
{
    QFETCH(QVariantMap, typed);
    QFETCH(QString, error);

    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(key, nullptr));
    QVERIFY(dialog);
    dialog->setModal(true);
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("lbPatternError"));
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("pbOk"));
    auto *regExp = dialog->findChild<QAbstractButton *>(QStringLiteral("cbRegExp"));
    QVERIFY(label && ok && regExp);
    QVERIFY(setWidgets(dialog.get(), typed));
    QCOMPARE(label->text(), error);
    QCOMPARE(label->isHidden(), error.isEmpty());
    QCOMPARE(ok->isEnabled(), error.isEmpty());

    // While the pattern is bad, OK makes no rule.
    QCOMPARE(execAndPress(dialog.get(), "pbOk"), error.isEmpty() ? int(QDialog::Accepted) : -1);
    std::unique_ptr<HBaseRule> made(dialog->getRule());
    QCOMPARE(bool(made), error.isEmpty());
    if (error.isEmpty())
        return;

    // As text the same pattern is fine, and the error comes back with the mode.
    regExp->setChecked(false);
    QVERIFY(label->isHidden());
    QVERIFY(ok->isEnabled());
    regExp->setChecked(true);
    QCOMPARE(label->text(), error);
    QVERIFY(!label->isHidden());
    QVERIFY(!ok->isEnabled());
}

} // namespace RuleDialogTest

#endif
