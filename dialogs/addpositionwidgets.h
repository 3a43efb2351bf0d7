#ifndef ZELVANE_DIALOGS_ADDPOSITIONWIDGETS_H
#define ZELVANE_DIALOGS_ADDPOSITIONWIDGETS_H

class HAddTextRule;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The insertion-position rows of the three Add dialogs. Their forms give these
// widgets the same names, so one transfer serves all of them.
class AddPositionWidgets
{
public:
    template <class Form>
    explicit AddPositionWidgets(const Form *ui)
        : rbPosition(ui->rbPosition), sbPosition(ui->sbPosition), rbFront(ui->rbFront),
          leReferText(ui->leReferText), rbEnd(ui->rbEnd), leReferText2(ui->leReferText2),
          rbMiddle(ui->rbMiddle), leFrontText(ui->leFrontText), leEndText(ui->leEndText),
          sbMiddlePosition(ui->sbMiddlePosition)
    {
    }

    // An unknown Refer leaves the form's default choice in place.
    void ruleToWidgets(const HAddTextRule *rule) const;
    // Only the chosen mode's fields change; the others keep their values.
    void widgetsToRule(HAddTextRule *rule) const;

private:
    QRadioButton *rbPosition;
    QSpinBox *sbPosition;
    QRadioButton *rbFront;
    QLineEdit *leReferText;
    QRadioButton *rbEnd;
    QLineEdit *leReferText2;
    QRadioButton *rbMiddle;
    QLineEdit *leFrontText;
    QLineEdit *leEndText;
    QSpinBox *sbMiddlePosition;
};

#endif
