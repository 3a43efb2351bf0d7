#ifndef ZELVANE_ENGINE_HTWOHALVES_H
#define ZELVANE_ENGINE_HTWOHALVES_H

#include <QThread>

#include <cstddef>
#include <memory>

// Runs work(from, to) over [0, count): a long list in two halves, one on
// another thread, while the calling thread does the other and waits. The work
// touches only its own half and nothing else changes it meanwhile.
template <typename Work> void inTwoHalves(std::size_t count, const Work &work)
{
    const std::size_t half = count / 2;
    if (half < 10000 || QThread::idealThreadCount() < 2) {
        work(std::size_t(0), count);
        return;
    }
    std::unique_ptr<QThread> other(QThread::create(work, half, count));
    other->start();
    // A thread the system would not make leaves its half to this one.
    const bool started = other->isRunning() || other->isFinished();
    work(std::size_t(0), half);
    if (started)
        other->wait();
    else
        work(half, count);
}

#endif
