#ifndef ZELVANE_ENGINE_HDONE_H
#define ZELVANE_ENGINE_HDONE_H

#include <QString>

// What a call that may fail did: its work, or nothing and why not, in the
// words both front ends show.
struct HDone
{
    QString why; // empty once done

    static HDone failed(const QString &reason) { return HDone{reason}; }
    bool ok() const { return why.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

#endif
