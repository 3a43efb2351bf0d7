#ifndef ZELVANE_APP_SORTRANKS_H
#define ZELVANE_APP_SORTRANKS_H

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Where each row's text of a name or path column stands in the list's
// collation order, worked out on a pool thread right after the rows got their
// texts (a search, a preview, records that moved), so that a click on the
// header compares numbers instead of making 100,000 collation keys on the
// window's thread. The rows share one table; a column counts once it is
// ready, and until then the rows make their keys as before.
class SortRanks
{
public:
    // The texts of one row, as its record holds them.
    struct Texts
    {
        QString path;
        QString name;
        QString newPath;
        QString newName;
        QString top;
    };

    // Starts the work; rows take `ranks` (row i its entry i) before asking it.
    // The work stops early once no row holds the table any more.
    static std::shared_ptr<const SortRanks> start(std::vector<Texts> texts);

    // Until every table started is done (or dropped).
    static void waitForAll();

    // Whether the column is one of the table's and its ranks are done.
    bool ready(int column) const;
    qint32 rank(int column, int row) const;

private:
    static constexpr int kColumns = 5;
    static int slot(int column);

    std::array<std::vector<qint32>, kColumns> m_ranks;
    std::array<std::atomic<bool>, kColumns> m_ready{};
};

#endif
