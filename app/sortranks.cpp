#include "app/sortranks.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include "engine/record/hnaturalorder.h"

namespace {

// Ranking is worth its processor time only while nothing else wants it: a
// preview started meanwhile, or the window's thread, must not wait for it.
// One thread of its own, which the system runs only when a core is idle
// (set once: a thread cannot leave that class again without privileges).
QThreadPool &idlePool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

} // namespace

int SortRanks::slot(int column) const
{
    for (int s = 0; s < kColumns; ++s) {
        if (m_columns[size_t(s)] == column)
            return s;
    }
    return -1;
}

bool SortRanks::ready(int column) const
{
    const int s = slot(column);
    return s >= 0 && m_ready[size_t(s)].load(std::memory_order_acquire);
}

qint32 SortRanks::rank(int column, int row) const
{
    return m_ranks[size_t(slot(column))][size_t(row)];
}

void SortRanks::waitForAll()
{
    idlePool().waitForDone();
}

std::shared_ptr<const SortRanks> SortRanks::start(std::vector<Column> columns)
{
    auto made = std::make_shared<SortRanks>();
    for (size_t s = 0; s < columns.size() && s < size_t(kColumns); ++s)
        made->m_columns[s] = columns[s].column;
    std::weak_ptr<SortRanks> held = made;
    idlePool().start([held, columns = std::move(columns)] {
        QThread::currentThread()->setPriority(QThread::IdlePriority);
        for (size_t s = 0; s < columns.size() && s < size_t(kColumns); ++s) {
            // Alive while a column is ranked; a sort reads a column only once
            // its flag says it is done.
            const auto table = held.lock();
            // Once only `table` holds it, the list has let go: nobody will ask.
            const auto abandoned = [&table] {
                return table.use_count() <= 1;
            };
            if (!table || abandoned())
                return;
            const Column &column = columns[s];
            std::vector<QString> shown;
            shown.reserve(column.raw.size());
            for (const QString &raw : column.raw)
                shown.push_back(column.shown(raw));
            std::vector<qint32> ranks = HNaturalOrder::rankTexts(shown, abandoned);
            if (ranks.size() != column.raw.size())
                return;
            table->m_ranks[s] = std::move(ranks);
            table->m_ready[s].store(true, std::memory_order_release);
        }
    });
    return made;
}
