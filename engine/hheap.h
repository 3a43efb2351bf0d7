#ifndef ZELVANE_ENGINE_HHEAP_H
#define ZELVANE_ENGINE_HHEAP_H

// Prepares the process heap for the records of a large search: one call at
// program start, before the first search. A search of 100,000 entries makes
// about 100 MB of small blocks; touched page by page, their first use costs
// more than the directory listing itself. Where the system allows it, the heap
// is grown in one step and backed by huge pages. Changes nothing else.
void prepareRecordHeap();

#endif
