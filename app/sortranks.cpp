#include "app/sortranks.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include "app/qfiletreeitem.h"
#include "engine/record/hnaturalorder.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"

namespace {

// What the row shows in the column: the same text a row ranks by itself.
QString shownText(int column, const SortRanks::Texts &t)
{
    switch (column) {
    case ColPath:
        return HFileSystem::shownName(HRun::shownPath(t.path));
    case ColName:
        return HFileSystem::shownName(t.name);
    case ColNewPath:
        return HFileSystem::shownName(HRun::shownPath(t.newPath));
    case ColNewName:
        return HFileSystem::shownName(t.newName);
    default:
        return HFileSystem::shownName(t.top);
    }
}

// Most likely clicked first, first.
constexpr int kOrder[] = {ColName, ColNewName, ColPath, ColNewPath, ColTop};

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

int SortRanks::slot(int column)
{
    for (int s = 0; s < kColumns; ++s) {
        if (kOrder[s] == column)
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

std::shared_ptr<const SortRanks> SortRanks::start(std::vector<Texts> texts)
{
    auto made = std::make_shared<SortRanks>();
    std::weak_ptr<SortRanks> held = made;
    idlePool().start([held, texts = std::move(texts)] {
        QThread::currentThread()->setPriority(QThread::IdlePriority);
        for (int s = 0; s < kColumns; ++s) {
            // Alive while a column is ranked; the rows read a column only once
            // its flag says it is done.
            const auto table = held.lock();
            // Once only `table` holds it, the rows have let go: nobody will ask.
            const auto abandoned = [&table] {
                return table.use_count() <= 1;
            };
            if (!table || abandoned())
                return;
            std::vector<QString> shown;
            shown.reserve(texts.size());
            for (const Texts &t : texts)
                shown.push_back(shownText(kOrder[s], t));
            std::vector<qint32> ranks = HNaturalOrder::rankTexts(shown, abandoned);
            if (ranks.size() != texts.size())
                return;
            table->m_ranks[size_t(s)] = std::move(ranks);
            table->m_ready[size_t(s)].store(true, std::memory_order_release);
        }
    });
    return made;
}
