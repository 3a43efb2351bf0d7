#ifndef ZELVANE_APP_FREEELSEWHERE_H
#define ZELVANE_APP_FREEELSEWHERE_H

#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Freeing what stood for 100,000 rows takes the window's thread too long:
// a pool thread does it.
template <typename T> void freeElsewhere(T &&bulk)
{
    auto gone = std::make_shared<std::decay_t<T>>(std::forward<T>(bulk));
    QThreadPool::globalInstance()->start([gone]() mutable { gone.reset(); });
}

#endif
