#ifndef ZELVANE_ENGINE_HXMLFIELD_H
#define ZELVANE_ENGINE_HXMLFIELD_H

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Settings are stored as child elements holding one text node each.

inline void appendTextElement(QDomElement &parent, const QString &name, const QString &value)
{
    QDomDocument doc = parent.ownerDocument();
    QDomElement child = doc.createElement(name);
    child.appendChild(doc.createTextNode(value));
    parent.appendChild(child);
}

inline void appendIntElement(QDomElement &parent, const QString &name, int value)
{
    appendTextElement(parent, name, QString::number(value, 10));
}

// A missing element leaves the field as it is.
inline void readTextElement(const QDomElement &parent, const QString &name, QString &field)
{
    const QDomElement child = parent.firstChildElement(name);
    if (!child.isNull())
        field = child.text();
}

// Text that is no int reads as 0.
inline void readIntElement(const QDomElement &parent, const QString &name, int &field)
{
    const QDomElement child = parent.firstChildElement(name);
    if (!child.isNull())
        field = child.text().toInt(nullptr, 10);
}

#endif
