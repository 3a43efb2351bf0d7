#ifndef ZELVANE_ENGINE_HRULEFIELD_H
#define ZELVANE_ENGINE_HRULEFIELD_H

#include <QDomElement>
#include <QList>
#include <QString>

#include <type_traits>

class HBaseRule;

// One stored setting of a rule: its XML element, its type and its default.
// A rule lists its settings once, in the order they are written; reading,
// writing and the constructor's defaults all come from that list.
class HRuleField
{
public:
    enum class Type
    {
        Text,
        Int
    };

    template <class Rule>
    HRuleField(const char *name, QString Rule::*field, const QString &defaultValue)
        : m_name(QLatin1String(name)), m_type(Type::Text),
          m_text(static_cast<QString HBaseRule::*>(field)), m_defaultText(defaultValue)
    {
        static_assert(std::is_base_of_v<HBaseRule, Rule>);
    }

    template <class Rule>
    HRuleField(const char *name, int Rule::*field, int defaultValue)
        : m_name(QLatin1String(name)), m_type(Type::Int),
          m_int(static_cast<int HBaseRule::*>(field)), m_defaultInt(defaultValue)
    {
        static_assert(std::is_base_of_v<HBaseRule, Rule>);
    }

    void setDefault(HBaseRule &rule) const;
    // A missing element leaves the field as it is; text that is no int reads as 0.
    void read(HBaseRule &rule, const QDomElement &element) const;
    // Numbers as decimal text.
    void append(const HBaseRule &rule, QDomElement &element) const;

private:
    QString m_name;
    Type m_type;
    QString HBaseRule::*m_text = nullptr;
    int HBaseRule::*m_int = nullptr;
    QString m_defaultText;
    int m_defaultInt = 0;
};

using HRuleFields = QList<HRuleField>;

#endif
