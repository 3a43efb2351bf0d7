/*
 * Carries one rule setting between the rule object, its default and its XML element, with m_type
 * picking text or number.
 */
#include "engine/chain/hrulefield.h"

#include "engine/chain/hbaserule.h"
#include "engine/chain/hxmlfield.h"

void HRuleField::setDefault(HBaseRule &rule) const
{
    // Each constructor sets just one of the two member pointers; the other stays null and must not
    // be dereferenced.
    if (m_type == Type::Text)
        rule.*m_text = m_defaultText;
    else
        rule.*m_int = m_defaultInt;
}

void HRuleField::read(HBaseRule &rule, const QDomElement &element) const
{
    if (m_type == Type::Text)
        readTextElement(element, m_name, rule.*m_text);
    else
        readIntElement(element, m_name, rule.*m_int);
}

void HRuleField::append(const HBaseRule &rule, QDomElement &element) const
{
    if (m_type == Type::Text)
        appendTextElement(element, m_name, rule.*m_text);
    else
        appendIntElement(element, m_name, rule.*m_int);
}
